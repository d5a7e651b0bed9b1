/*
 * Defines the Component Manager function pointers and binds each one by name when the loader runs.
 */
#include "platform/carbon/coreservices.h"

namespace platform {

PLATFORM_CORESERVICES_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)

void CoreServicesLoader::loadSymbols() {
    PLATFORM_CORESERVICES_FUNCTIONS(MIVRA_BIND_FUNCTION)
}

void acquireCoreServicesFunctions() {
    mivra::acquireLoader<CoreServicesLoader>();
}

} // namespace platform
