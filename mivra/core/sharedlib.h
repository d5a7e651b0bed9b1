#pragma once
// Run-time loading of the platform frameworks. The plug-in links none of them: each loader opens
// one framework by its absolute path, once per process, and binds every function the program
// calls into a process-wide function pointer. A framework or function that cannot be found stops
// the process: nothing works without it.
//
// On macOS the paths are the frameworks' own. Elsewhere the same paths lie under the build-time
// root where the stand-in libraries are built; nothing at run time changes them.
//
// A loader module lists its functions once, as a table of (result, name, parameters), and
// expands the table three times: pointer declarations (MIVRA_DECLARE_BOUND_FUNCTION), their
// definitions (MIVRA_DEFINE_BOUND_FUNCTION) and the binding (MIVRA_BIND_FUNCTION, inside
// `loadSymbols`).

#include <atomic>

#include "mivra/core/nogc.h"

#if defined(__APPLE__)
#define MIVRA_FRAMEWORK_ROOT ""
#else
#include "mivra/core/frameworkroot.h"
#define MIVRA_FRAMEWORK_ROOT CORVANE_STANDIN_ROOT
#endif

// The absolute path of a system framework's library: "/System/Library/Frameworks/X.framework/X".
#define MIVRA_FRAMEWORK_PATH(name) MIVRA_FRAMEWORK_ROOT "/System/Library/Frameworks/" name ".framework/" name

#define MIVRA_DECLARE_BOUND_FUNCTION(result, name, parameters) extern result(*name) parameters;
#define MIVRA_DEFINE_BOUND_FUNCTION(result, name, parameters) result(*name) parameters = nullptr;
#define MIVRA_BIND_FUNCTION(result, name, parameters) bind(name, #name);

namespace mivra {

class SharedLibLoader {
public:
    explicit SharedLibLoader(const char* path) : libNames(path) {}
    SharedLibLoader(const SharedLibLoader&) = delete;
    SharedLibLoader& operator=(const SharedLibLoader&) = delete;
    virtual ~SharedLibLoader() = default;

    // Opens `libNames` (resolving every symbol now) and calls `loadSymbols`. A library that
    // cannot be opened is a fatal stop.
    void load();

    // Binds the subclass's functions from `lib`.
    virtual void loadSymbols() = 0;

    // How many libraries the loaders of this process have opened so far.
    static int librariesOpened();

    const char* libNames;             // the path this loader is made for
    const char* loadedName = nullptr; // the path actually opened
    void* lib = nullptr;              // the handle; the library is never closed

protected:
    // The address of `name` in `lib`; a missing symbol is a fatal stop.
    void* bindSymbol(const char* name) const;

    template <typename Function>
    void bind(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(bindSymbol(name));
    }

private:
    static std::atomic<int> librariesOpened_;
};

// The process-wide loader of type `Loader`: created, opened and bound by the first call, from
// any thread. A concurrent first caller waits until every symbol is bound, so no caller ever sees
// a half-bound framework; later calls return at once.
template <typename Loader>
Loader& acquireLoader() {
    static Loader* const instance = [] {
        Loader* loader = mallocNew<Loader>();
        loader->load();
        return loader;
    }();
    return *instance;
}

} // namespace mivra
