#include "tests/support/allocationcounter.h"

#include <atomic>
#include <cerrno>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<size_t> allocations{0};

void count() { allocations.fetch_add(1, std::memory_order_relaxed); }

} // namespace

namespace testsupport {

size_t allocationsSoFar() { return allocations.load(std::memory_order_seq_cst); }

} // namespace testsupport

#if defined(CORVANE_SANITIZER_ALLOCATOR)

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

// The C library's own entry points, under the names it exports for replacements. operator new
// calls malloc, so it is counted here too.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

#define CORVANE_REPLACEMENT __attribute__((visibility("default")))

CORVANE_REPLACEMENT void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
CORVANE_REPLACEMENT void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
CORVANE_REPLACEMENT void* realloc(void* p, size_t size) {
    count();
    return __libc_realloc(p, size);
}
CORVANE_REPLACEMENT void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
CORVANE_REPLACEMENT void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
CORVANE_REPLACEMENT int posix_memalign(void** p, size_t alignment, size_t size) {
    // The C library's checks: a power of two that is a multiple of the pointer size.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *p = block;
    return 0;
}
}

#endif
