// The interpreter loop and the operations it shares with the core library and the API.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

// Runs vm->fiber, and whatever it hands control to, until the fiber chain ends or is
// suspended. Returns false after an unhandled runtime error (reported through the error
// callback with a stack trace).
bool runFibers(WrenVM* vm);

// Hands control to `next` (or to the host when null), which resumes with `value`; for use by
// natives, which then return Outcome::Switch.
Outcome switchTo(WrenVM* vm, Fiber* next, Value value);

// Class definitions and imports (classdef.cpp, imports.cpp). Each returns false with the
// running fiber's error set.
bool defineClass(WrenVM* vm, Closure* code, Value* registers, uint32_t index, Value superclass, Value* result);
bool bindForeignMethod(WrenVM* vm, Closure* code, Class* cls, uint32_t index, uint32_t method);
bool importModule(WrenVM* vm, Module* importer, String* name, Module** module, Closure** body);
bool importVariable(WrenVM* vm, Module* module, String* name, Value* result);

Instance* newInstance(WrenVM* vm, Class* cls);
Foreign* newForeign(WrenVM* vm, Class* cls, size_t size);

// The message and stack trace of a fiber that failed with nothing to catch its error.
void reportRuntimeError(WrenVM* vm, Fiber* fiber);

}  // namespace wren
