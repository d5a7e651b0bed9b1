#include "plugin/early.h"

#include <cmath>
#include <numbers>

#include "mivra/core/fatal.h"

namespace plugin {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Longest delay per unit of size: the largest modulated level-C delay at the sizes used stays
// well inside lines built for it.
constexpr float kMaxDelayPerSize = 0.006924892f;
constexpr float kLfoHz = 2.2186f;
constexpr float kModulationDepth = 0.006525f;

// Delays per unit of size, and gains per unit of amount, of the three levels.
constexpr float kDelayA = 0.005232f, kDelayB = 0.003968f, kDelayC = 0.00688f;
constexpr float kGainA = 0.506268f, kGainB = 0.33649f;

} // namespace

void InterpolatedDelay::initialize(float rate, float maxDelaySeconds) {
    double rounded = maxDelaySeconds * rate + 0.5;
    // Checked before the conversion, which NaN or a huge value would make undefined.
    mivra::fatalUnless(rounded >= 0 && rounded < 0x1p30, "diffusion: delay length out of range");
    int64_t length = static_cast<int64_t>(rounded) + 1;
    sampleRate = rate;
    state = 0;
    line.initialize(length);
}

float InterpolatedDelay::read(float seconds) {
    // Samples k and k + 1 back from the newest must lie in the line, and a delay under one sample
    // (eta above 1) would make the interpolator unstable.
    float v = seconds * sampleRate - 1.0f;
    const float maxV = float(line.size() - 2);
    if (!(v >= 0.0f)) v = 0.0f; // also catches NaN
    if (v > maxV) v = maxV;
    int k = static_cast<int>(v);
    float eta = float(k) - v + 1.0f;
    const float* newest = line.newest();
    float m = eta * newest[-k] + newest[-k - 1] - eta * state;
    state = m;
    return m;
}

void SchroederAllpassInterpolatedDelayRecursive2::initialize(float sampleRate, float maxDelaySeconds) {
    levelB.initialize(sampleRate, maxDelaySeconds);
    levelC.initialize(sampleRate, maxDelaySeconds);
}

float SchroederAllpassInterpolatedDelayRecursive2::nextSample(float x, float delayC, float delayB, float gainC,
                                                              float gainB) {
    float mB = levelB.read(delayB);
    float mC = levelC.read(delayC);
    float w = x - gainB * mB;
    levelC.write(w - gainC * mC);
    levelB.write((1.0f - gainC * gainC) * mC + gainC * w);
    return (1.0f - gainB * gainB) * mB + gainB * x;
}

void SchroederAllpassInterpolatedDelayRecursive3::initialize(float sampleRate, float maxDelaySeconds) {
    levelA.initialize(sampleRate, maxDelaySeconds);
    inner.initialize(sampleRate, maxDelaySeconds);
}

float SchroederAllpassInterpolatedDelayRecursive3::nextSample(float x, float delayC, float delayB, float delayA,
                                                              float gainC, float gainB, float gainA) {
    float mA = levelA.read(delayA);
    float u = x - gainA * mA;
    levelA.write(inner.nextSample(u, delayC, delayB, gainC, gainB));
    return (1.0f - gainA * gainA) * mA + gainA * x;
}

void DorrimEarlyReflections::initialize(float sampleRate, float maxSize, int maxFrames, int channels) {
    mivra::fatalUnless(channels == 1 || channels == 2, "diffusion: one or two channels");
    mivra::fatalUnless(maxFrames >= 0, "diffusion: negative block limit");
    float maxDelay = kMaxDelayPerSize * maxSize;
    nestLeft.initialize(sampleRate, maxDelay);
    nestRight.initialize(sampleRate, maxDelay);
    phaseStep = kTwoPi / sampleRate;
    lfoCos = 1;
    lfoSin = 0;
    lfoSinBuffer.resize(size_t(maxFrames));
    lfoCosBuffer.resize(size_t(maxFrames));
    numChannels = channels;
}

void DorrimEarlyReflections::nextBuffer(float** buffers, int frames, float size, float amount) {
    mivra::fatalUnless(frames >= 0 && size_t(frames) <= lfoSinBuffer.size(), "diffusion: more frames than its block limit");
    float angle = phaseStep * kLfoHz;
    rotationCos = std::cos(angle);
    rotationSin = std::sin(angle);
    float c = lfoCos, s = lfoSin;
    for (int i = 0; i < frames; ++i) {
        float sNext = c * rotationSin + s * rotationCos;
        float cNext = c * rotationCos - s * rotationSin;
        s = sNext;
        c = cNext;
        lfoSinBuffer[i] = s;
        lfoCosBuffer[i] = c;
    }
    // Rounding would otherwise let the oscillator's amplitude drift.
    float norm = std::sqrt(c * c + s * s);
    lfoCos = c / norm;
    lfoSin = s / norm;

    float delayA = kDelayA * size, delayB = kDelayB * size, delayC = kDelayC * size;
    float gainA = kGainA * amount, gainB = kGainB * amount, gainC = 0.0f;

    float* left = buffers[0];
    for (int i = 0; i < frames; ++i) {
        float modulatedC = delayC * (1.0f + kModulationDepth * lfoSinBuffer[i]);
        left[i] = nestLeft.nextSample(left[i], modulatedC, delayB, delayA, gainC, gainB, gainA);
    }
    if (numChannels == 2) {
        float* right = buffers[1];
        for (int i = 0; i < frames; ++i) {
            float modulatedC = delayC * (1.0f + kModulationDepth * lfoCosBuffer[i]);
            right[i] = nestRight.nextSample(right[i], modulatedC, delayB, delayA, gainC, gainB, gainA);
        }
    }
}

} // namespace plugin
