#pragma once
// A steady tone with something before it (a gap, a later start, huge samples, a burst, a loud
// passage), and the level the shifter gives it once that is long past: the same as without it.
// One table of cases for the level test and for the measurement against Rubber Band.

#include <string>
#include <vector>

#include "pghit/pitchshift.h"
#include "voice_signals.h"

namespace pghit::testutil {

enum class Disturbance { none, gap5ms, gap100ms, laterStart, samplePair, burst, passage };
const char* nameOf(Disturbance d);
extern const Disturbance kDisturbances[6]; // every one but none

// Which channels of a stereo input carry the disturbance (a mono input has channel 0 alone).
enum class Disturbed { left = 1, right = 2, both = 3 };
const char* nameOf(Disturbed d);

// One cell of the table: the tone at a rate, mono or stereo, through a pitch and formant shift.
struct HistoryCase {
    int sampleRate;
    int channels;
    float semitones;
    float formantSemitones;
};
std::string nameOf(const HistoryCase& c);

// Two tones, 220 Hz at 0.3 and 347 Hz at 0.2 (channel 1: the amplitudes swapped), with the
// disturbance at 0.5 s in the channels named, as long as the measurement needs and `tailSeconds`
// more (for a shifter whose output lags further than ours).
Stereo historyInput(const HistoryCase& c, Disturbance d, Disturbed where, double tailSeconds = 0.0);

// Puts d into x at 0.5 s, in place, as historyInput does (a passage raises x itself, taken to peak
// at 0.5, to 1e7).
void disturb(std::vector<float>& x, Disturbance d, double sampleRate);

// The span whose level is compared (in samples): half a second, from 1 s after the disturbance has
// ended, or 3.5 s with a formant shift (time for its envelope to forget even the passage).
struct Span {
    size_t from, to;
};
Span measuredSpan(const HistoryCase& c, Disturbance d);

// Level in dB of x over the span.
double levelDb(const std::vector<float>& x, Span span);

// The case through a fresh shifter as the chain runs it (engine "I2", its quality settings,
// "Stereo Link" 100 % unless given, slices of 128 frames); one output per channel.
Stereo shiftHistory(const HistoryCase& c, const Stereo& input, float stereoLink = 1.0f);

} // namespace pghit::testutil
