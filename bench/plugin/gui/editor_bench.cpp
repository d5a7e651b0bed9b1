// The plug-in's editor through the path a DAW takes (the instance through the Audio Unit entry
// points, the view through the Cocoa-view factory in a host window, the window's timer on the
// manual clock, the draw on the pool at its normal size) at 576 x 414 and 2016 x 1449:
//   startup  - `createGraphics`, then the first frame of a window of that size (the background
//              resampled, everything composited); target 300 ms together at 576 x 414;
//   reopen   - a window closed and opened again at the same size (nothing resampled);
//   steady   - one tick while a sine plays, 1/60 s of it rendered between ticks (the spectrum and
//              the mouth animating); target 16.7 ms at 2016 x 1449;
//   drag     - one move of the pitch knob under a held button and the tick that shows it;
//              target 16.7 ms at both sizes;
//   audio    - the audio thread's render CPU (its thread CPU time) with the window open and
//              ticking at 60 Hz beside it, against closed, alternating on the same input, both
//              threads paced in real time; target a difference under 1 % of render CPU, shown
//              with a 95 % interval (audiothread.cpp). Also the longest render call (real time
//              and CPU time) while the editor draws.
// Times are medians: real time (what a frame costs the user) and the process's CPU time (every
// thread, the pool's workers included). The summary prints each against its target.
//
// As the editor runs on a 2-core machine, pinned:
//   taskset -c 6,7 nice -n 19 build/release/bin/bench_plugin_editor

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/plugin/gui/audiothread.h"
#include "bench/plugin/gui/editorinstance.h"
#include "bench/ratio.h"
#include "mivra/core/thread.h"
#include "platform/standin/cocoa.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/widgets.h"
#include "plugin/parameters.h"
#include "tools/host/cocoaview.h"

namespace mivra {
Client* createPluginClient() { return plugin::createCorvaneClient(plugin::createCorvaneEditor); }
} // namespace mivra

namespace {

using editorbench::Instance;
using editorbench::kBlock;
using editorbench::kFrameBudgetMs;
using editorbench::kSampleRate;

constexpr int kDefaultWidth = 576, kDefaultHeight = 414;
constexpr double kStartupTargetMs = 300;

template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A host window showing a new view of the editor, sized by the host before its first display
// (as a host restoring its window's size does), then displayed once.
class SizedWindow {
public:
    SizedWindow(Instance& instance, int width, int height) {
        host::CocoaView view;
        if (!host::requestCocoaView(instance.unit, CGSize{0, 0}, view, instance.error) || view.view == nullptr) return;
        view_ = view.view;
        window_ = host::embedInWindow(view_);
        if (width != kDefaultWidth || height != kDefaultHeight) {
            send(view_, "setFrameSize:", NSSize{double(width), double(height)});
            send(window_, "setContentSize:", NSSize{double(width), double(height)});
        }
        StandinDisplayWindows();
    }
    ~SizedWindow() {
        if (window_ == nullptr) return;
        void* pool = StandinAutoreleasePoolPush();
        send(view_, "removeFromSuperview");
        send(window_, "release");
        StandinAutoreleasePoolPop(pool);
    }
    SizedWindow(const SizedWindow&) = delete;
    SizedWindow& operator=(const SizedWindow&) = delete;
    bool shown() const { return window_ != nullptr; }

private:
    id view_ = nullptr, window_ = nullptr;
};

// Opens the editor's window at `scale`; false, the benchmark skipped, when it does not open.
bool opened(benchmark::State& state, Instance& instance, double scale) {
    if (instance.open(scale)) return true;
    state.SkipWithError(instance.error.c_str());
    return false;
}

// ---- Startup ------------------------------------------------------------------------------------

void startup(benchmark::State& state, int width, int height) {
    // Real and process CPU time (milliseconds) of each part, summed over the iterations.
    double constructing = 0, showing = 0, constructingCpu = 0, showingCpu = 0;
    int pool = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto instance = std::make_unique<Instance>();
            state.ResumeTiming();
            const double w0 = seconds(CLOCK_MONOTONIC), c0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
            instance->client->getOrCreateGraphics(); // createGraphics, once per instance
            const double w1 = seconds(CLOCK_MONOTONIC), c1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
            SizedWindow window(*instance, width, height);
            const double w2 = seconds(CLOCK_MONOTONIC), c2 = seconds(CLOCK_PROCESS_CPUTIME_ID);
            state.PauseTiming();
            if (!window.shown()) {
                state.SkipWithError(("no editor window: " + instance->error).c_str());
                break;
            }
            constructing += (w1 - w0) * 1e3;
            showing += (w2 - w1) * 1e3;
            constructingCpu += (c1 - c0) * 1e3;
            showingCpu += (c2 - c1) * 1e3;
            pool = instance->editor().threadPool().numThreads();
            // The window and the instance go untimed.
        }
        state.ResumeTiming();
    }
    using benchmark::Counter;
    state.counters["construct_ms"] = Counter(constructing, Counter::kAvgIterations);
    state.counters["first_frame_ms"] = Counter(showing, Counter::kAvgIterations);
    state.counters["construct_cpu_ms"] = Counter(constructingCpu, Counter::kAvgIterations);
    state.counters["first_frame_cpu_ms"] = Counter(showingCpu, Counter::kAvgIterations);
    state.counters["pool"] = pool;
}

void reopen(benchmark::State& state, double scale) {
    Instance instance;
    if (!opened(state, instance, scale)) return;
    instance.session->tick(2);
    for (auto _ : state) {
        state.PauseTiming();
        instance.session->close();
        state.ResumeTiming();
        instance.open(1.0); // at the editor's last size
    }
}

