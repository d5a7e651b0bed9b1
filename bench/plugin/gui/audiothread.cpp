// The audio thread's render CPU (its thread CPU time) with the editor's window open and ticking
// at 60 Hz, against the window closed, in one run on the same input.
//
// The audio thread renders without a break, paced in real time and at real-time priority as a
// host's is (one block of 256 every 5.3 ms, sleeping in between), a 1 kHz sine looped every 75
// blocks. The main thread cuts the run into short phases: the window opens or closes (or stays),
// two ticks settle it, then 25 blocks (0.13 s) are measured; a phase's figure is their mean CPU
// time, a block's capped at its real time and at twice the median block. Blocks rendered while
// the window opens count in no phase (the longest of them is reported apart).
//
// The render CPU of a block wanders by several per cent over seconds with the machine's other
// work (caches and memory shared with it), so the phases are short and many, and compared only
// with their neighbours: they come in triplets, one of each kind below, in the six orders in
// turn, so that each kind stands in each place and follows each other kind equally often. A
// share is (sum over triplets of A - B) / (sum of B), with a 95 % interval from a bootstrap over
// rounds of six triplets; "under 1 %" is decided by the interval's upper bound.
//
// A closed window leaves the second core idle, an open one keeps it busy in bursts, and a
// thread that wakes on an otherwise idle machine may run slower (idle states, frequency, cold
// caches): an earlier alternation of long phases had the open window look a few per cent
// cheaper than a closed one. So closed phases come in two kinds: idle, and spinning, where the
// main thread spins in registers (no memory traffic) at 60 Hz for as long as a tick of the
// editor takes (CPU time of every thread but the audio one, measured in the open phases). Open
// against spinning is the editor's own cost (the try-locked hand-off racing the reader, the
// drawing's cache and memory traffic) and decides the target; open against idle is what an
// otherwise idle machine sees; spinning against idle is the idle-core effect itself.

#include "bench/plugin/gui/audiothread.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "bench/plugin/gui/editorinstance.h"

namespace editorbench {
namespace {

constexpr int kLoopBlocks = 75;
constexpr int kBlocksPerPhase = 25;
constexpr int kSettleTicks = 2;
// Seconds of phases a size, 50 unless CORVANE_AUDIO_SECONDS says otherwise: the interval narrows
// with the square root of the time (about +-0.8 % at 50 s on a quiet machine, +-0.5 % at 200 s).
double budgetSeconds() {
    static const double seconds = [] {
        const char* text = std::getenv("CORVANE_AUDIO_SECONDS");
        const double v = text != nullptr ? std::strtod(text, nullptr) : 0;
        return v >= 5 && v <= 3600 ? v : 50.0;
    }();
    return seconds;
}
constexpr int kRealtimePriority = 10;
constexpr double kTargetPercent = 1;
constexpr int kResamples = 2000;

enum Kind { kOpen, kSpinning, kIdle, kKinds };
constexpr Kind kOrders[6][3] = {{kOpen, kSpinning, kIdle}, {kSpinning, kIdle, kOpen}, {kIdle, kOpen, kSpinning},
                                {kOpen, kIdle, kSpinning}, {kIdle, kSpinning, kOpen}, {kSpinning, kOpen, kIdle}};
Kind kindOf(int phase) { return kOrders[(phase / kKinds) % 6][phase % kKinds]; }

// Labels of blocks: a phase's number while it is measured; else the phase the window is
// opening, closing or settling for, or none.
constexpr int kNoPhase = -1;
int transition(int phase) { return -2 - phase; }
int phaseOfTransition(int label) { return -2 - label; }

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Burns `duration` of this thread's CPU time in registers only.
void spin(double duration) {
    const double end = seconds(CLOCK_THREAD_CPUTIME_ID) + duration;
    uint64_t x = 1;
    while (seconds(CLOCK_THREAD_CPUTIME_ID) < end)
        for (int i = 0; i < 512; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(x);
}

struct Block {
    double cpu = 0, wall = 0;
    int phase = kNoPhase; // see the labels above
};

// The audio thread: renders the looped input until told to stop, recording every block.
class Renderer {
public:
    Renderer(Instance& instance, size_t capacity) : instance_(instance), blocks_(capacity) {
        input_.resize(size_t(kLoopBlocks) * kBlock);
        Sine sine;
        sine.fill(input_.data(), int(input_.size()));
    }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_.store(true);
        thread_.join();
    }

    // Blocks rendered while `phase` was current, from the `from`th block on.
    int countOf(int phase, size_t from) const {
        const size_t n = rendered_.load(std::memory_order_acquire);
        int count = 0;
        for (size_t i = from; i < n; ++i) count += blocks_[i].phase == phase;
        return count;
    }
    void setPhase(int phase) { phase_.store(phase, std::memory_order_release); }
    size_t rendered() const { return rendered_.load(std::memory_order_acquire); }
    bool full() const { return rendered() == blocks_.size(); }
    bool realtime() const { return realtime_.load(); }
    double cpuSeconds() const { return double(cpuNanoseconds_.load()) * 1e-9; }
    const std::vector<Block>& blocks() const { return blocks_; }

private:
    void run() {
        // A host's audio thread runs at real-time priority; where that is not allowed, at ours.
        sched_param param{};
        param.sched_priority = kRealtimePriority;
        realtime_.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kBlock / kSampleRate));
        auto deadline = std::chrono::steady_clock::now();
        for (size_t k = 0; !stop_.load(); ++k) {
            const int phase = phase_.load(std::memory_order_acquire);
            const double c0 = seconds(CLOCK_THREAD_CPUTIME_ID), w0 = seconds(CLOCK_MONOTONIC);
            instance_.render(input_.data() + (k % kLoopBlocks) * kBlock, kBlock);
            const double c1 = seconds(CLOCK_THREAD_CPUTIME_ID), w1 = seconds(CLOCK_MONOTONIC);
            if (k < blocks_.size()) {
                // A block the main thread changed phase during belongs to neither.
                blocks_[k] = {c1 - c0, w1 - w0, phase_.load() == phase ? phase : kNoPhase};
                rendered_.store(k + 1, std::memory_order_release);
            }
            cpuNanoseconds_.store(int64_t(c1 * 1e9));
            deadline += period;
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline + period) deadline = now; // a late host skips ahead, it does not catch up
            std::this_thread::sleep_until(deadline);
        }
    }

    Instance& instance_;
    std::vector<float> input_;
    std::vector<Block> blocks_;
    std::atomic<size_t> rendered_{0};
    std::atomic<int> phase_{-1};
    std::atomic<int64_t> cpuNanoseconds_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> realtime_{false};
    std::thread thread_;
};

