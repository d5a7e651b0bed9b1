// CPU time of the whole chain on speech, per second of audio, against Rubber Band's real-time
// pitch shifter, R3 ("finer") and R2 ("faster"), on the same input in the same run.
//
// The input is a spoken paragraph (espeak-ng, as the quality benchmark makes its speech) in the
// quality benchmark's stereo image, at 44.1 and 48 kHz. Our cases: the default preset with each
// engine and the heavy setting (formant, codec, sample-and-hold, tube, delay with diffusion),
// all at +5 semitones; the peers transpose by the same interval. Everything is fed in slices of
// 128 frames (the chain's own slice), each timed on the thread's CPU clock: the counters give
// the worst and the mean slice against the slice's real-time budget, the first frame after the
// reset apart.
//
// After the table the program prints, per rate, each case's CPU per second of audio and its
// ratios to R3 and R2 (below 1: ours is cheaper), and the worst slice against the mean: as
// measured (the median over the repetitions), and from each slice's least time over the
// repetitions, which a loaded machine inflates far less.
//
// `bench_voice --instructions` instead runs each case once under callgrind (valgrind), counting
// the instructions of the render alone on a shorter piece of the paragraph: a measure that the
// load of a shared machine does not move.

#include <rubberband/RubberBandStretcher.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/plugin/chain_setup.h"
#include "bench/ratio.h"
#include "plugin/corvaneclient.h"
#include "plugin/parameters.h"
#include "tests/pghit/voice_signals.h"

extern char** environ;

