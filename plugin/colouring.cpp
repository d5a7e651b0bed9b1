/*
 * Implements the wet chain's colouring stages in place on the output buffers. RateReducer and
 * FairyNoise carry per-channel generator seeds across blocks; their reset sets the seeds and the
 * channel count, which is 0 before the first reset, so process then does nothing. tube is
 * stateless, and mixGains only computes the gains.
 */
#include "plugin/colouring.h"

#include <algorithm>

namespace plugin {

namespace {

constexpr uint32_t kLcgMultiplier = 1664525u;
constexpr uint32_t kLcgIncrement = 1013904223u;
constexpr float kToUnit = 2.3283100447635263e-10f; // an unsigned 32-bit value to [0, 1]

// Unsigned arithmetic wraps modulo 2^32.
uint32_t nextSeed(uint32_t s) { return s * kLcgMultiplier + kLcgIncrement; }

} // namespace

void RateReducer::reset(float sampleRate, int channels) {
    constexpr float kClockHz = 2194.0f;
    numChannels = channels;
    // For example, at 48000 Hz step is about 0.0457. The mean increment per sample is step, so the
    // clock averages 2194 Hz; below that rate step is capped at 1.
    step = std::min(1.0f, kClockHz / sampleRate);
    // Starting at 1 latches the first sample of the first block at once.
    phase = 1.0f;
    seed[0] = 0xB105F00Du;
    seed[1] = 0xBAADF00Du;
}

void RateReducer::process(float* const* outputs, int frames) {
    constexpr float kAmount = 0.02f;
    const float start = phase;
    for (int c = 0; c < numChannels; ++c) {
        float p = start;
        uint32_t s = seed[c];
        float h = held[c];
        float* out = outputs[c];
        for (int j = 0; j < frames; ++j) {
            s = nextSeed(s);
            float u = float(s) * kToUnit;
            p += 2.0f * step * u;
            // A loop rather than an if, because with step 1 an increment can reach 2.
            while (p >= 1.0f) {
                p -= 1.0f;
                // The held value is this stage's input, read before the add below.
                h = out[j];
            }
            out[j] += kAmount * h;
        }
        seed[c] = s;
        held[c] = h;
        phase = p;
    }
}

float tube(float x) {
    constexpr float kDrive = 0.0794328f;
    constexpr int kSteps = 7;
    float y = std::clamp(kDrive * x, -1.0f, 1.0f);
    // Each step maps y to 1.5y - 0.5y^3, which keeps the fixed points -1, 0 and 1; for example 0.5
    // becomes 0.6875.
    for (int i = 0; i < kSteps; ++i) y = (1.0f - y * 0.33333334f * y) * (1.5f * y);
    return 0.3f * x + 0.57556987f * y;
}

void applyTube(float* const* outputs, int numChannels, int frames) {
    for (int c = 0; c < numChannels; ++c) {
        float* out = outputs[c];
        for (int j = 0; j < frames; ++j) out[j] = tube(out[j]);
    }
}

void FairyNoise::reset(int channels) {
    constexpr uint32_t kSeed = 0xCAFEBEBAu;
    constexpr uint32_t kSeedOffset[kMaxChannels] = {0x00000000u, 0xDEADBEEFu};
    numChannels = channels;
    amplitude = 2.8e-6f;
    // Channel 1's seed is offset from channel 0's, so the two channels get different noise.
    for (int c = 0; c < kMaxChannels; ++c) seed[c] = kSeedOffset[c] + kSeed;
}

void FairyNoise::process(float* const* outputs, int frames) {
    // The gain spans 1 - a/2 to 1 + a/2 as the uniform value runs from 0 to 1.
    const float base = 1.0f - 0.5f * amplitude;
    for (int c = 0; c < numChannels; ++c) {
        uint32_t s = seed[c];
        float* out = outputs[c];
        for (int j = 0; j < frames; ++j) {
            s = nextSeed(s);
            out[j] *= base + amplitude * (float(s) * kToUnit);
        }
        seed[c] = s;
    }
}

MixGains mixGains(float d, bool untransposed) {
    if (untransposed) {
        // A smoothstep whose gains always sum to 1; d=0.5 gives 0.5 and 0.5.
        float wet = (3.0f - 2.0f * d) * d * d;
        return {1.0f - wet, wet};
    }
    float q = d * (1.0f - d);
    float p = (1.4186f * q + 1.0f) * q;
    float dry = 1.0f - d + p;
    float wet = d + p;
    // For example, d=0.5 gives q=0.25, p≈0.3387, and both gains ≈0.703, for a summed power of
    // about 0.989.
    return {dry * dry, wet * wet};
}

} // namespace plugin
