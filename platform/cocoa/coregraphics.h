#pragma once
// The CoreGraphics loader: the calls with which the editor's window shows its pixels, bound once
// per process by `acquireCoreGraphicsFunctions`.

#include "mivra/core/sharedlib.h"
#include "platform/cocoa/coregraphicsapi.h"

namespace platform {

PLATFORM_COREGRAPHICS_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)

class CoreGraphicsLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("CoreGraphics");
    explicit CoreGraphicsLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

// Binds every function above, the first time only; safe from any thread.
void acquireCoreGraphicsFunctions();

} // namespace platform
