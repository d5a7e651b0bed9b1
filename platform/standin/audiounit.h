#pragma once
// The AudioUnit stand-in as a host program sees it. On macOS, AudioUnitGetProperty and
// AudioUnitRender reach the unit's own implementation; here the host program registers, per
// unit pointer, the functions that answer for it: a plug-in instance it opened, or a source
// unit of its own making.

#include "platform/carbon/audiounitapi.h"
#include "platform/standin/export.h"

PLATFORM_AUDIOUNIT_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

struct StandinAudioUnitRoute {
    void* context; // handed back as the first argument of both functions
    // Answers AudioUnitGetProperty; null: every property is invalid.
    OSStatus (*getProperty)(void* context, AudioUnitPropertyID inID, AudioUnitScope inScope,
                            AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
    // Answers AudioUnitRender; null: the unit cannot render.
    OSStatus (*render)(void* context, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                       UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData);
};

// Routes calls on `unit` to `route` (copied), replacing an earlier route of the same unit.
STANDIN_EXPORT void StandinAudioUnitRegister(AudioUnit unit, const StandinAudioUnitRoute* route);
// Forgets the unit; calls on it then answer badComponentInstance.
STANDIN_EXPORT void StandinAudioUnitUnregister(AudioUnit unit);
