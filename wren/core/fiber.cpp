// Fiber: creating, running, yielding, transferring and failing fibers. A native here that
// hands control to another fiber returns Outcome::Switch (see switchTo); the interpreter
// parks the current fiber with its call's result pending.
#include "wren/core/natives.h"
#include "wren/runtime/functions.h"
#include "wren/runtime/interpreter.h"

namespace wren::core {

namespace {

Fiber* self(const Value* args) { return as<Fiber>(args[0]); }

bool finished(const Fiber* f) { return f->state == FiberState::Done; }
bool failed(const Fiber* f) { return f->state == FiberState::Failed || !f->error.isNull(); }

// Runs `target` with `value`: as a call (the current fiber waits for it) or a transfer.
Outcome run(WrenVM* vm, Fiber* target, Value value, bool isCall, const char* verb) {
  if (failed(target)) return failFormat(vm, "Cannot %s an aborted fiber.", verb);
  Fiber* current = vm->fiber;
  if (isCall) {
    if (target->caller != nullptr) return failText(vm, "Fiber has already been called.");
    if (target->entryKind == FiberEntry::Root) return failText(vm, "Cannot call root fiber.");
    // A fiber entered by transfer has no caller, yet it may be the running one or wait on it:
    // calling it would make a loop that, once run out, resumes a fiber already ended.
    if (onCallerChain(current, target)) return failText(vm, "Fiber has already been called.");
  }
  if (finished(target)) return failFormat(vm, "Cannot %s a finished fiber.", verb);
  // Recursion through fibers counts against the stack limit like recursion within one: a
  // called fiber's stack adds to its callers'.
  size_t below = isCall ? current->callerValues + static_cast<size_t>(current->stackEnd - current->stack) : 0;
  if (below + static_cast<size_t>(target->stackEnd - target->stack) > vm->stackLimit) return failText(vm, "Stack overflow.");
  // A transfer leaves a fiber's callers as they are (to itself too), and their stacks with them.
  if (isCall || target->caller == nullptr) target->callerValues = below;
  if (isCall) {
    linkCaller(target, current);
    target->entryKind = FiberEntry::Call;
  }
  return switchTo(vm, target, value);
}

Outcome fiberNew(WrenVM* vm, Value* args) {
  if (!isKind(args[1], Kind::Closure)) return failText(vm, "Argument must be a function.");
  auto* fn = as<Closure>(args[1]);
  if (fn->proto->arity > 1) return failText(vm, "Function cannot take more than one parameter.");
  return done(args, objectValue(newFiber(vm, fn)));
}

// Fails the current fiber with any value; null is no error, and the call's value is then its
// receiver, the Fiber class.
Outcome abort(WrenVM* vm, Value* args) {
  if (args[1].isNull()) return Outcome::Done;
  return fail(vm, args[1]);
}

Outcome current(WrenVM* vm, Value* args) { return done(args, objectValue(vm->fiber)); }

// Stops the interpreter; the host may resume the fiber later, so it keeps no caller.
Outcome suspend(WrenVM* vm, Value*) {
  unlinkCaller(vm->fiber);
  return switchTo(vm, nullptr, Value::null());
}

// Back to the caller; with none left (or one that has ended), back to the host.
Outcome yieldWith(WrenVM* vm, Value value) {
  Fiber* current = vm->fiber;
  Fiber* caller = unlinkCaller(current);
  current->entryKind = FiberEntry::Call;
  return switchTo(vm, caller, value);
}
Outcome yieldNone(WrenVM* vm, Value*) { return yieldWith(vm, Value::null()); }
Outcome yieldValue(WrenVM* vm, Value* args) { return yieldWith(vm, args[1]); }

Outcome call(WrenVM* vm, Value* args) { return run(vm, self(args), Value::null(), true, "call"); }
Outcome callValue(WrenVM* vm, Value* args) { return run(vm, self(args), args[1], true, "call"); }
Outcome transfer(WrenVM* vm, Value* args) { return run(vm, self(args), Value::null(), false, "transfer to"); }
Outcome transferValue(WrenVM* vm, Value* args) { return run(vm, self(args), args[1], false, "transfer to"); }

Outcome tryRun(WrenVM* vm, Fiber* target, Value value) {
  Outcome outcome = run(vm, target, value, true, "try");
  if (outcome == Outcome::Switch) target->entryKind = FiberEntry::Try;
  return outcome;
}
Outcome tryNone(WrenVM* vm, Value* args) { return tryRun(vm, self(args), Value::null()); }
Outcome tryValue(WrenVM* vm, Value* args) { return tryRun(vm, self(args), args[1]); }

// Transfers to the fiber and fails it there with the given error.
Outcome transferError(WrenVM* vm, Value* args) {
  Fiber* target = self(args);
  Outcome outcome = run(vm, target, Value::null(), false, "transfer to");
  if (outcome == Outcome::Switch) target->error = args[1];
  return outcome;
}

Outcome error(WrenVM*, Value* args) { return done(args, self(args)->error); }
Outcome isDone(WrenVM*, Value* args) { return doneBool(args, finished(self(args)) || failed(self(args))); }

}  // namespace

void bindFiberNatives(WrenVM* vm) {
  Class* fiber = vm->fiberClass;
  Class* meta = fiber->cls;
  bindNative(vm, meta, "new(_)", fiberNew);
  bindNative(vm, meta, "abort(_)", abort);
  bindNative(vm, meta, "current", current);
  bindNative(vm, meta, "suspend()", suspend);
  bindNative(vm, meta, "yield()", yieldNone);
  bindNative(vm, meta, "yield(_)", yieldValue);
  bindNative(vm, fiber, "call()", call);
  bindNative(vm, fiber, "call(_)", callValue);
  bindNative(vm, fiber, "transfer()", transfer);
  bindNative(vm, fiber, "transfer(_)", transferValue);
  bindNative(vm, fiber, "transferError(_)", transferError);
  bindNative(vm, fiber, "try()", tryNone);
  bindNative(vm, fiber, "try(_)", tryValue);
  bindNative(vm, fiber, "error", error);
  bindNative(vm, fiber, "isDone", isDone);
}

}  // namespace wren::core
