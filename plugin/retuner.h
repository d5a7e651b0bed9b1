#pragma once
// A unit the engine owns and prepares in every reset but does not run yet: only its
// initialisation exists, so that the engine's layout and reset sequence are complete.

#include <cstdint>

#include "mivra/core/vec.h"
#include "velmor/dsp/iir.h"

namespace plugin {

struct Retuner {
    static constexpr float kSmootherHz = 23.75f;

    // Stores the configuration, (re)allocates the buffer (freed for 0 frames) and designs the
    // smoother with zeroed state.
    void initialize(float sampleRate, int maxFrames, int numChannels);

    float sampleRate = 0;
    float samplePeriod = 0;
    int32_t numChannels = 0;
    int32_t maxFrames = 0;
    mivra::Vec<float> buffer;
    int32_t counter = 0;
    velmor::IIRFilter smoother;
    int32_t first = 0;
    int32_t second = -1;
};

} // namespace plugin
