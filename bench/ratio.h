#pragma once
// A benchmark main that also prints how our code compares with its peer library.
//
// Register pairs named "family/ours/args..." and "family/peer/args..." where `ours` is the
// first implementation given to CORVANE_BENCH_MAIN: after the console table, each family and
// argument set gets one line with both medians and their ratio (ours / peer; below 1 is faster).
// Runs repeat 5 times unless the command line asks otherwise.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvane_bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
            if (single || run.aggregate_name == "median")
                medians_[run.run_name.str()] = Median{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(),
                                                      benchmark::GetTimeUnitString(run.time_unit), run.counters};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(const char* ours, const char* peer) const {
        std::printf("\nmedian real time per iteration, %s / %s:\n", ours, peer);
        for (const auto& [runName, median] : medians_) {
            std::string name = runName + "/"; // so that a family without arguments matches too
            std::string key = "/" + std::string(ours) + "/";
            size_t at = name.find(key);
            if (at == std::string::npos) continue;
            std::string peerName = name.substr(0, at) + "/" + peer + "/" + name.substr(at + key.size());
            peerName.pop_back();
            auto other = medians_.find(peerName);
            if (other == medians_.end()) continue;
            std::string label = name.substr(0, at) + "/" + name.substr(at + key.size());
            label.pop_back();
            // Each side in its own unit, as the benchmarks may be registered with different ones.
            double ratio = median.time * median.seconds() / (other->second.time * other->second.seconds());
            std::printf("  %-36s %10.1f %-2s  %10.1f %-2s  ratio %.2f\n", label.c_str(), median.time, median.unit,
                        other->second.time, other->second.unit, ratio);
        }
    }

    // The median CPU time of a run in seconds and its counters (medians too); null when the run
    // is not known. For benchmarks whose peers are shared by several of our cases.
    const benchmark::UserCounters* medianCpu(const std::string& runName, double& seconds) const {
        auto it = medians_.find(runName);
        if (it == medians_.end()) return nullptr;
        seconds = it->second.cpuTime * it->second.seconds();
        return &it->second.counters;
    }

    // The median real and CPU times in seconds and the counters of the run named `name`, or of
    // the first whose name continues it after a '/' (the suffixes the library adds, such as
    // "/real_time"); null when there is none.
    const benchmark::UserCounters* medians(const std::string& name, double& real, double& cpu) const {
        auto it = medians_.lower_bound(name);
        if (it == medians_.end() || (it->first != name && it->first.rfind(name + "/", 0) != 0)) return nullptr;
        real = it->second.time * it->second.seconds();
        cpu = it->second.cpuTime * it->second.seconds();
        return &it->second.counters;
    }

private:
    struct Median {
        double time;
        double cpuTime;
        const char* unit;
        benchmark::UserCounters counters;
        double seconds() const {
            if (std::strcmp(unit, "s") == 0) return 1;
            if (std::strcmp(unit, "ms") == 0) return 1e-3;
            if (std::strcmp(unit, "us") == 0) return 1e-6;
            return 1e-9;
        }
    };
    std::map<std::string, Median> medians_;
};

// Runs the benchmarks and prints the ratios of `ours` to `peer` (when both are given), then
// whatever `report` prints from the medians.
inline int run(int argc, char** argv, const char* ours, const char* peer,
               const std::function<void(const RatioReporter&)>& report = {}) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(aggregatesOnly);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (ours && peer) reporter.printRatios(ours, peer);
    if (report) report(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace corvane_bench

#define CORVANE_BENCH_MAIN(ours, peer) \
    int main(int argc, char** argv) { return corvane_bench::run(argc, argv, ours, peer); }
