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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/pghit/partial_pair.h"
#include "tests/pghit/signal_tools.h"

namespace {

using pghit::testutil::kLoudHz;

constexpr double kSeconds = 4.0;
constexpr double kFrom = 1.0, kTo = 3.9; // the measured span of the output (s)
constexpr double kStepHz = 0.2; // of the search for a peak

struct Cell {
    int rate;
    float semitones, formant;
    double distance; // Hz, signed
    double under; // dB
};

pghit::testutil::QuietPartial measure(const Cell& c) {
    const double sr = c.rate;
    const auto input = pghit::testutil::loudAndQuiet(sr, kSeconds, kLoudHz + c.distance, c.under);
    const auto out = pghit::testutil::shiftMono(input, float(sr), pghit::testutil::voiceFor(c.semitones, c.formant),
                                                pghit::testutil::chainQuality(1));
    return pghit::testutil::measureQuietPartial(out, sr, size_t(kFrom * sr), size_t(kTo * sr),
                                                std::exp2(double(c.semitones) / 12.0), kLoudHz + c.distance, kStepHz);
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
    std::vector<pghit::testutil::QuietPartial> results(cells.size());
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
        const pghit::testutil::QuietPartial& r = results[k];
        std::printf("%d\t%+g\t%+g\t%+g\t%g\t%+.2f\t%+.1f\t%+.2f\n", c.rate, double(c.semitones), double(c.formant),
                    c.distance, c.under, r.cents, r.levelDb, r.loudCents);
    }
    return 0;
}