// (sum of a - b) / (sum of b) over the rounds of six triplets in `picks`, in per cent.
double share(const std::vector<double>& a, const std::vector<double>& b, const std::vector<int>& picks) {
    double difference = 0, base = 0;
    for (int round : picks)
        for (size_t t = size_t(round) * 6; t < size_t(round + 1) * 6; ++t) {
            difference += a[t] - b[t];
            base += b[t];
        }
    return 100 * difference / base;
}

struct Estimate {
    double percent = 0, low = 0, high = 0;
};

// The share with its 95 % bootstrap interval. Whole rounds of the six orders are resampled
// (fixed seed): each keeps the orders balanced, and neighbouring triplets, which share the
// machine's drift, stay together.
Estimate estimate(const std::vector<double>& a, const std::vector<double>& b) {
    const int rounds = int(a.size() / 6);
    std::vector<int> picks(static_cast<size_t>(rounds));
    for (int r = 0; r < rounds; ++r) picks[size_t(r)] = r;
    Estimate e;
    e.percent = share(a, b, picks);
    std::mt19937 random(28);
    std::uniform_int_distribution<int> pick(0, rounds - 1);
    std::vector<double> shares(kResamples);
    for (double& s : shares) {
        for (int& p : picks) p = pick(random);
        s = share(a, b, picks);
    }
    std::sort(shares.begin(), shares.end());
    e.low = shares[size_t(kResamples * 0.025)];
    e.high = shares[size_t(kResamples * 0.975) - 1];
    return e;
}

void setEstimate(benchmark::State& state, const std::string& name, const Estimate& e) {
    state.counters[name + "_pct"] = e.percent;
    state.counters[name + "_lo"] = e.low;
    state.counters[name + "_hi"] = e.high;
}

} // namespace

