#pragma once
// The AudioUnit and AudioToolbox loaders: the calls the plug-in makes on other units (input
// pulls, property reads) and on the host's event listeners.

#include "mivra/core/sharedlib.h"
#include "platform/carbon/audiounitapi.h"

namespace platform {

PLATFORM_AUDIOUNIT_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)
PLATFORM_AUDIOTOOLBOX_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)

class AudioUnitLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("AudioUnit");
    explicit AudioUnitLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

class AudioToolboxLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("AudioToolbox");
    explicit AudioToolboxLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

// Each binds its framework's functions above, the first time only; safe from any thread.
void acquireAudioUnitFunctions();
void acquireAudioToolboxFunctions();

} // namespace platform
