#pragma once
// Object lifetime without a collector: every object comes from the system allocator through
// mallocNew and goes back through destroyFree; each owner frees what it created.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "mivra/core/fatal.h"

namespace mivra {

template <typename T, typename... Args>
T* mallocNew(Args&&... args) {
    void* memory = alignof(T) > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignof(T), (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T))
                       : std::malloc(sizeof(T));
    if (memory == nullptr) fatalStop("out of memory");
    return new (memory) T(std::forward<Args>(args)...);
}

// Runs the destructor chain, then frees the memory; null is ignored.
template <typename T>
void destroyFree(T* object) {
    if (object == nullptr) return;
    void* memory = object;
    if constexpr (std::is_polymorphic_v<T>) memory = dynamic_cast<void*>(object); // most-derived start
    object->~T();
    std::free(memory);
}

} // namespace mivra
