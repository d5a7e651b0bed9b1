#pragma once
// The kinds of input the quality benchmark renders (tones, a sung vowel with vibrato, clicks,
// music, speech), made here in C++ for the shifter's bit-identity tests and speed benchmarks.
// Every input is stereo as the quality benchmark makes it: the right channel is the left one
// 3 dB quieter and 0.25 ms later. Speech is spoken by espeak-ng (which tools/setup installs)
// and resampled here from its 22.05 kHz; everything else is computed, so each signal is the
// same on every run.

#include <cstdint>
#include <string>
#include <vector>

namespace pghit::testutil {

using Stereo = std::vector<std::vector<float>>; // two channels of equal length

// The left channel as given, the right one 3 dB quieter and 0.25 ms later.
Stereo stereoImage(const std::vector<float>& mono, double sampleRate);

// Sines at `frequencies` (Hz), each at `level`, with 10 ms fades at both ends.
Stereo tones(const std::vector<double>& frequencies, double sampleRate, double seconds, double level);

// An additive sung "ah" under four formants, notes G3 A3 C4 ... with a growing 5.5 Hz vibrato,
// gaps between notes; the first `notes` notes (0.8 s each). Peak 0.5.
Stereo sungVowel(double sampleRate, int notes);

// Decaying noise bursts (2 ms, like a rim shot) every quarter second.
Stereo clickTrain(double sampleRate, double seconds);

// The sung vowel looped over a sustained chord and a quiet noise floor.
Stereo music(double sampleRate, double seconds);

// `text` as espeak-ng speaks it (English, 150 words a minute), resampled to `sampleRate`,
// with 0.1 s of silence at both ends and a peak of 0.5. Fails the program with a message
// when espeak-ng cannot be run.
std::vector<float> speech(const std::string& text, double sampleRate);

// The quality benchmark's spoken phrase (about 6 s).
extern const char* const kSpokenPhrase;

// A 64-bit FNV-1a hash of the bits of every sample.
uint64_t hashSamples(const Stereo& x);
uint64_t hashSamples(const float* x, size_t count, uint64_t hash = 0xcbf29ce484222325ull);

} // namespace pghit::testutil
