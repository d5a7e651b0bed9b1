// Source text to a module's body closure: parse, generate code, report compile errors.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

// Compiles `source` as code of `module`. On success the body closure is returned and left
// on vm->tempRoots (the caller pops it); on failure the errors have gone to the error
// callback and the result is null (nothing is pushed).
Closure* compileModule(WrenVM* vm, Module* module, const char* source);

}  // namespace wren
