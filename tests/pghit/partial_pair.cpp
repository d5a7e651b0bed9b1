/*
 * Builds a loud 440 Hz sine with a quieter sine beside it, and finds spectral peaks in a span of
 * samples. A peak is found by evaluating one DFT bin at a chosen frequency over the span under a
 * Blackman-Harris window. strongestPeak first scans a frequency grid and then narrows the best
 * point by golden-section search. measureQuietPartial calls it twice on the same span, once near
 * the loud partial's shifted place and once over the range where the quiet one may land. It
 * reports both partials' offsets in cents and their level ratio.
 */
#include "partial_pair.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "signal_tools.h"

namespace pghit::testutil {

namespace {

std::vector<double> blackmanHarris(const std::vector<float>& x, size_t from, size_t to) {
    const size_t n = to - from;
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        // The window is symmetric, with p running from 0 to 2π, so both ends weigh 0.35875 -
        // 0.48829 + 0.14128 - 0.01168 = 0.00006.
        const double p = 2.0 * M_PI * double(i) / double(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        out[i] = w * x[from + i];
    }
    return out;
}

// Magnitude of the windowed span's transform at hz.
double magnitudeAt(const std::vector<double>& wx, double sampleRate, double hz) {
    // turn accumulates e^(-i·2π·hz·n/sampleRate) by repeated multiplication rather than a call per
    // sample.
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / sampleRate);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (size_t i = 0; i < wx.size(); ++i) {
        sum += wx[i] * turn;
        turn *= step;
        // Every 1024 samples turn is rescaled to unit length, so that rounding cannot drift its
        // magnitude over long spans.
        if ((i & 1023) == 1023) turn /= std::abs(turn);
    }
    return std::abs(sum);
}

} // namespace

std::vector<float> loudAndQuiet(double sampleRate, double seconds, double quietHz, double underDb) {
    // For example, underDb = 40 gives 0.3 × 0.01 = 0.003.
    const double quietAmplitude = kLoudAmplitude * std::pow(10.0, -underDb / 20.0);
    std::vector<float> x(size_t(seconds * sampleRate));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / sampleRate;
        x[i] = float(kLoudAmplitude * std::sin(2 * M_PI * kLoudHz * t) +
                     quietAmplitude * std::sin(2 * M_PI * quietHz * t));
    }
    return x;
}

Peak strongestPeak(const std::vector<float>& x, double sampleRate, size_t from, size_t to, double lowHz, double highHz,
                   double stepHz) {
    const std::vector<double> wx = blackmanHarris(x, from, to);
    // Starting at -1 makes the first grid point win. If lowHz > highHz, the peak is at lowHz.
    double best = lowHz, bestMagnitude = -1.0;
    for (double f = lowHz; f <= highHz; f += stepHz) {
        const double m = magnitudeAt(wx, sampleRate, f);
        if (m > bestMagnitude) bestMagnitude = m, best = f;
    }
    // The main lobe is several steps wide: one maximum within a step of the best.
    double a = best - stepHz, b = best + stepHz;
    // Golden-section search on [best - step, best + step] keeps the side holding the larger probe.
    // Forty rounds shrink the interval by 0.618^40, about 4.4e-9 of its width. This assumes a
    // single maximum there.
    for (int k = 0; k < 40; ++k) {
        const double m1 = a + (b - a) * 0.382, m2 = a + (b - a) * 0.618;
        if (magnitudeAt(wx, sampleRate, m1) < magnitudeAt(wx, sampleRate, m2))
            a = m1;
        else
            b = m2;
    }
    const double f = 0.5 * (a + b);
    return {f, magnitudeAt(wx, sampleRate, f)};
}

QuietPartial measureQuietPartial(const std::vector<float>& x, double sampleRate, size_t from, size_t to, double ratio,
                                 double quietHz, double stepHz) {
    // Example with quietHz 460 and ratio 2: the loud partial lands at 880 and the target at 920,
    // 40 Hz apart. The quiet search spans 892 to 960, so it also catches a partial kept 20 Hz from
    // the loud one, at 900. The loud search spans 872 to 888.
    const double distance = quietHz - kLoudHz;
    const double loudOut = kLoudHz * ratio, target = quietHz * ratio, apart = std::fabs(distance) * ratio;
    const double side = distance > 0 ? 1.0 : -1.0;
    const double nearEdge = loudOut + side * 0.3 * apart;
    const double farEdge = target + side * std::fabs(distance) * std::max(1.0, ratio);
    const Peak quiet =
        strongestPeak(x, sampleRate, from, to, std::min(nearEdge, farEdge), std::max(nearEdge, farEdge), stepHz);
    const Peak loud = strongestPeak(x, sampleRate, from, to, loudOut - 0.2 * apart, loudOut + 0.2 * apart, stepHz);
    // Both magnitudes come from the same span, so their ratio in dB is meaningful.
    return {centsOff(quiet.hz, target), 20.0 * std::log10(quiet.magnitude / loud.magnitude),
            centsOff(loud.hz, loudOut)};
}

} // namespace pghit::testutil
