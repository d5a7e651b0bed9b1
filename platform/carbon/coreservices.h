#pragma once
// The CoreServices (Component Manager) loader.

#include "mivra/core/sharedlib.h"
#include "platform/carbon/coreservicesapi.h"

namespace platform {

PLATFORM_CORESERVICES_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)

class CoreServicesLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("CoreServices");
    explicit CoreServicesLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

// Binds every function above, the first time only; safe from any thread.
void acquireCoreServicesFunctions();

} // namespace platform
