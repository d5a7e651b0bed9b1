#include <cstdarg>
#include <cstdio>
#include <string>

#include "wren/runtime/strings.h"
#include "wren/runtime/vm.h"

namespace wren {

Outcome fail(WrenVM* vm, Value error) {
  vm->fiber->error = error;
  return Outcome::Error;
}

Outcome failText(WrenVM* vm, std::string_view text) { return fail(vm, stringValue(vm, text)); }

Outcome failFormat(WrenVM* vm, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return failText(vm, text);
}

Outcome methodMissing(WrenVM* vm, Class* cls, uint32_t symbol) {
  std::string text = std::string(view(cls->name)) + " does not implement '" + vm->methodNames.name(symbol) + "'.";
  return failText(vm, text);
}

}  // namespace wren

#include "wren/runtime/functions.h"
#include "wren/runtime/interpreter.h"

namespace wren {

void reportRuntimeError(WrenVM* vm, Fiber* fiber) {
  WrenErrorFn report = vm->config.errorFn;
  if (report == nullptr) return;
  Value error = fiber->error;
  report(vm, WREN_ERROR_RUNTIME, nullptr, -1, isKind(error, Kind::String) ? as<String>(error)->bytes() : "[error object]");
  for (uint32_t i = fiber->frameCount; i-- > 0;) {
    const Frame& frame = fiber->frames[i];
    const Proto* proto = frame.closure->proto;
    // Host call stubs and the core library's own code stay out of traces.
    if (proto->module == nullptr || proto->module->name == nullptr) continue;
    const char* module = proto->module->name->bytes();
    // A constructor shows as its initializer and the metaclass method that ran it.
    std::string_view name = view(proto->name);
    std::string constructor(name.substr(0, 5) == "init " ? name.substr(5) : name);
    if ((frame.flags & kFrameAllocating) == 0) {
      auto offset = static_cast<uint32_t>(frame.pc > proto->code ? frame.pc - proto->code - 1 : 0);
      report(vm, WREN_ERROR_STACK_TRACE, module, lineAt(proto, offset), proto->name->bytes());
    }
    if (frame.flags & kFrameConstructor) {
      report(vm, WREN_ERROR_STACK_TRACE, module, proto->constructorLine, constructor.c_str());
    }
  }
}

}  // namespace wren
