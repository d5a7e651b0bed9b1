#pragma once
// The parameter values that one slice of the signal chain works with, read once per slice.

#include <cmath>
#include <cstdint>

namespace plugin {

struct ChainSettings {
    bool enabled = true;
    float pitch = 0.0f;        // semitones
    float formant = 0.0f;      // semitones
    float lrShift = 0.0f;      // cents
    float stereoLink = 100.0f; // percent
    float tonalBoost = 0.0f;   // -10 to 10
    float outGainDb = 0.0f;
    float wet = 100.0f;        // percent
    bool rate = false;
    bool game = false;
    bool tube = false;
    float eqLowDb = 0.0f;
    float eqMidDb = 0.0f;
    float eqHighDb = 0.0f;
    float eqCross1Hz = 200.0f;
    float eqCross2Hz = 2000.0f;
    bool delay = false;
    double timeMs = 200.0;
    float feedbackDb = -9.9f;  // minus infinity means no feedback
    bool pingPong = false;
    float delayPan = 0.0f;     // degrees, -90 to 90
    float diffusion = 0.0f;    // percent
    bool spectrum = true;
    int32_t engine = 1;        // 0 "I1", 1 "I2"
};

// Decibels to a linear gain, as expf(0.115129255 dB); minus infinity and not-a-number give 0.
inline float decibelsToGain(float dB) {
    float g = std::exp(0.115129255f * dB);
    return std::isnan(g) ? 0.0f : g;
}

// The equaliser gains of a slice: as set while "Spectrum" is on, all 0 dB while it is off.
struct EqualiserGains {
    float lowDb = 0.0f;
    float midDb = 0.0f;
    float highDb = 0.0f;

    static EqualiserGains of(const ChainSettings& s) {
        return s.spectrum ? EqualiserGains{s.eqLowDb, s.eqMidDb, s.eqHighDb} : EqualiserGains{};
    }
};

} // namespace plugin
