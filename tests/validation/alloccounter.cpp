#include "tests/validation/alloccounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<bool> armed{false};
std::atomic<size_t> allocations{0};

void count() {
    if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers' runtime interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

// malloc, operator new and their relatives all pass through the sanitizer's allocator.
void onAllocate(const volatile void*, size_t) { count(); }
void onFree(const volatile void*) {}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);

} // namespace

#else

// The C library's own entry points, under the names it exports for interposers. operator new
// calls malloc, so it is counted here too.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

__attribute__((visibility("default"))) void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, size_t size) {
    count();
    return __libc_realloc(p, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** p, size_t alignment, size_t size) {
    count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *p = block;
    return 0;
}
}

#endif

namespace validation {

void armAllocationCounter() {
    allocations.store(0, std::memory_order_relaxed);
    armed.store(true, std::memory_order_seq_cst);
}

size_t disarmAllocationCounter() {
    armed.store(false, std::memory_order_seq_cst);
    return allocations.load(std::memory_order_relaxed);
}

} // namespace validation
