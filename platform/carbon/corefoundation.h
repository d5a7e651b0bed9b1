#pragma once
// The CoreFoundation loader: every CoreFoundation call of the plug-in goes through the function
// pointers below, bound once per process by `acquireCoreFoundationFunctions`.

#include "mivra/core/sharedlib.h"
#include "platform/carbon/corefoundationapi.h"

namespace platform {

PLATFORM_CF_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)

// The standard callbacks for collections of CoreFoundation objects (retain on insertion,
// release on removal, compare and hash by content). CoreFoundation exports these as data;
// they are rebuilt here from the bound functions.
extern CFArrayCallBacks kCFTypeArrayCallBacks;
extern CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

class CoreFoundationLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("CoreFoundation");
    explicit CoreFoundationLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

// Binds every function above, the first time only; safe from any thread.
void acquireCoreFoundationFunctions();

} // namespace platform
