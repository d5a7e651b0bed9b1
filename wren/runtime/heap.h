// Allocation and the collector.
//
// Every block goes through the host's reallocation function and is counted, so that the
// collection threshold follows the configured heap settings. The collector is a plain
// non-moving mark and sweep over a registry of all objects: marking uses an explicit gray
// stack (no recursion on deep structures); sweeping first runs the finalizers of every dead
// foreign object and only then frees, so a finalizer never sees freed memory. In stress mode
// a collection runs before every allocation, which finds missing roots at once.
//
// Young collections: a program whose objects mostly die young would otherwise fill fresh
// memory up to the settings' threshold (100 MB for wren_test) and pay a page fault and cache
// misses for every object, which costs more than the interpreting. So a collection also runs
// once a young budget has been allocated since the last one (at least as much as is live), as
// long as collections free most of what was allocated in between; while most survives, only
// the settings' threshold counts. Young collections leave that threshold as it was.
#pragma once

#include <cstddef>

#include "wren/runtime/vm.h"

namespace wren {

// The allocator a host gets when it names none: realloc and free.
void* systemReallocate(void* memory, size_t newSize, void* userData);

// Raw blocks owned by objects (counted, never trigger a collection themselves).
void* rawAllocate(WrenVM* vm, size_t size);
void* rawResize(WrenVM* vm, void* block, size_t oldSize, size_t newSize);
void rawFree(WrenVM* vm, void* block, size_t size);

template <typename T>
T* allocateArray(WrenVM* vm, size_t count) {
  return static_cast<T*>(rawAllocate(vm, count * sizeof(T)));
}
template <typename T>
T* resizeArray(WrenVM* vm, T* block, size_t oldCount, size_t newCount) {
  return static_cast<T*>(rawResize(vm, block, oldCount * sizeof(T), newCount * sizeof(T)));
}
template <typename T>
void freeArray(WrenVM* vm, T* block, size_t count) {
  rawFree(vm, block, count * sizeof(T));
}

// Makes room for `bytes` more: collects first when the threshold (or stress mode) says so.
void mayCollect(WrenVM* vm, size_t bytes);

// A new object of `size` bytes (header included), registered with the collector.
GcObject* allocateObject(WrenVM* vm, size_t size, Kind kind, Class* cls);

template <typename T>
T* newObject(WrenVM* vm, Kind kind, Class* cls, size_t extra = 0) {
  return static_cast<T*>(allocateObject(vm, sizeof(T) + extra, kind, cls));
}

void collectGarbage(WrenVM* vm);
// Where a new VM's first collection runs.
size_t firstCollection(const WrenVM* vm);
// Frees every object (finalizers first), for wrenFreeVM.
void freeAllObjects(WrenVM* vm);

// Bytes an object occupies, header and trailing parts included (its owned blocks excluded).
size_t objectSize(const GcObject* o);

}  // namespace wren
