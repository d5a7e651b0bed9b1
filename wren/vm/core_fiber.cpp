// Primitives of Fiber: creating, calling, trying, transferring, yielding and aborting.
#include "wren/vm/core.h"

namespace wren {

namespace {

// Switches to fiber, passing value (when hasValue) as the result of whatever it waits on,
// or as the argument of its function when it has not started. Returns false: the
// interpreter then continues in the new current fiber (or reports the error). Returns
// whether the switch happened.
bool runFiber(WrenVM* vm, ObjFiber* fiber, Value* args, bool isCall, FiberState state, bool hasValue,
              const char* verb) {
  if (hasError(fiber)) {
    setErrorValue(vm, stringFormat(vm, "Cannot $ an aborted fiber.", verb));
    return false;
  }
  if (isCall) {
    if (fiber->caller != nullptr || fiber == vm->fiber) {
      setError(vm, "Fiber has already been called.");
      return false;
    }
    if (fiber->state == FiberState::Root) {
      setError(vm, "Cannot call root fiber.");
      return false;
    }
  }
  if (fiber->numFrames == 0) {
    setErrorValue(vm, stringFormat(vm, "Cannot $ a finished fiber.", verb));
    return false;
  }
  Value value = hasValue ? args[1] : kNullVal;
  // The caller keeps one slot for the result of this call.
  if (hasValue) vm->fiber->stackTop--;
  if (isCall) {
    fiber->caller = vm->fiber;
    fiber->state = state;
  }
  if (!fiber->started) {
    fiber->started = true;
    // A function taking a parameter has a slot waiting for it.
    if (fiber->frames[0].closure->fn->arity == 1) fiber->stackTop[-1] = value;
  } else {
    fiber->stackTop[-1] = value;
  }
  vm->fiber = fiber;
  return true;
}

ObjFiber* fib(Value* args) { return asFiber(args[0]); }

}  // namespace

DEF_PRIMITIVE(fiber_new) {
  if (!isClosure(args[1])) RETURN_ERROR("Argument must be a function.");
  ObjClosure* closure = asClosure(args[1]);
  if (closure->fn->arity > 1) RETURN_ERROR("Function cannot take more than one parameter.");
  ObjFiber* fiber = newFiber(vm, closure);
  // A slot for the function's parameter.
  if (closure->fn->arity == 1) *fiber->stackTop++ = kNullVal;
  RETURN_VAL(objVal(fiber));
}
DEF_PRIMITIVE(fiber_abort) {
  if (isNull(args[1])) RETURN_NULL();
  vm->fiber->error = args[1];
  return false;
}
DEF_PRIMITIVE(fiber_current) { RETURN_VAL(objVal(vm->fiber)); }
DEF_PRIMITIVE(fiber_suspend) {
  // Stop the interpreter; the host resumes this fiber later by calling or transferring to
  // it, so it no longer waits to return to its caller.
  vm->fiber->caller = nullptr;
  vm->fiber->state = FiberState::Other;
  vm->fiber = nullptr;
  vm->apiStack = nullptr;
  return false;
}
static bool yieldValue(WrenVM* vm, Value* args, Value value, int numArgs) {
  ObjFiber* current = vm->fiber;
  vm->fiber = current->caller;
  current->caller = nullptr;
  current->state = FiberState::Other;
  // Keep one slot for the value this fiber gets back when it is resumed.
  current->stackTop = args + 1;
  (void)numArgs;
  if (vm->fiber != nullptr) vm->fiber->stackTop[-1] = value;
  return false;
}
DEF_PRIMITIVE(fiber_yield) { return yieldValue(vm, args, kNullVal, 1); }
DEF_PRIMITIVE(fiber_yield1) { return yieldValue(vm, args, args[1], 2); }

DEF_PRIMITIVE(fiber_call) {
  runFiber(vm, fib(args), args, true, FiberState::Other, false, "call");
  return false;
}
DEF_PRIMITIVE(fiber_call1) {
  runFiber(vm, fib(args), args, true, FiberState::Other, true, "call");
  return false;
}
DEF_PRIMITIVE(fiber_try) {
  runFiber(vm, fib(args), args, true, FiberState::Try, false, "try");
  return false;
}
DEF_PRIMITIVE(fiber_try1) {
  runFiber(vm, fib(args), args, true, FiberState::Try, true, "try");
  return false;
}
DEF_PRIMITIVE(fiber_transfer) {
  runFiber(vm, fib(args), args, false, FiberState::Other, false, "transfer to");
  return false;
}
DEF_PRIMITIVE(fiber_transfer1) {
  runFiber(vm, fib(args), args, false, FiberState::Other, true, "transfer to");
  return false;
}
DEF_PRIMITIVE(fiber_transferError) {
  if (runFiber(vm, fib(args), args, false, FiberState::Other, true, "transfer to")) vm->fiber->error = args[1];
  return false;
}
DEF_PRIMITIVE(fiber_error) { RETURN_VAL(fib(args)->error); }
DEF_PRIMITIVE(fiber_isDone) {
  ObjFiber* f = fib(args);
  RETURN_BOOL(f->numFrames == 0 || hasError(f));
}

void initializeFiberCore(WrenVM* vm) {
  ObjClass* f = vm->fiberClass;
  ObjClass* meta = f->obj.classObj;
  bindPrimitive(vm, meta, "new(_)", prim_fiber_new);
  bindPrimitive(vm, meta, "abort(_)", prim_fiber_abort);
  bindPrimitive(vm, meta, "current", prim_fiber_current);
  bindPrimitive(vm, meta, "suspend()", prim_fiber_suspend);
  bindPrimitive(vm, meta, "yield()", prim_fiber_yield);
  bindPrimitive(vm, meta, "yield(_)", prim_fiber_yield1);
  bindPrimitive(vm, f, "call()", prim_fiber_call);
  bindPrimitive(vm, f, "call(_)", prim_fiber_call1);
  bindPrimitive(vm, f, "error", prim_fiber_error);
  bindPrimitive(vm, f, "isDone", prim_fiber_isDone);
  bindPrimitive(vm, f, "transfer()", prim_fiber_transfer);
  bindPrimitive(vm, f, "transfer(_)", prim_fiber_transfer1);
  bindPrimitive(vm, f, "transferError(_)", prim_fiber_transferError);
  bindPrimitive(vm, f, "try()", prim_fiber_try);
  bindPrimitive(vm, f, "try(_)", prim_fiber_try1);
}

}  // namespace wren
