// The pitch of a quiet partial beside a loud one: 440 Hz at 0.3 and a second sine 30 to 150 Hz
// above or below it, 6 to 30 dB under it, through the shifter as the chain runs it (engine "I2",
// only the pitch and formant set). Each cell is the quiet partial's frequency in the output
// against its input frequency times the pitch ratio, in cents, and its level against the loud
// partial's (a quiet partial that the output lost shows as a level far under the input's).
//
//     bench_partials_grid [RATE [SEMITONES [DISTANCE UNDER]]]
//
// One line a cell: rate, pitch, formant, distance (Hz, signed), level under the loud one (dB),
// the quiet partial's error (cents), its level under the loud one in the output (dB), and the
// loud partial's error (cents). Not timed; cells run on every processor the program may use.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/pghit/signal_tools.h"

namespace {

using pghit::testutil::centsOff;

constexpr double kLoudHz = 440.0, kLoudAmplitude = 0.3;
constexpr double kSeconds = 4.0;
constexpr double kFrom = 1.0, kTo = 3.9; // the measured span of the output (s)

struct Cell {
    int rate;
    float semitones, formant;
    double distance; // Hz, signed
    double under;    // dB
};

struct Result {
    double cents, levelDb, loudCents;
};

// The measured span, windowed (four-term Blackman-Harris: sidelobes 92 dB down, so a loud
// partial a few hertz away leaves the quiet one's peak alone).
std::vector<double> windowedSpan(const std::vector<float>& x, double sr) {
    const size_t from = size_t(kFrom * sr), to = size_t(kTo * sr), n = to - from;
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = 2.0 * M_PI * double(i) / double(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        out[i] = w * x[from + i];
    }
    return out;
}

// Magnitude of the windowed span's transform at hz.
double magnitudeAt(const std::vector<double>& wx, double sr, double hz) {
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / sr);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (size_t i = 0; i < wx.size(); ++i) {
        sum += wx[i] * turn;
        turn *= step;
        if ((i & 1023) == 1023) turn /= std::abs(turn);
    }
    return std::abs(sum);
}

// The strongest peak between lowHz and highHz: its frequency and its magnitude.
std::pair<double, double> peakBetween(const std::vector<double>& wx, double sr, double lowHz, double highHz) {
    const double coarse = 0.2;
    double best = lowHz, bestMagnitude = -1.0;
    for (double f = lowHz; f <= highHz; f += coarse) {
        const double m = magnitudeAt(wx, sr, f);
        if (m > bestMagnitude) bestMagnitude = m, best = f;
    }
    double a = best - coarse, b = best + coarse; // the lobe is far wider: one maximum inside
    for (int k = 0; k < 40; ++k) {
        const double m1 = a + (b - a) * 0.382, m2 = a + (b - a) * 0.618;
        if (magnitudeAt(wx, sr, m1) < magnitudeAt(wx, sr, m2))
            a = m1;
        else
            b = m2;
    }
    const double f = 0.5 * (a + b);
    return {f, magnitudeAt(wx, sr, f)};
}

Result measure(const Cell& c) {
    const double sr = c.rate, ratio = std::exp2(double(c.semitones) / 12.0);
    const double quietHz = kLoudHz + c.distance, quietAmplitude = kLoudAmplitude * std::pow(10.0, -c.under / 20.0);
    std::vector<float> input(size_t(kSeconds * sr));
    for (size_t i = 0; i < input.size(); ++i) {
        const double t = double(i) / sr;
        input[i] = float(kLoudAmplitude * std::sin(2 * M_PI * kLoudHz * t) + quietAmplitude * std::sin(2 * M_PI * quietHz * t));
    }
    const auto out = pghit::testutil::shiftMono(input, float(sr), pghit::testutil::voiceFor(c.semitones, c.formant),
                                                pghit::testutil::chainQuality(1));
    const auto wx = windowedSpan(out, sr);
    const double loudOut = kLoudHz * ratio, target = quietHz * ratio, apart = std::fabs(c.distance) * ratio;
    const double side = c.distance > 0 ? 1.0 : -1.0;
    // From a little past the loud partial to well beyond the target: a partial that kept its
    // distance from the loud one instead of its ratio lands in between or beyond.
    const double nearEdge = loudOut + side * 0.3 * apart;
    const double farEdge = target + side * std::fabs(c.distance) * std::max(1.0, ratio);
    const auto quiet = peakBetween(wx, sr, std::min(nearEdge, farEdge), std::max(nearEdge, farEdge));
    const auto loud = peakBetween(wx, sr, loudOut - 0.2 * apart, loudOut + 0.2 * apart);
    return {centsOff(quiet.first, target), 20.0 * std::log10(quiet.second / loud.second), centsOff(loud.first, loudOut)};
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> rates = {44100, 48000, 96000};
    std::vector<float> pitches = {-12.0f, -5.0f, 3.0f, 7.0f, 12.0f};
    if (argc > 1) rates = {std::atoi(argv[1])};
    if (argc > 2) pitches = {float(std::atof(argv[2]))};
    std::vector<double> distances = {-150.0, -120.0, -100.0, -80.0, -66.0, -54.0, -42.0, -30.0,
                                     30.0,   42.0,   54.0,   66.0,  80.0,  100.0, 120.0, 150.0};
    std::vector<double> levels = {6.0, 12.0, 20.0, 24.0, 30.0};
    if (argc > 4) distances = {std::atof(argv[3])}, levels = {std::atof(argv[4])};
    std::vector<Cell> cells;
    for (int rate : rates)
        for (float pitch : pitches)
            for (float formant : {0.0f, 3.0f})
                for (double distance : distances)
                    for (double under : levels) cells.push_back({rate, pitch, formant, distance, under});
    std::vector<Result> results(cells.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    cpu_set_t allowed;
    const int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? std::max(1, CPU_COUNT(&allowed)) : 1;
    for (int w = 0; w < count; ++w)
        workers.emplace_back([&] {
            for (size_t k = next++; k < cells.size(); k = next++) results[k] = measure(cells[k]);
        });
    for (auto& w : workers) w.join();
    std::printf("rate\tpitch\tformant\tdistance\tunder\tcents\tlevel\tloudCents\n");
    for (size_t k = 0; k < cells.size(); ++k) {
        const Cell& c = cells[k];
        const Result& r = results[k];
        std::printf("%d\t%+g\t%+g\t%+g\t%g\t%+.2f\t%+.1f\t%+.2f\n", c.rate, double(c.semitones), double(c.formant),
                    c.distance, c.under, r.cents, r.levelDb, r.loudCents);
    }
    return 0;
}
