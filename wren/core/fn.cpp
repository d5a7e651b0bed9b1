// Fn: functions are closures; calling one runs it in the caller's fiber.
#include <string>

#include "wren/core/natives.h"
#include "wren/runtime/strings.h"

namespace wren::core {

namespace {

constexpr int kMaxCallArguments = 16;

Outcome fnNew(WrenVM* vm, Value* args) {
  if (!isKind(args[1], Kind::Closure)) return failText(vm, "Argument must be a function.");
  return done(args, args[1]);
}

Outcome arity(WrenVM*, Value* args) { return doneNum(args, as<Closure>(args[0])->proto->arity); }
Outcome toString(WrenVM* vm, Value* args) { return done(args, stringValue(vm, "<fn>")); }

}  // namespace

void bindFnNatives(WrenVM* vm) {
  Class* fn = vm->fnClass;
  bindNative(vm, fn->cls, "new(_)", fnNew);
  bindNative(vm, fn, "arity", arity);
  bindNative(vm, fn, "toString", toString);
  // call(), call(_), ... call(_,...,_): the interpreter runs the receiver itself.
  std::string params;
  for (int n = 0; n <= kMaxCallArguments; n++) {
    Method m{};
    m.symbol = methodSymbol(vm, "call(" + params + ")");
    m.kind = MethodKind::FnCall;
    addMethod(vm, fn, m);
    params += n == 0 ? "_" : ",_";
  }
}

}  // namespace wren::core
