// RFFT against FFTW's single-precision real transforms (r2c and c2r, planned with FFTW_MEASURE)
// at the sizes the pitch shifter uses, forward and inverse, in one run. After the usual table it
// prints, for every size, RFFT's median time divided by FFTW's (below 1 means RFFT is faster).
// RFFT uses its AVX passes where the processor has AVX, as FFTW uses its own wider code; the
// last two columns hold RFFT to its four-float passes, as on a machine without AVX.
//
// The c2r plan also gets FFTW_PRESERVE_INPUT: reverseTransform leaves its input intact, so this is
// the same contract (and measured no slower than letting FFTW destroy a copy of the input).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mivra/core/vec.h"
#include "mivra/fft/fft.h"

namespace {

constexpr int kSizes[] = {8192, 16384, 32768, 65536};

std::vector<float> testSignal(int n) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[size_t(i)] = float(std::sin(0.01 * i) + 0.25 * std::cos(1.7 * i) + 0.001 * (i % 97));
    return x;
}

// FFTW's buffers and plans of one size.
struct Fftw {
    explicit Fftw(int n) : n(n) {
        real = fftwf_alloc_real(size_t(n));
        spectrum = fftwf_alloc_complex(size_t(n) / 2 + 1);
        back = fftwf_alloc_real(size_t(n));
        forward = fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, spectrum, back, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
        std::vector<float> x = testSignal(n); // planning with FFTW_MEASURE overwrites the arrays
        for (int i = 0; i < n; ++i) real[i] = x[size_t(i)];
        fftwf_execute(forward);
    }
    ~Fftw() {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(real);
        fftwf_free(spectrum);
        fftwf_free(back);
    }
    int n;
    float* real;
    fftwf_complex* spectrum;
    float* back;
    fftwf_plan forward, inverse;
};

struct Rfft {
    explicit Rfft(int n) : signal(testSignal(n)), spectrum(size_t(n) / 2 + 1), back(size_t(n)) {
        fft.initialize(n);
        fft.forwardTransform(signal.data(), spectrum.data());
    }
    mivra::RFFT fft;
    std::vector<float> signal;
    std::vector<mivra::Complex> spectrum;
    std::vector<float> back;
};

// The plan on its own, held to the four-float passes: what machines without AVX get.
struct RfftSse : Rfft {
    explicit RfftSse(int n) : Rfft(n) {
        plan.initialize(size_t(n));
        plan.wideVectors = false;
        scratch = static_cast<float*>(mivra::alignedReallocImpl(nullptr, size_t(n) * sizeof(float), 4096));
    }
    ~RfftSse() { mivra::alignedFree(scratch, 4096); }
    mivra::Rfft plan;
    float* scratch;
};

void BM_RFFT_forward(benchmark::State& state) {
    Rfft r(int(state.range(0)));
    for (auto _ : state) {
        r.fft.forwardTransform(r.signal.data(), r.spectrum.data());
        benchmark::DoNotOptimize(r.spectrum.data());
        benchmark::ClobberMemory();
    }
}

void BM_FFTW_forward(benchmark::State& state) {
    Fftw f(int(state.range(0)));
    for (auto _ : state) {
        fftwf_execute(f.forward);
        benchmark::DoNotOptimize(f.spectrum);
        benchmark::ClobberMemory();
    }
}

void BM_RFFT_inverse(benchmark::State& state) {
    Rfft r(int(state.range(0)));
    for (auto _ : state) {
        r.fft.reverseTransform(r.spectrum.data(), r.back.data());
        benchmark::DoNotOptimize(r.back.data());
        benchmark::ClobberMemory();
    }
}

void BM_RFFT_SSE_forward(benchmark::State& state) {
    RfftSse r(int(state.range(0)));
    for (auto _ : state) {
        r.plan.forward(r.signal.data(), r.scratch, r.spectrum.data());
        benchmark::DoNotOptimize(r.spectrum.data());
        benchmark::ClobberMemory();
    }
}

void BM_RFFT_SSE_inverse(benchmark::State& state) {
    RfftSse r(int(state.range(0)));
    for (auto _ : state) {
        r.plan.inverse(r.spectrum.data(), r.scratch, r.back.data());
        benchmark::DoNotOptimize(r.back.data());
        benchmark::ClobberMemory();
    }
}

void BM_FFTW_inverse(benchmark::State& state) {
    Fftw f(int(state.range(0)));
    for (auto _ : state) {
        fftwf_execute(f.inverse);
        benchmark::DoNotOptimize(f.back);
        benchmark::ClobberMemory();
    }
}

// Keeps the median (or, without repetitions, the only) time of every run, by benchmark name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\nRFFT time / FFTW time (medians; target at most 1.5)\n%8s %10s %10s %14s %14s\n", "N", "forward",
                    "inverse", "SSE forward", "SSE inverse");
        for (int n : kSizes) {
            std::printf("%8d %10s %10s %14s %14s\n", n, ratio("RFFT", "forward", n).c_str(), ratio("RFFT", "inverse", n).c_str(),
                        ratio("RFFT_SSE", "forward", n).c_str(), ratio("RFFT_SSE", "inverse", n).c_str());
        }
    }

private:
    std::string ratio(const char* variant, const char* direction, int n) const {
        auto ours = times_.find(std::string("BM_") + variant + "_" + direction + "/" + std::to_string(n));
        auto peer = times_.find(std::string("BM_FFTW_") + direction + "/" + std::to_string(n));
        if (ours == times_.end() || peer == times_.end()) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", ours->second / peer->second);
        return text;
    }

    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Each size measures both libraries back to back, so that load on the machine hits both alike.
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("BM_RFFT_forward", BM_RFFT_forward)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FFTW_forward", BM_FFTW_forward)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RFFT_inverse", BM_RFFT_inverse)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FFTW_inverse", BM_FFTW_inverse)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RFFT_SSE_forward", BM_RFFT_SSE_forward)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RFFT_SSE_inverse", BM_RFFT_SSE_inverse)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
    // Unless told otherwise: fifteen runs of each, shuffled among the others, so that a machine
    // busy with other work slows both libraries alike and the medians stay comparable.
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* arg : args) repetitionsGiven |= std::string(arg).rfind("--benchmark_repetitions", 0) == 0;
    char repetitions[] = "--benchmark_repetitions=15";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