// ---- Frames ----------------------------------------------------------------------------------------

// Ticks while the sine plays, 1/60 s of it rendered untimed before each tick. Counts the ticks
// that changed the window's picture, so that a settled spectrum is not taken for a steady frame.
void steady(benchmark::State& state, double scale) {
    Instance instance;
    if (!opened(state, instance, scale)) return;
    constexpr int kFramesPerTick = int(kSampleRate / 60);
    for (int i = 0; i < 60; ++i) { // the ring filled and drained, the view past its first records
        instance.play(kFramesPerTick);
        instance.session->tick(1);
    }
    int changed = 0;
    host::Picture before = instance.session->picture();
    for (int i = 0; i < 30; ++i) {
        instance.play(kFramesPerTick);
        instance.session->tick(1);
        host::Picture after = instance.session->picture();
        changed += after.rgba != before.rgba;
        before = std::move(after);
    }
    for (auto _ : state) {
        state.PauseTiming();
        instance.play(kFramesPerTick);
        state.ResumeTiming();
        instance.session->tick(1);
    }
    state.counters["changed_of_30"] = changed;
}

// One move of the pitch knob under the held left button, alternately half its height up and
// back, and the tick that shows it.
void drag(benchmark::State& state, double scale) {
    Instance instance;
    if (!opened(state, instance, scale)) return;
    instance.session->tick(4);
    plugin::CorvaneGUI& editor = instance.editor();
    const mivra::box2i knob = editor.getElementById(plugin::ids::knobPitch)->position();
    const int x = editor.uiArea().minX + (knob.minX + knob.maxX) / 2;
    const int y = editor.uiArea().minY + (knob.minY + knob.maxY) / 2;
    const int reach = knob.height() / 2;
    mivra::Parameter* pitch = instance.client->param(plugin::param::pitch);
    instance.session->move(x, y);
    instance.session->down(x, y, 0, 0, false);
    instance.session->drag(x, y); // the window measures moves from here on
    instance.session->tick(30);   // the hover and press animations settled
    const double start = pitch->getNormalized();
    instance.session->drag(x, y - reach);
    instance.session->tick(1);
    if (pitch->getNormalized() == start) {
        state.SkipWithError("the drag does not turn the pitch knob");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        instance.session->drag(x, (++i % 2) != 0 ? y : y - reach);
        instance.session->tick(1);
    }
    instance.session->up(x, y);
}

// ---- Registration and summary ------------------------------------------------------------------

struct Size {
    double scale;
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Size kSizes[] = {{1.0, 576, 414}, {3.5, 2016, 1449}};

void registerAll() {
    for (const Size& s : kSizes) {
        const std::string size = s.name();
        const Size at = s;
        benchmark::RegisterBenchmark(("startup/" + size).c_str(),
                                     [=](benchmark::State& st) { startup(st, at.width, at.height); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("reopen/" + size).c_str(), [=](benchmark::State& st) { reopen(st, at.scale); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("steady/" + size).c_str(), [=](benchmark::State& st) { steady(st, at.scale); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("drag/" + size).c_str(), [=](benchmark::State& st) { drag(st, at.scale); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    }
    for (const Size& s : kSizes) {
        const double scale = s.scale;
        benchmark::RegisterBenchmark(("audio/" + s.name()).c_str(),
                                     [=](benchmark::State& st) { editorbench::audioThread(st, scale); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);
    }
}

void summary(const corvane_bench::RatioReporter& reporter) {
    std::printf("\nmedians against the targets (real time; CPU of all threads in brackets):\n");
    for (const Size& s : kSizes) {
        const std::string size = s.name();
        double real = 0, cpu = 0;
        if (const auto* c = reporter.medians("startup/" + size, real, cpu))
            std::printf("  startup %-10s %8.1f ms [%7.1f]  createGraphics %.1f [%.1f] + first frame %.1f [%.1f]; %.2f x "
                        "the %g ms target (by CPU %.2f x), pool of %g\n",
                        size.c_str(), real * 1e3, cpu * 1e3, c->at("construct_ms").value,
                        c->at("construct_cpu_ms").value, c->at("first_frame_ms").value,
                        c->at("first_frame_cpu_ms").value, real * 1e3 / kStartupTargetMs, kStartupTargetMs,
                        cpu * 1e3 / kStartupTargetMs, c->at("pool").value);
        if (reporter.medians("reopen/" + size, real, cpu))
            std::printf("  reopen  %-10s %8.2f ms [%7.2f]  %.2f x the frame budget\n", size.c_str(), real * 1e3,
                        cpu * 1e3, real * 1e3 / kFrameBudgetMs);
        if (const auto* c = reporter.medians("steady/" + size, real, cpu))
            std::printf("  steady  %-10s %8.2f ms [%7.2f]  %.2f x the frame budget (%g of 30 ticks changed the "
                        "picture)\n",
                        size.c_str(), real * 1e3, cpu * 1e3, real * 1e3 / kFrameBudgetMs, c->at("changed_of_30").value);
        if (reporter.medians("drag/" + size, real, cpu))
            std::printf("  drag    %-10s %8.2f ms [%7.2f]  %.2f x the frame budget\n", size.c_str(), real * 1e3,
                        cpu * 1e3, real * 1e3 / kFrameBudgetMs);
    }
    for (const Size& s : kSizes) editorbench::printAudioThread(reporter, "audio/" + s.name());
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    return corvane_bench::run(argc, argv, nullptr, nullptr, summary);
}