void audioThread(benchmark::State& state, double scale) {
    const auto tickPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60));

    Instance instance;
    if (!instance.open(scale)) {
        state.SkipWithError(instance.error.c_str());
        return;
    }
    instance.session->tick(4);

    // Generously: twice the budget's blocks; past that the blocks are rendered but not kept.
    Renderer renderer(instance, size_t(2 * budgetSeconds() * kSampleRate / kBlock));
    int measured = 0; // phases measured whole
    int ticks = 0;
    double tickCpu = 0; // the editor's CPU time a tick (every thread but the audio one)
    int tickCpuSamples = 0;
    for (auto _ : state) {
        renderer.start();
        const auto begun = std::chrono::steady_clock::now();
        // Half a second open and ticking before the first phase: the spinner's first measure.
        auto next = begun;
        const double p0 = seconds(CLOCK_PROCESS_CPUTIME_ID), a0 = renderer.cpuSeconds();
        for (int i = 0; i < 30; ++i) {
            next += tickPeriod;
            std::this_thread::sleep_until(next);
            instance.session->tick(1);
        }
        tickCpu = (seconds(CLOCK_PROCESS_CPUTIME_ID) - p0 - (renderer.cpuSeconds() - a0)) / 30;
        tickCpuSamples = 1;

        // Whole rounds of the six orders while the budget lasts.
        for (int p = 0; !renderer.full(); ++p) {
            if (p % (6 * kKinds) == 0 &&
                std::chrono::steady_clock::now() - begun > std::chrono::duration<double>(budgetSeconds()))
                break;
            const Kind kind = kindOf(p);
            renderer.setPhase(transition(p));
            if (kind == kOpen && !instance.session->isOpen()) {
                instance.open(1.0); // at the editor's last size
            } else if (kind != kOpen && instance.session->isOpen()) {
                instance.session->close();
            }
            next = std::chrono::steady_clock::now();
            auto wait = [&] {
                next += tickPeriod;
                std::this_thread::sleep_until(next);
                if (kind == kOpen) instance.session->tick(1);
                if (kind == kSpinning) spin(tickCpu);
            };
            for (int i = 0; i < kSettleTicks; ++i) wait();

            const size_t from = renderer.rendered();
            const double process0 = seconds(CLOCK_PROCESS_CPUTIME_ID), audio0 = renderer.cpuSeconds();
            int phaseTicks = 0;
            renderer.setPhase(p);
            while (renderer.countOf(p, from) < kBlocksPerPhase && !renderer.full()) {
                wait();
                ++phaseTicks;
            }
            renderer.setPhase(transition(p + 1));
            if (renderer.full()) break;
            if (kind == kOpen) {
                ticks += phaseTicks;
                const double editor = seconds(CLOCK_PROCESS_CPUTIME_ID) - process0 - (renderer.cpuSeconds() - audio0);
                tickCpu += (editor / phaseTicks - tickCpu) / ++tickCpuSamples;
            }
            measured = p + 1;
        }
        renderer.stop();
        instance.session->close();
    }
    if (renderer.full()) {
        state.SkipWithError("the phases took longer than the blocks kept");
        return;
    }
    if (measured < 6 * kKinds) {
        state.SkipWithError("not one round of triplets measured");
        return;
    }

    // A block's CPU time, kept within what it can have been: not above its real time (a virtual
    // machine's thread clock jumps now and then) and not above twice the median block, so that
    // one stall of the host machine does not outweigh a whole phase. Capped blocks are counted.
    const std::vector<Block>& blocks = renderer.blocks();
    const size_t rendered = renderer.rendered();
    std::vector<double> all;
    for (size_t i = 0; i < rendered; ++i)
        if (blocks[i].phase >= 0) all.push_back(std::min(blocks[i].cpu, blocks[i].wall));
    std::nth_element(all.begin(), all.begin() + ptrdiff_t(all.size() / 2), all.end());
    const double cap = 2 * all[all.size() / 2];

    // A phase's figure is the mean of its first blocks; the longest calls go by the kind of the
    // phase, or to the window's opening.
    const int triplets = measured / (6 * kKinds) * 6; // whole rounds
    std::vector<double> sum(size_t(triplets) * kKinds), byKind[kKinds];
    std::vector<int> count(sum.size());
    double longestWall[kKinds] = {}, longestCpu[kKinds] = {}, longestOpening = 0, longestOpeningCpu = 0;
    int capped[kKinds] = {};
    for (size_t i = 0; i < rendered; ++i) {
        const int phase = blocks[i].phase;
        const double cpu = std::min(blocks[i].cpu, blocks[i].wall);
        if (phase >= 0) {
            const Kind kind = kindOf(phase);
            longestWall[kind] = std::max(longestWall[kind], blocks[i].wall);
            longestCpu[kind] = std::max(longestCpu[kind], cpu);
            if (size_t(phase) < sum.size() && count[size_t(phase)] < kBlocksPerPhase) {
                sum[size_t(phase)] += std::min(cpu, cap);
                count[size_t(phase)] += 1;
                capped[kind] += cpu > cap;
            }
        } else if (phase != kNoPhase && kindOf(phaseOfTransition(phase)) == kOpen) {
            longestOpening = std::max(longestOpening, blocks[i].wall);
            longestOpeningCpu = std::max(longestOpeningCpu, cpu);
        }
    }
    for (size_t p = 0; p < sum.size(); ++p) byKind[kindOf(int(p))].push_back(sum[p] / kBlocksPerPhase);
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / double(v.size());
    };
    setEstimate(state, "share", estimate(byKind[kOpen], byKind[kSpinning]));
    setEstimate(state, "share_idle", estimate(byKind[kOpen], byKind[kIdle]));
    setEstimate(state, "spin_vs_idle", estimate(byKind[kSpinning], byKind[kIdle]));
    state.counters["open_us"] = mean(byKind[kOpen]) * 1e6;
    state.counters["spinning_us"] = mean(byKind[kSpinning]) * 1e6;
    state.counters["idle_us"] = mean(byKind[kIdle]) * 1e6;
    const auto [low, high] = std::minmax_element(byKind[kIdle].begin(), byKind[kIdle].end());
    state.counters["idle_low_us"] = *low * 1e6;
    state.counters["idle_high_us"] = *high * 1e6;
    state.counters["longest_open_ms"] = longestWall[kOpen] * 1e3;
    state.counters["longest_open_cpu_ms"] = longestCpu[kOpen] * 1e3;
    state.counters["longest_closed_ms"] = std::max(longestWall[kIdle], longestWall[kSpinning]) * 1e3;
    state.counters["longest_closed_cpu_ms"] = std::max(longestCpu[kIdle], longestCpu[kSpinning]) * 1e3;
    state.counters["tick_cpu_ms"] = tickCpu * 1e3;
    state.counters["ticks"] = ticks;
    state.counters["triplets"] = triplets;
    state.counters["capped_open"] = capped[kOpen];
    state.counters["capped_closed"] = capped[kSpinning] + capped[kIdle];
    state.counters["realtime"] = renderer.realtime();
    state.counters["longest_opening_ms"] = longestOpening * 1e3;
    state.counters["longest_opening_cpu_ms"] = longestOpeningCpu * 1e3;
}

