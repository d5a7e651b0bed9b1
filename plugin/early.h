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
    // Where a delay reads: the samples k and k + 1 before the newest, and the interpolator's weight.
    struct Tap {
        int k;
        float eta;
    };

    MirroredRing line;
    float sampleRate = 0;
    float state = 0; // the interpolator's previous output

    // Sizes the line for delays up to `maxDelaySeconds`, zeroed.
    void initialize(float sampleRate, float maxDelaySeconds);

    // The tap of a delay of `seconds`, clamped to what the line holds: samples k and k + 1 back
    // from the newest must lie in the line, and a delay under one sample (eta above 1) would make
    // the interpolator unstable.
    Tap tap(float seconds) const {
        float v = seconds * sampleRate - 1.0f;
        const float maxV = float(line.size() - 2);
        if (!(v >= 0.0f)) v = 0.0f; // also catches NaN
        if (v > maxV) v = maxV;
        int k = static_cast<int>(v);
        return Tap{k, float(k) - v + 1.0f};
    }

    float read(Tap t) {
        const float* newest = line.newest();
        float m = t.eta * newest[-t.k] + newest[-t.k - 1] - t.eta * state;
        state = m;
        return m;
    }

    void write(float x) { line.write(x); }
};

// Allpass level B with level C nested inside it.
struct SchroederAllpassInterpolatedDelayRecursive2 {
    using Tap = InterpolatedDelay::Tap;

    InterpolatedDelay levelB, levelC;

    void initialize(float sampleRate, float maxDelaySeconds);

    float nextSample(float x, Tap delayC, Tap delayB, float gainC, float gainB) {
        float mB = levelB.read(delayB);
        float mC = levelC.read(delayC);
        float w = x - gainB * mB;
        levelC.write(w - gainC * mC);
        levelB.write((1.0f - gainC * gainC) * mC + gainC * w);
        return (1.0f - gainB * gainB) * mB + gainB * x;
    }
};

// Allpass level A with the B/C nest inside it.
struct SchroederAllpassInterpolatedDelayRecursive3 {
    using Tap = InterpolatedDelay::Tap;

    InterpolatedDelay levelA;
    SchroederAllpassInterpolatedDelayRecursive2 inner;

    void initialize(float sampleRate, float maxDelaySeconds);

    // Delays in seconds.
    float nextSample(float x, float delayC, float delayB, float delayA, float gainC, float gainB, float gainA) {
        return nextSample(x, levelA.tap(delayC), levelA.tap(delayB), levelA.tap(delayA), gainC, gainB, gainA);
    }

    // Delays as taps (the three lines are built alike), for delays that hold over a buffer.
    float nextSample(float x, Tap delayC, Tap delayB, Tap delayA, float gainC, float gainB, float gainA) {
        float mA = levelA.read(delayA);
        float u = x - gainA * mA;
        levelA.write(inner.nextSample(u, delayC, delayB, gainC, gainB));
        return (1.0f - gainA * gainA) * mA + gainA * x;
    }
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
