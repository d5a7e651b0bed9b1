// Object, Class, Bool, Null and System.
#include <ctime>
#include <string>

#include "wren/core/natives.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"

namespace wren::core {

namespace {

// Every object's "!" answers false; Bool and Null rebind "!" on their own classes in
// bindValueNatives.
Outcome objectNot(WrenVM*, Value* args) { return doneBool(args, false); }
Outcome objectEquals(WrenVM*, Value* args) { return doneBool(args, valuesEqual(args[0], args[1])); }
Outcome objectNotEquals(WrenVM*, Value* args) { return doneBool(args, !valuesEqual(args[0], args[1])); }

Outcome objectIs(WrenVM* vm, Value* args) {
  if (!isKind(args[1], Kind::Class)) return failText(vm, "Right operand must be a class.");
  Class* wanted = as<Class>(args[1]);
  // The loop walks from the receiver's class up the superclass chain until a null superclass. So
  // for an instance of B whose superclass is A, both is(B) and is(A) are true.
  for (Class* c = classOf(vm, args[0]); c != nullptr; c = c->superclass) {
    if (c == wanted) return doneBool(args, true);
  }
  return doneBool(args, false);
}

Outcome objectToString(WrenVM* vm, Value* args) {
  // For an instance of a class named Point this gives "instance of Point".
  std::string text = "instance of " + std::string(view(classOf(vm, args[0])->name));
  return done(args, stringValue(vm, text));
}

Outcome objectType(WrenVM* vm, Value* args) { return done(args, objectValue(classOf(vm, args[0]))); }
// This is a static on Object's metaclass, so args[0] is the Object class and the two arguments are
// compared. It uses built-in equality, which no == override changes.
Outcome objectSame(WrenVM*, Value* args) { return doneBool(args, valuesEqual(args[1], args[2])); }

// Also bound as Class.toString, so a class prints as its bare name.
Outcome className(WrenVM*, Value* args) { return done(args, objectValue(as<Class>(args[0])->name)); }
Outcome classSupertype(WrenVM*, Value* args) {
  Class* super = as<Class>(args[0])->superclass;
  // A class with no superclass answers null.
  return done(args, super != nullptr ? objectValue(super) : Value::null());
}
Outcome classAttributes(WrenVM*, Value* args) { return done(args, as<Class>(args[0])->attributes); }

Outcome boolNot(WrenVM*, Value* args) { return doneBool(args, !args[0].isTrue()); }
Outcome boolToString(WrenVM* vm, Value* args) { return done(args, stringValue(vm, args[0].isTrue() ? "true" : "false")); }
Outcome nullNot(WrenVM*, Value* args) { return doneBool(args, true); }
Outcome nullToString(WrenVM* vm, Value* args) { return done(args, stringValue(vm, "null")); }

// Processor time of the process, like the language's own runner (a benchmark measured with
// it is not slowed down by other processes sharing the machine).
Outcome systemClock(WrenVM*, Value* args) { return doneNum(args, static_cast<double>(std::clock()) / CLOCKS_PER_SEC); }

Outcome systemGc(WrenVM* vm, Value* args) {
  collectGarbage(vm);
  return doneNull(args);
}

Outcome systemWriteString(WrenVM* vm, Value* args) {
  // With no writeFn configured the text is dropped; either way the given string is the result.
  if (vm->config.writeFn != nullptr) vm->config.writeFn(vm, as<String>(args[1])->bytes());
  return done(args, args[1]);
}

// This native answers false every time.
Outcome systemIsDebugBuild(WrenVM*, Value* args) { return doneBool(args, false); }

}  // namespace

// Bound on Object, so every class that inherits from it gets these unless it rebinds the
// signature.
void bindObjectNatives(WrenVM* vm) {
  Class* object = vm->objectClass;
  bindNative(vm, object, "!", objectNot);
  bindNative(vm, object, "==(_)", objectEquals);
  bindNative(vm, object, "!=(_)", objectNotEquals);
  bindNative(vm, object, "is(_)", objectIs);
  bindNative(vm, object, "toString", objectToString);
  bindNative(vm, object, "type", objectType);
}

// Class's own methods go in once Class exists (it starts with a copy of Object's).
void bindClassNatives(WrenVM* vm) {
  Class* cls = vm->classClass;
  bindNative(vm, cls, "name", className);
  bindNative(vm, cls, "supertype", classSupertype);
  bindNative(vm, cls, "toString", className);
  bindNative(vm, cls, "attributes", classAttributes);
}

// Bound on Object's metaclass, so it is called as Object.same(a, b).
void bindObjectStatics(WrenVM* vm) { bindNative(vm, vm->objectClass->cls, "same(_,_)", objectSame); }

void bindValueNatives(WrenVM* vm) {
  bindNative(vm, vm->boolClass, "!", boolNot);
  bindNative(vm, vm->boolClass, "toString", boolToString);
  bindNative(vm, vm->nullClass, "!", nullNot);
  bindNative(vm, vm->nullClass, "toString", nullToString);
  // System's members are static, so they go on its metaclass.
  Class* system = vm->systemClass->cls;
  bindNative(vm, system, "clock", systemClock);
  bindNative(vm, system, "gc()", systemGc);
  bindNative(vm, system, "printBytes_(_)", systemWriteString);
  bindNative(vm, system, "isDebugBuild", systemIsDebugBuild);
}

}  // namespace wren::core