void printAudioThread(const corvane_bench::RatioReporter& reporter, const std::string& name) {
    double real = 0, cpu = 0;
    const benchmark::UserCounters* c = reporter.medians(name, real, cpu);
    if (c == nullptr) return;
    auto at = [&](const char* counter) { return c->at(counter).value; };
    const bool under = at("share_hi") < kTargetPercent;
    std::printf("  %-22s render CPU a block %.2f us open, %.2f closed beside a spinner, %.2f closed and idle "
                "(idle phases alone %.2f..%.2f); %g triplets of %d-block phases, audio thread %s\n",
                name.c_str(), at("open_us"), at("spinning_us"), at("idle_us"), at("idle_low_us"), at("idle_high_us"),
                at("triplets"), kBlocksPerPhase,
                at("realtime") != 0 ? "at real-time priority" : "at normal priority (real-time refused)");
    std::printf("  %-22s open against closed beside a spinner: %+.2f %% (95 %% interval %+.2f..%+.2f): upper bound "
                "%s the %g %% target\n",
                "", at("share_pct"), at("share_lo"), at("share_hi"), under ? "under" : "NOT under", kTargetPercent);
    std::printf("  %-22s open against closed and idle: %+.2f %% (%+.2f..%+.2f); spinner against idle: %+.2f %% "
                "(%+.2f..%+.2f)\n",
                "", at("share_idle_pct"), at("share_idle_lo"), at("share_idle_hi"), at("spin_vs_idle_pct"),
                at("spin_vs_idle_lo"), at("spin_vs_idle_hi"));
    std::printf("  %-22s longest render call while the editor draws %.3f ms (%.3f ms CPU), while the window opens "
                "%.3f ms (%.3f), closed %.3f ms (%.3f); editor %.3f ms CPU a tick, %g ticks; blocks capped %g open, "
                "%g closed\n",
                "", at("longest_open_ms"), at("longest_open_cpu_ms"), at("longest_opening_ms"),
                at("longest_opening_cpu_ms"), at("longest_closed_ms"), at("longest_closed_cpu_ms"), at("tick_cpu_ms"),
                at("ticks"), at("capped_open"), at("capped_closed"));
}

} // namespace editorbench
