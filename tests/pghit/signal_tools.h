#pragma once
// Signals and measurements shared by the pitch-shifting tests.

#include <cmath>
#include <vector>

#include "pghit/pitchshift.h"

namespace pghit::testutil {

inline std::vector<float> sine(double hz, double sampleRate, int count, double amplitude = 0.5) {
    std::vector<float> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[size_t(i)] = float(amplitude * std::sin(2.0 * M_PI * hz * i / sampleRate));
    return out;
}

inline double centsOff(double measured, double target) { return 1200.0 * std::log2(measured / target); }

// Log power spectrum of x: Hann-windowed, zero-padded to a power of two (at most 65536 points).
struct LogSpectrum {
    std::vector<double> level; // natural log of the power of bins 0 .. n / 2
    double hzPerBin;
};
LogSpectrum logSpectrum(const std::vector<float>& x, double sampleRate);

// Frequency of the strongest bin between lowHz and highHz, with Gaussian (log-parabolic)
// interpolation around it.
double peakFrequency(const LogSpectrum& spectrum, double lowHz, double highHz);

// Frequency of the strongest partial of x.
double peakFrequency(const std::vector<float>& x, double sampleRate);

// A voice of the shifter with both channels at `semitones`, formant off and a flat equaliser.
PitchShifter::VoiceInfo voiceFor(float semitones, float formantSemitones = 0.0f);

// The signal chain's quality settings for an engine (0 "I1", 1 "I2").
PitchShifter::QualitySettings chainQuality(int engine);

// Runs `input` (mono) through a freshly initialised shifter in slices of `slice` frames and
// returns slot 0's output.
std::vector<float> shiftMono(const std::vector<float>& input, float sampleRate, const PitchShifter::VoiceInfo& voice,
                             const PitchShifter::QualitySettings& quality, int slice = 128);

} // namespace pghit::testutil
