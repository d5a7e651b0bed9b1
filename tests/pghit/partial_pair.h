#pragma once
// A loud partial and a quiet one beside it, and where the shifter puts the quiet one: the signal
// and the measurement of the pitch tests of two partials and of the bench that tables them.

#include <cstddef>
#include <vector>

namespace pghit::testutil {

inline constexpr double kLoudHz = 440.0, kLoudAmplitude = 0.3;

// 440 Hz at 0.3 and a sine at quietHz, underDb below it, from time 0 on.
std::vector<float> loudAndQuiet(double sampleRate, double seconds, double quietHz, double underDb);

// The strongest peak of x[from, to) between lowHz and highHz under a four-term Blackman-Harris
// window (side lobes 92 dB down, so that a loud partial a few hertz outside the range leaves it
// alone): searched every stepHz, then refined within a step. The magnitude is comparable between
// calls on the same span only.
struct Peak {
    double hz;
    double magnitude;
};
Peak strongestPeak(const std::vector<float>& x, double sampleRate, size_t from, size_t to, double lowHz, double highHz,
                   double stepHz);

// Where the quiet partial of loudAndQuiet came out of a shift by `ratio`, over x[from, to): its
// distance from quietHz x ratio in cents, its level under the loud partial's in dB, and the loud
// one's distance from 440 x ratio. It is looked for from a little past the loud partial's place to
// well beyond its own, so that a partial that kept its distance from the loud one instead of its
// ratio is found too.
struct QuietPartial {
    double cents, levelDb, loudCents;
};
QuietPartial measureQuietPartial(const std::vector<float>& x, double sampleRate, size_t from, size_t to, double ratio,
                                 double quietHz, double stepHz);

} // namespace pghit::testutil
