#pragma once
// Object lifetime without a collector: every object comes from the system allocator through
// mallocNew and goes back through destroyFree; each owner frees what it created. Also opening a
// link in the user's browser without touching the process's own state.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "mivra/core/fatal.h"
#include "mivra/core/outofmemory.h"

namespace mivra {

// A new object in memory of its own; outOfMemory() when there is none. An object whose
// constructor throws (running out of memory inside a ReportOutOfMemory scope) gives its memory
// back before the exception goes on.
template <typename T, typename... Args>
T* mallocNew(Args&&... args) {
    void* memory = alignof(T) > alignof(std::max_align_t) ? checkedAlignedAlloc(alignof(T), sizeof(T))
                                                          : checkedMalloc(sizeof(T));
    try {
        return new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        std::free(memory);
        throw;
    }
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

// Appends `object` (made with mallocNew) to `owners`, a list of the objects it owns; when the
// list cannot grow (outOfMemory() inside a ReportOutOfMemory scope) the object is destroyed
// before the exception goes on, so that it is owned either way.
template <typename List, typename T>
void pushOwned(List& owners, T* object) {
    try {
        owners.pushBack(object);
    } catch (...) {
        destroyFree(object);
        throw;
    }
}

// Runs the destructor chain without freeing: for objects whose memory belongs to someone else
// (a host). The object must not be used or destroyed again. Null is ignored.
template <typename T>
void destroyNoGC(T* object) {
    if (object != nullptr) object->~T();
}

// Opens `url` in the user's browser: the program named by the BROWSER environment variable (when
// not empty), else xdg-open, with the link as its single argument, in a detached process that is
// reaped. Returns at once; a browser that cannot be started is logged, not reported.
void browseNoGC(std::string_view url);

// Starts `program` (searched on the executable path) with the argument `url` in a detached
// process: a short-lived child forks the browser and is reaped at once, so nothing is left
// behind, and a child whose exec fails ends with _exit(127) without running this process's
// exit handlers. True when the program started.
bool launchDetached(const char* program, const char* url);

// How browseNoGC starts the browser; tests replace it so that no browser is ever spawned.
using BrowserLauncher = bool (*)(const char* program, const char* url);
// Installs `launcher` (null: launchDetached) and returns the previous one.
BrowserLauncher setBrowserLauncher(BrowserLauncher launcher);

} // namespace mivra
