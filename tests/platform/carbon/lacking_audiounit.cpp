// A replacement AudioUnit framework that lacks AudioUnitRender: loading it must stop the process.

#include "platform/standin/export.h"
#include "platform/carbon/audiounitapi.h"

STANDIN_EXPORT OSStatus AudioUnitGetProperty(AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement,
                                             void*, UInt32*) {
    return kAudioUnitErr_InvalidProperty;
}
