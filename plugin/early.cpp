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

void SchroederAllpassInterpolatedDelayRecursive2::initialize(float sampleRate, float maxDelaySeconds) {
    levelB.initialize(sampleRate, maxDelaySeconds);
    levelC.initialize(sampleRate, maxDelaySeconds);
}

void SchroederAllpassInterpolatedDelayRecursive3::initialize(float sampleRate, float maxDelaySeconds) {
    levelA.initialize(sampleRate, maxDelaySeconds);
    inner.initialize(sampleRate, maxDelaySeconds);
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

    // Levels A and B keep their delay over the buffer; only C is modulated. Both channels run in
    // one loop so that their independent recursions overlap.
    using Tap = InterpolatedDelay::Tap;
    const InterpolatedDelay& anyLine = nestLeft.levelA;
    const Tap tapA = anyLine.tap(delayA), tapB = anyLine.tap(delayB);
    float* left = buffers[0];
    float* right = numChannels == 2 ? buffers[1] : nullptr;
    for (int i = 0; i < frames; ++i) {
        Tap tapC = anyLine.tap(delayC * (1.0f + kModulationDepth * lfoSinBuffer[i]));
        left[i] = nestLeft.nextSample(left[i], tapC, tapB, tapA, gainC, gainB, gainA);
        if (right) {
            Tap tapCRight = anyLine.tap(delayC * (1.0f + kModulationDepth * lfoCosBuffer[i]));
            right[i] = nestRight.nextSample(right[i], tapCRight, tapB, tapA, gainC, gainB, gainA);
        }
    }
}

} // namespace plugin
