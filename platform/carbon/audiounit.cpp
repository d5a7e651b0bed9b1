/*
 * Expands each call list twice: with the define macro at namespace scope, and with the bind macro
 * inside the matching loader's loadSymbols; the acquire functions pass each loader type to
 * acquireLoader.
 */
#include "platform/carbon/audiounit.h"

namespace platform {

PLATFORM_AUDIOUNIT_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)
PLATFORM_AUDIOTOOLBOX_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)

void AudioUnitLoader::loadSymbols() {
    PLATFORM_AUDIOUNIT_FUNCTIONS(MIVRA_BIND_FUNCTION)
}

void AudioToolboxLoader::loadSymbols() {
    PLATFORM_AUDIOTOOLBOX_FUNCTIONS(MIVRA_BIND_FUNCTION)
}

void acquireAudioUnitFunctions() {
    mivra::acquireLoader<AudioUnitLoader>();
}

void acquireAudioToolboxFunctions() {
    mivra::acquireLoader<AudioToolboxLoader>();
}

} // namespace platform
