#pragma once
// Early-reflection diffusion for the delay's send: each channel runs through a nest of three
// allpass delays (A around B around C) whose delay times are read with first-order allpass
// interpolation. A slow quadrature oscillator modulates level C of the left nest with its sine
// and of the right nest with its cosine, so the two sides decorrelate. Gains scale with the
// diffusion amount; at amount 0 the nest is a plain chain of the three delays.

#include "mivra/core/vec.h"
#include "plugin/mirroredring.h"

namespace plugin {

// A delay line read at a fractional delay in seconds through an allpass interpolator.
struct InterpolatedDelay {
    MirroredRing line;
    float sampleRate = 0;
    float state = 0; // the interpolator's previous output

    // Sizes the line for delays up to `maxDelaySeconds`, zeroed.
    void initialize(float sampleRate, float maxDelaySeconds);

    // The delayed value for a delay of `seconds` (clamped to what the line holds).
    float read(float seconds);

    void write(float x) { line.write(x); }
};

// Allpass level B with level C nested inside it.
struct SchroederAllpassInterpolatedDelayRecursive2 {
    InterpolatedDelay levelB, levelC;

    void initialize(float sampleRate, float maxDelaySeconds);
    float nextSample(float x, float delayC, float delayB, float gainC, float gainB);
};

// Allpass level A with the B/C nest inside it.
struct SchroederAllpassInterpolatedDelayRecursive3 {
    InterpolatedDelay levelA;
    SchroederAllpassInterpolatedDelayRecursive2 inner;

    void initialize(float sampleRate, float maxDelaySeconds);
    float nextSample(float x, float delayC, float delayB, float delayA, float gainC, float gainB, float gainA);
};

struct DorrimEarlyReflections {
    // Clears every line and restarts the oscillator; allocates. `maxSize` bounds the `size` later
    // given to nextBuffer.
    void initialize(float sampleRate, float maxSize, int maxFrames, int numChannels);

    // Diffuses channel 0 (and 1 with two channels) of `buffers` in place; `frames` <= maxFrames.
    void nextBuffer(float** buffers, int frames, float size, float amount);

    float phaseStep = 0;               // 2 pi / sample rate
    float lfoCos = 1, lfoSin = 0;      // oscillator state
    float rotationCos = 1, rotationSin = 0;
    SchroederAllpassInterpolatedDelayRecursive3 nestLeft, nestRight;
    mivra::Vec<float> lfoSinBuffer, lfoCosBuffer;
    int32_t numChannels = 0;
};

} // namespace plugin
