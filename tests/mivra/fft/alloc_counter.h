#pragma once
// Counts calls into the heap allocator made by code linked statically into the test (the mivra
// libraries and the test itself). The calls are routed here by the linker's --wrap option, set up
// in this folder's CMakeLists.txt, so the code under test needs no hook of its own.

#include <cstddef>

namespace mivra::testutil {

size_t allocationCount();

} // namespace mivra::testutil
