// The level of a steady tone after a disturbance (a gap, a later start, huge samples, a burst, a
// loud passage), against the same tone without it: the table of the pitch shifter's level test
// (tests/pghit/history_signals.h), for our shifter and for Rubber Band's real-time shifter with
// its R2 ("faster") and R3 ("finer") engines in the same run. Each cell is the largest
// difference over the channels, in dB; a star marks one over 0.1 dB.
//
//     bench_history_table [RATE [CHANNELS]]
//
// Rubber Band shifts formants apart from the pitch with R3 only (its formant scale); R2's cells
// with a formant shift are left out. Its output is read from its start delay on, in the same
// 128-frame slices as ours. Not a speed benchmark: it prints a table and the worst cells.

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/pghit/history_signals.h"

namespace {

using pghit::testutil::Disturbance;
using pghit::testutil::Disturbed;
using pghit::testutil::HistoryCase;
using pghit::testutil::Stereo;

constexpr int kSlice = 128;
constexpr double kToleranceDb = 0.1;
constexpr double kTail = 0.25; // input past the measured span, beyond Rubber Band's latency (s)

enum class Shifter { ours, r2, r3 };
constexpr Shifter kShifters[] = {Shifter::ours, Shifter::r2, Shifter::r3};
const char* nameOf(Shifter s) { return s == Shifter::ours ? "Corvane" : s == Shifter::r2 ? "R2" : "R3"; }

bool shifts(Shifter s, const HistoryCase& c) { return s != Shifter::r2 || c.formantSemitones == 0.0f; }

Stereo rubberBand(const HistoryCase& c, const Stereo& input, bool finer) {
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher(size_t(c.sampleRate), size_t(c.channels),
                 RB::OptionProcessRealTime | RB::OptionThreadingNever |
                     (finer ? RB::OptionEngineFiner : RB::OptionEngineFaster),
                 1.0, std::exp2(double(c.semitones) / 12.0));
    if (c.formantSemitones != 0.0f) stretcher.setFormantScale(std::exp2(double(c.formantSemitones) / 12.0));
    stretcher.setMaxProcessSize(kSlice);
    const size_t frames = input[0].size();
    size_t skip = stretcher.getStartDelay();
    Stereo out(input.size());
    std::vector<std::vector<float>> got(input.size(), std::vector<float>(8192));
    for (size_t pos = 0; pos < frames; pos += kSlice) {
        const size_t n = std::min(frames - pos, size_t(kSlice));
        std::vector<const float*> in;
        for (const auto& channel : input) in.push_back(channel.data() + pos);
        stretcher.process(in.data(), n, false);
        for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
            const size_t take = std::min(size_t(available), got[0].size());
            std::vector<float*> to;
            for (auto& channel : got) to.push_back(channel.data());
            stretcher.retrieve(to.data(), take);
            const size_t dropped = std::min(skip, take);
            skip -= dropped;
            for (size_t ch = 0; ch < out.size(); ++ch)
                out[ch].insert(out[ch].end(), got[ch].begin() + long(dropped), got[ch].begin() + long(take));
        }
    }
    for (auto& channel : out) channel.resize(frames, 0.0f); // the last latency's worth is not measured
    return out;
}

Stereo render(Shifter s, const HistoryCase& c, const Stereo& input) {
    if (s == Shifter::ours) return pghit::testutil::shiftHistory(c, input);
    return rubberBand(c, input, s == Shifter::r3);
}

struct Worst {
    double db = 0.0;
    int over = 0, cells = 0;
    std::string where;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<int> rates = {44100, 48000, 96000};
    std::vector<int> layouts = {1, 2};
    if (argc > 1) rates = {std::atoi(argv[1])};
    if (argc > 2) layouts = {std::atoi(argv[2])};
    std::printf("%-36s %-5s %-7s", "case", "where", "shifter");
    for (Disturbance d : pghit::testutil::kDisturbances) std::printf(" %12s", pghit::testutil::nameOf(d));
    std::printf("\n");
    Worst worst[3];
    for (int rate : rates)
        for (int channels : layouts)
            for (float formant : {0.0f, 3.0f})
                for (float pitch : {-12.0f, -5.0f, 0.0f, 7.0f, 12.0f}) {
                    const HistoryCase c{rate, channels, pitch, formant};
                    const std::vector<Disturbed> wheres =
                        channels == 1 ? std::vector<Disturbed>{Disturbed::left}
                                      : std::vector<Disturbed>{Disturbed::left, Disturbed::right, Disturbed::both};
                    for (Shifter s : kShifters) {
                        if (!shifts(s, c)) continue;
                        const Stereo reference =
                            render(s, c, pghit::testutil::historyInput(c, Disturbance::none, Disturbed::both, kTail));
                        for (Disturbed where : wheres) {
                            std::printf("%-36s %-5s %-7s", pghit::testutil::nameOf(c).c_str(),
                                        channels == 1 ? "-" : pghit::testutil::nameOf(where), nameOf(s));
                            for (Disturbance d : pghit::testutil::kDisturbances) {
                                const Stereo out = render(s, c, pghit::testutil::historyInput(c, d, where, kTail));
                                const pghit::testutil::Span span = pghit::testutil::measuredSpan(c, d);
                                double cell = 0.0;
                                for (size_t ch = 0; ch < out.size(); ++ch) {
                                    const double off = pghit::testutil::levelDb(out[ch], span) -
                                                       pghit::testutil::levelDb(reference[ch], span);
                                    if (std::fabs(off) > std::fabs(cell)) cell = off;
                                }
                                Worst& w = worst[int(s)];
                                ++w.cells;
                                if (std::fabs(cell) > kToleranceDb) ++w.over;
                                if (std::fabs(cell) > std::fabs(w.db)) {
                                    w.db = cell;
                                    w.where = pghit::testutil::nameOf(c) + ", " + pghit::testutil::nameOf(d) +
                                              (channels == 1 ? "" : std::string(" in ") + pghit::testutil::nameOf(where));
                                }
                                std::printf(" %+11.2f%s", cell, std::fabs(cell) > kToleranceDb ? "*" : " ");
                            }
                            std::printf("\n");
                            std::fflush(stdout);
                        }
                    }
                }
    for (Shifter s : kShifters) {
        const Worst& w = worst[int(s)];
        std::printf("%s: %d of %d cells over %.1f dB; worst %+.2f dB (%s)\n", nameOf(s), w.over, w.cells, kToleranceDb,
                    w.db, w.where.c_str());
    }
    return 0;
}
