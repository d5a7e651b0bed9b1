// The core library: the classes every module sees (Object, Num, String, List, ...).
#pragma once

#include "wren/runtime/vm.h"

namespace wren::core {

// Builds the core module and its classes in a new VM.
void loadCore(WrenVM* vm);

}  // namespace wren::core
