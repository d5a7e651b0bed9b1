// Additive synthesis of a sung "ah": every harmonic of the glottal pitch below 16 kHz, with the
// source's fall of 12 dB per octave, shaped by the three formant resonances of the vowel. The
// pitch glides through a short phrase with a 5.5 Hz vibrato that grows in after each onset.

#include "tools/host/demosignal.h"

#include <cmath>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Formants of "ah": centre frequency and bandwidth in Hz, and relative level.
struct Formant {
    double frequency, bandwidth, gain;
};
constexpr Formant kFormants[] = {{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 170, 0.2}};

double resonance(double f) {
    double sum = 0;
    for (const Formant& r : kFormants) {
        double d = (f - r.frequency) / (0.5 * r.bandwidth);
        sum += r.gain / std::sqrt(1.0 + d * d);
    }
    return sum;
}

} // namespace

Audio makeSungVowel(double seconds) {
    const int rate = 44100;
    const size_t frames = size_t(seconds * rate);
    const double notes[] = {220.0, 246.94, 261.63, 293.66, 261.63, 220.0}; // A3 B3 C4 D4 C4 A3
    const size_t noteCount = sizeof notes / sizeof notes[0];
    Audio audio;
    audio.sampleRate = rate;
    audio.channels.assign(2, std::vector<float>(frames));
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        double position = t / seconds * double(noteCount);
        size_t note = std::min(size_t(position), noteCount - 1);
        double sinceOnset = (position - double(note)) * seconds / double(noteCount);
        double vibrato = std::min(1.0, sinceOnset / 0.4) * 0.012 * std::sin(2 * kPi * 5.5 * t);
        // A 60 ms glide into each note keeps the partials' levels from jumping (a click).
        double from = notes[note == 0 ? 0 : note - 1];
        double glide = std::min(1.0, sinceOnset / 0.06);
        double f0 = from * std::pow(notes[note] / from, glide) * (1.0 + vibrato);
        phase += f0 / rate;
        phase -= std::floor(phase);
        double sample = 0;
        for (int k = 1; k * f0 < 16000.0; ++k) sample += resonance(k * f0) / (k * k) * std::sin(2 * kPi * k * phase);
        double envelope = std::min(1.0, t / 0.05) * std::min(1.0, (seconds - t) / 0.3);
        float value = float(0.25 * envelope * sample);
        audio.channels[0][i] = value;
        audio.channels[1][i] = value;
    }
    return audio;
}

} // namespace host
