// The test editor through the real path a DAW takes (host automation, the window's timer on the
// run loop, the dirty areas, the draw on the pool's 3 workers, the blit into the host window) at
// 576 x 414 and 2016 x 1449, each kind of frame beside the same frame redrawn in full:
//   idle  - nothing changed;
//   raw   - the star's ring switched (a raw element only);
//   knob  - the level changed (a knob-sized PBR element and the label);
//   first - a window opened and shown for the first time (beside a full redraw).
// Targets: knob at most 0.1 x the full redraw at 576 x 414 and within 16.7 ms at 2016 x 1449;
// idle under 50 us.

#include <cstdio>
#include <string>

#include "bench/ratio.h"
#include "tests/mivra/gui/testeditor/editorhost.h"

namespace {

using mivra::testutil::EditorHost;

enum class Frame { idle, raw, knob, first };

void frames(benchmark::State& state, Frame kind, bool full, double scale) {
    EditorHost h;
    if (!h.open(scale)) {
        state.SkipWithError(h.error.c_str());
        return;
    }
    h.session->tick(4); // every kind of frame has run once
    int i = 0;
    for (auto _ : state) {
        ++i;
        if (kind == Frame::first) {
            state.PauseTiming();
            h.session->close();
            state.ResumeTiming();
            h.open(1.0); // at the window's last size
        }
        if (kind == Frame::raw) h.unit->setParameter(mivra::testutil::kOutline, float(i % 2));
        if (kind == Frame::knob) h.unit->setParameter(mivra::testutil::kLevel, float(i % 2) * 0.5f + 0.25f);
        if (full) h.editor().setDirtyWhole(mivra::UILayer::pbrAndRaw);
        if (kind != Frame::first) h.session->tick(1);
    }
}

void registerAll() {
    struct Kind {
        const char* name;
        Frame frame;
    };
    const Kind kinds[] = {{"idle", Frame::idle}, {"raw", Frame::raw}, {"knob", Frame::knob}, {"first", Frame::first}};
    const struct {
        double scale;
        const char* size;
    } sizes[] = {{1.0, "576x414"}, {3.5, "2016x1449"}};
    for (const auto& size : sizes) {
        for (const Kind& k : kinds) {
            const double scale = size.scale;
            const Frame frame = k.frame;
            benchmark::RegisterBenchmark((std::string(k.name) + "/incremental/" + size.size).c_str(),
                                         [=](benchmark::State& s) { frames(s, frame, false, scale); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((std::string(k.name) + "/full/" + size.size).c_str(),
                                         [=](benchmark::State& s) { frames(s, frame == Frame::first ? Frame::idle : frame, true, scale); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
}

// The targets above against the medians just measured (real time: a frame waits for the
// workers).
void printTargets(const corvane_bench::RatioReporter& reporter) {
    auto median = [&](const std::string& kind, const char* size, double& seconds) {
        double cpu = 0;
        return reporter.medians(kind + "/" + size, seconds, cpu) != nullptr;
    };
    std::printf("\ntargets:\n");
    double knob = 0, full = 0;
    if (median("knob/incremental", "576x414", knob) && median("knob/full", "576x414", full))
        std::printf("  knob at 576x414: %.2f x the full redraw (target at most 0.10)\n", knob / full);
    if (median("knob/incremental", "2016x1449", knob))
        std::printf("  knob at 2016x1449: %.1f ms (target at most 16.7 ms)\n", knob * 1e3);
    for (const char* size : {"576x414", "2016x1449"}) {
        double idle = 0;
        if (median("idle/incremental", size, idle))
            std::printf("  idle at %s: %.1f us (target under 50 us)\n", size, idle * 1e6);
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    return corvane_bench::run(argc, argv, "incremental", "full", printTargets);
}
