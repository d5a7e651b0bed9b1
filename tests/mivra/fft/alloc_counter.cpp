#include "tests/mivra/fft/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gAllocations{0};
}

namespace mivra::testutil {
size_t allocationCount() { return gAllocations.load(); }
} // namespace mivra::testutil

// Each wrapper counts, then calls the real function (which the sanitizers still intercept).
// The wrappers stay visible: the linker also checks them against shared libraries in the link.
#define COUNTED(ret, name, params, args)                          \
    ret __real_##name params;                                     \
    __attribute__((visibility("default"))) ret __wrap_##name params { \
        gAllocations.fetch_add(1);                                \
        return __real_##name args;                                \
    }

extern "C" {
COUNTED(void*, malloc, (size_t size), (size))
COUNTED(void*, calloc, (size_t count, size_t size), (count, size))
COUNTED(void*, realloc, (void* p, size_t size), (p, size))
COUNTED(void*, aligned_alloc, (size_t alignment, size_t size), (alignment, size))
COUNTED(int, posix_memalign, (void** p, size_t alignment, size_t size), (p, alignment, size))
// operator new and new[], plain and aligned
COUNTED(void*, _Znwm, (size_t size), (size))
COUNTED(void*, _Znam, (size_t size), (size))
COUNTED(void*, _ZnwmSt11align_val_t, (size_t size, size_t alignment), (size, alignment))
COUNTED(void*, _ZnamSt11align_val_t, (size_t size, size_t alignment), (size, alignment))
}
