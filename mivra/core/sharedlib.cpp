/*
 * Opens a loader's library by its path with every symbol resolved at once, and looks up its
 * functions by name. Either failure formats the path and the system's reason into a message and
 * stops the process through fatalStop. Each successful open increments a process-wide counter.
 */
#include "mivra/core/sharedlib.h"

#include <dlfcn.h>

#include <cstdio>

#include "mivra/core/fatal.h"

namespace mivra {

std::atomic<int> SharedLibLoader::librariesOpened_{0};

int SharedLibLoader::librariesOpened() {
    return librariesOpened_.load(std::memory_order_relaxed);
}

void SharedLibLoader::load() {
    loadedName = libNames;
    void* handle = dlopen(loadedName, RTLD_NOW);
    if (handle == nullptr) {
        char message[1024];
        std::snprintf(message, sizeof message, "cannot open the framework %s: %s", loadedName, dlerror());
        fatalStop(message);
    }
    lib = handle;
    librariesOpened_.fetch_add(1, std::memory_order_relaxed);
    // Binding runs only after `lib` is set, because bindSymbol looks names up in that handle.
    loadSymbols();
}

void* SharedLibLoader::bindSymbol(const char* name) const {
    void* address = dlsym(lib, name);
    if (address == nullptr) {
        char message[1024];
        std::snprintf(message, sizeof message, "the framework %s lacks the function %s", loadedName, name);
        fatalStop(message);
    }
    return address;
}

} // namespace mivra