namespace {

using pghit::testutil::Stereo;

constexpr int kSlice = 128;
constexpr float kSemitones = 5.0f;
constexpr int kRates[] = {44100, 48000};
constexpr double kInstructionSeconds = 3.0; // callgrind runs some 50 times slower

// About thirteen seconds of speech.
const char* const kParagraph =
    "Shift the voice a little higher, then bring it back down again; every word should keep its place. "
    "When the evening falls, the harbour lights flicker on, one by one, across the quiet water.";

const Stereo& speechAt(int rate) {
    static std::map<int, Stereo> made;
    auto it = made.find(rate);
    if (it == made.end())
        it = made.emplace(rate, pghit::testutil::stereoImage(pghit::testutil::speech(kParagraph, rate), rate)).first;
    return it->second;
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The first slices after a reset include the first analysis frame, which meets digital silence
// at the start of the input (the speech begins with 0.1 s of it) and no previous frame: every
// bin goes through the decisions, none with a measured frequency. Their worst is kept apart.
constexpr long kSettlingSlices = 24; // more than a window (2304 samples at 48 kHz) and a hop

// CPU time of every slice of one run. Every repetition of a case renders the same input from a
// fresh reset, so slice k does the same work in each: its least time over the repetitions is its
// cost without what other processes on the core added (a preemption refills the caches, which
// the thread's CPU clock counts). The worst of those least times is the frame that costs most.
struct SliceTimes {
    std::vector<double> seconds;
    explicit SliceTimes(size_t slices) { seconds.reserve(slices); }
    void add(double s) { seconds.push_back(s); }
    double worst(size_t from, size_t to) const {
        double w = 0.0;
        for (size_t k = from; k < std::min(to, seconds.size()); ++k) w = std::max(w, seconds[k]);
        return w;
    }
    double mean() const {
        double total = 0.0;
        for (double s : seconds) total += s;
        return seconds.empty() ? 0.0 : total / double(seconds.size());
    }
};

// Per case (benchmark name without the repetition), each slice's least time so far.
std::map<std::string, SliceTimes>& leastSliceTimes() {
    static std::map<std::string, SliceTimes> least;
    return least;
}

void keepLeast(const std::string& name, const SliceTimes& run) {
    auto [it, fresh] = leastSliceTimes().try_emplace(name, run.seconds.size());
    std::vector<double>& kept = it->second.seconds;
    if (fresh || kept.size() != run.seconds.size()) {
        kept = run.seconds;
        return;
    }
    for (size_t k = 0; k < kept.size(); ++k) kept[k] = std::min(kept[k], run.seconds[k]);
}

enum class Setting { defaultI2, defaultI1, heavy };
enum class Peer { r3, r2 };

const char* nameOf(Setting s) {
    return s == Setting::defaultI2 ? "default_I2" : s == Setting::defaultI1 ? "default_I1" : "heavy_I2";
}
const char* nameOf(Peer p) { return p == Peer::r3 ? "rubberband_r3" : "rubberband_r2"; }

// One source of slices: our client or a peer stretcher, set up and warmed by one slice (the
// set-up work of both sides stays outside the timing).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void slice(const float* const* in, float* const* out) = 0;
};

class Ours : public Renderer {
public:
    Ours(Setting setting, int rate) : client_(plugin::createCorvaneClient()) {
        if (setting == Setting::heavy)
            corvane_bench::heavySetting(*client_, kSemitones);
        else
            corvane_bench::setTyped(*client_, plugin::param::pitch, kSemitones);
        if (setting == Setting::defaultI1) client_->param(plugin::param::engine)->setFromHost(0.0);
        client_->resetFromHost(rate, kSlice, 2, 2);
        warm();
    }
    ~Ours() override { mivra::destroyClient(client_); }
    void slice(const float* const* in, float* const* out) override {
        // The host call advances the pointers it is given.
        float* inputs[2] = {const_cast<float*>(in[0]), const_cast<float*>(in[1])};
        float* outputs[2] = {out[0], out[1]};
        client_->processAudioFromHost(inputs, 2, outputs, 2, kSlice, {}, false);
    }

private:
    void warm() {
        std::vector<float> zero(kSlice, 0.0f), out(kSlice);
        const float* in[2] = {zero.data(), zero.data()};
        float* o[2] = {out.data(), out.data()};
        slice(in, o);
    }
    mivra::Client* client_;
};

class RubberBandPeer : public Renderer {
public:
    RubberBandPeer(Peer peer, int rate)
        : stretcher_(size_t(rate), 2,
                     RubberBand::RubberBandStretcher::OptionProcessRealTime |
                         RubberBand::RubberBandStretcher::OptionThreadingNever |
                         (peer == Peer::r3 ? RubberBand::RubberBandStretcher::OptionEngineFiner
                                           : RubberBand::RubberBandStretcher::OptionEngineFaster),
                     1.0, std::exp2(kSemitones / 12.0)),
          left_(kRetrieve), right_(kRetrieve) {
        stretcher_.setMaxProcessSize(kSlice);
        std::vector<float> zero(kSlice, 0.0f);
        const float* in[2] = {zero.data(), zero.data()};
        float* out[2] = {zero.data(), zero.data()};
        slice(in, out);
    }
    void slice(const float* const* in, float* const*) override {
        stretcher_.process(in, kSlice, false);
        int available = stretcher_.available();
        float* out[2] = {left_.data(), right_.data()};
        if (available > 0) stretcher_.retrieve(out, size_t(std::min(available, kRetrieve)));
    }

private:
    static constexpr int kRetrieve = 4096;
    RubberBand::RubberBandStretcher stretcher_;
    std::vector<float> left_, right_;
};

// The timed work: `frames` frames of `x` (from its start) in slices. Not inlined, so that
// callgrind can count it alone.
__attribute__((noinline)) void renderVoice(Renderer& renderer, const Stereo& x, size_t frames, SliceTimes* times) {
    std::vector<float> outLeft(kSlice), outRight(kSlice);
    float* out[2] = {outLeft.data(), outRight.data()};
    for (size_t pos = 0; pos + kSlice <= frames; pos += kSlice) {
        const float* in[2] = {x[0].data() + pos, x[1].data() + pos};
        const double start = times ? threadSeconds() : 0.0;
        renderer.slice(in, out);
        if (times) times->add(threadSeconds() - start);
    }
    benchmark::DoNotOptimize(outLeft.data());
}

// As Google Benchmark names a run of one iteration.
std::string runName(const char* family, const char* name, int rate) {
    return std::string(family) + "/" + name + "/" + std::to_string(rate) + "/iterations:1";
}

void timeRenderer(benchmark::State& state, Renderer& renderer, int rate, const std::string& key) {
    const Stereo& x = speechAt(rate);
    SliceTimes times(x[0].size() / kSlice + 1);
    for (auto _ : state) renderVoice(renderer, x, x[0].size(), &times);
    const double seconds = double(x[0].size()) / rate;
    const size_t all = times.seconds.size();
    state.counters["audio_s"] = seconds;
    state.counters["worst_slice_us"] = 1e6 * times.worst(kSettlingSlices, all);
    state.counters["settling_slice_us"] = 1e6 * times.worst(0, kSettlingSlices);
    state.counters["mean_slice_us"] = 1e6 * times.mean();
    state.counters["slice_budget_us"] = 1e6 * kSlice / rate;
    keepLeast(key, times);
}

void ours(benchmark::State& state, Setting setting) {
    const int rate = int(state.range(0));
    speechAt(rate); // made before the client, outside the timing
    Ours renderer(setting, rate);
    timeRenderer(state, renderer, rate, runName("voice", nameOf(setting), rate));
}

void peer(benchmark::State& state, Peer which) {
    const int rate = int(state.range(0));
    speechAt(rate);
    RubberBandPeer renderer(which, rate);
    timeRenderer(state, renderer, rate, runName("voice", nameOf(which), rate));
}

void registerAll() {
    for (Setting s : {Setting::defaultI2, Setting::defaultI1, Setting::heavy})
        benchmark::RegisterBenchmark(("voice/" + std::string(nameOf(s))).c_str(), ours, s)
            ->Arg(44100)->Arg(48000)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (Peer p : {Peer::r3, Peer::r2})
        benchmark::RegisterBenchmark(("voice/" + std::string(nameOf(p))).c_str(), peer, p)
            ->Arg(44100)->Arg(48000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

void printTable(const corvane_bench::RatioReporter& reporter) {
    std::printf("\nCPU per second of speech (medians), ours / Rubber Band; slices of %d frames:\n", kSlice);
    for (int rate : kRates) {
        double r3 = 0.0, r2 = 0.0;
        const auto* r3Counters = reporter.medianCpu(runName("voice", nameOf(Peer::r3), rate), r3);
        const auto* r2Counters = reporter.medianCpu(runName("voice", nameOf(Peer::r2), rate), r2);
        if (!r3Counters || !r2Counters) continue;
        const double audio = r3Counters->at("audio_s");
        std::printf("  %d Hz: R3 %.1f ms/s, R2 %.1f ms/s\n", rate, 1e3 * r3 / audio, 1e3 * r2 / audio);
        for (Setting s : {Setting::defaultI2, Setting::defaultI1, Setting::heavy}) {
            double seconds = 0.0;
            const auto* counters = reporter.medianCpu(runName("voice", nameOf(s), rate), seconds);
            if (!counters) continue;
            const double worst = counters->at("worst_slice_us"), mean = counters->at("mean_slice_us");
            std::printf("    %-11s %6.1f ms/s   x R3 %.2f   x R2 %.2f   worst slice %5.0f us = %.1f x mean, "
                        "%.2f x budget (first frame %.0f us)\n",
                        nameOf(s), 1e3 * seconds / audio, seconds / r3, seconds / r2, worst, worst / mean,
                        worst / counters->at("slice_budget_us"), double(counters->at("settling_slice_us")));
            auto least = leastSliceTimes().find(runName("voice", nameOf(s), rate));
            if (least == leastSliceTimes().end()) continue;
            const SliceTimes& t = least->second;
            const double leastWorst = 1e6 * t.worst(kSettlingSlices, t.seconds.size()), leastMean = 1e6 * t.mean();
            std::printf("    %-11s each slice's least time over the runs: worst %5.0f us = %.1f x mean %.0f us, "
                        "%.2f x budget\n",
                        "", leastWorst, leastWorst / leastMean, leastMean,
                        leastWorst / counters->at("slice_budget_us"));
        }
    }
}

// --instructions: each case once under callgrind, counting renderVoice alone.

struct Case {
    std::string name;
    int rate;
};

std::vector<Case> instructionCases() {
    std::vector<Case> cases;
    for (int rate : kRates) {
        for (Setting s : {Setting::defaultI2, Setting::defaultI1, Setting::heavy}) cases.push_back({nameOf(s), rate});
        for (Peer p : {Peer::r3, Peer::r2}) cases.push_back({nameOf(p), rate});
    }
    return cases;
}

// In the child that callgrind runs: render one case.
int renderOnce(const std::string& name, int rate) {
    const Stereo& x = speechAt(rate);
    const size_t frames = std::min(x[0].size(), size_t(kInstructionSeconds * rate));
    std::unique_ptr<Renderer> renderer;
    for (Setting s : {Setting::defaultI2, Setting::defaultI1, Setting::heavy})
        if (name == nameOf(s)) renderer = std::make_unique<Ours>(s, rate);
    for (Peer p : {Peer::r3, Peer::r2})
        if (name == nameOf(p)) renderer = std::make_unique<RubberBandPeer>(p, rate);
    if (!renderer) return 2;
    renderVoice(*renderer, x, frames, nullptr);
    return 0;
}

// Instructions per second of audio of one case, or a negative number if callgrind failed.
double countInstructions(const Case& c) {
    char folder[] = "/tmp/corvane-voice-XXXXXX";
    if (mkdtemp(folder) == nullptr) return -1.0;
    const std::string out = std::string(folder) + "/callgrind.out";
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                     "--toggle-collect=*renderVoice*", "/proc/self/exe", "--render", c.name,
                                     std::to_string(c.rate)};
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) args[4].assign(self, size_t(length));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // callgrind's chatter
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawnp(&pid, "valgrind", &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    double instructions = -1.0;
    if (ran) {
        std::ifstream file(out);
        for (std::string line; std::getline(file, line);)
            if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
                instructions = std::stod(line.substr(line.find(':') + 1));
    }
    std::remove(out.c_str());
    rmdir(folder);
    return instructions < 0 ? instructions : instructions / kInstructionSeconds;
}

int printInstructions() {
    std::map<std::string, double> counts;
    for (const Case& c : instructionCases()) {
        const double n = countInstructions(c);
        if (n < 0) {
            std::fprintf(stderr, "bench_voice: callgrind failed on %s at %d Hz (is valgrind installed?)\n",
                         c.name.c_str(), c.rate);
            return 1;
        }
        counts[c.name + "/" + std::to_string(c.rate)] = n;
    }
    std::printf("Instructions per second of speech (callgrind, render alone), ours / Rubber Band:\n");
    for (int rate : kRates) {
        const std::string at = "/" + std::to_string(rate);
        const double r3 = counts[std::string(nameOf(Peer::r3)) + at], r2 = counts[std::string(nameOf(Peer::r2)) + at];
        std::printf("  %d Hz: R3 %.0f M/s, R2 %.0f M/s\n", rate, r3 * 1e-6, r2 * 1e-6);
        for (Setting s : {Setting::defaultI2, Setting::defaultI1, Setting::heavy}) {
            const double n = counts[std::string(nameOf(s)) + at];
            std::printf("    %-11s %6.0f M/s   x R3 %.2f   x R2 %.2f\n", nameOf(s), n * 1e-6, n / r3, n / r2);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--render") == 0) return renderOnce(argv[2], std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "--instructions") == 0) return printInstructions();
    registerAll();
    return corvane_bench::run(argc, argv, nullptr, nullptr, printTable);
}
