#pragma once
// The small colouring stages of the wet chain, after the shifter and the codec: the jittered
// sample-and-hold copy ("Rate"), the tube saturation ("Tube") and the fairy noise (a tiny random
// gain modulation), and the dry/wet law.

#include <cstdint>

namespace plugin {

// A sample-and-hold copy of the signal, clocked at random intervals averaging 2194 Hz, added at 2 %.
struct RateReducer {
    static constexpr int kMaxChannels = 2;

    float phase = 1.0f;
    float step = 0.0f;
    int32_t numChannels = 0;
    uint32_t seed[kMaxChannels] = {};
    float held[kMaxChannels] = {}; // kept across resets

    void reset(float sampleRate, int channels);
    // Every channel starts from the same stored phase; the phase kept is the last channel's.
    void process(float* const* outputs, int frames);
};

// y = clamp(0.0794328 x), seven cubic soft-clip steps, mixed 0.3 x + 0.57556987 y.
float tube(float x);
void applyTube(float* const* outputs, int numChannels, int frames);

// Multiplies the wet signal by 1 +- amplitude / 2 of white noise.
struct FairyNoise {
    static constexpr int kMaxChannels = 2;

    int32_t numChannels = 0;
    float amplitude = 0.0f;
    uint32_t seed[kMaxChannels] = {};

    void reset(int channels);
    void process(float* const* outputs, int frames);
};

struct MixGains {
    float dry;
    float wet;
};

// Dry and wet gains for the wet amount d (0 to 1). Without transposition the two paths are
// identical but for their content's phase, so an equal-gain crossfade; with transposition they
// are unrelated, so a law that keeps the power near constant.
MixGains mixGains(float d, bool untransposed);

} // namespace plugin
