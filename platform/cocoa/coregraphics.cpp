/*
 * Defines the CoreGraphics function pointers and binds each one by name when the loader runs.
 */
#include "platform/cocoa/coregraphics.h"

namespace platform {

PLATFORM_COREGRAPHICS_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)

void CoreGraphicsLoader::loadSymbols() {
    PLATFORM_COREGRAPHICS_FUNCTIONS(MIVRA_BIND_FUNCTION)
}

void acquireCoreGraphicsFunctions() {
    mivra::acquireLoader<CoreGraphicsLoader>();
}

} // namespace platform
