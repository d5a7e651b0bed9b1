// Our Wren VM against Lua 5.4 on the standard interpreter workloads of the shared benchmark
// folder.
//
// Every workload runs as a separate process: `wren_test` (the conformance runner, whose VM
// starts with a 100 MB heap) and `lua5.4` on the Lua twin.
// Each measures itself (seconds between its start and its "elapsed:" line), so start-up does
// not count; the peak resident size of each process is read from the kernel. After the
// Google Benchmark runs come the ratios of the medians (bench/ratio.h), their geometric mean
// and the peak memory of binary_trees.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio.h"

namespace {

const char* const kWorkloads[] = {"binary_trees", "delta_blue", "fib", "for", "map_numeric",
                                  "map_string", "method_call", "string_equals"};

struct Side {
  const char* label;
  std::string program;   // empty: not available
  const char* extension;
};

std::vector<Side> sides() { return {{"ours", CORVANE_WREN_TEST, ".wren"}, {"lua", "lua5.4", ".lua"}}; }

struct Sample {
  double seconds;
  long peakKb;
};

std::map<std::string, std::vector<Sample>> gSamples;  // "ours/fib" -> samples

std::string workloadPath(const std::string& name, const char* extension) {
  return std::string(CORVANE_WREN_BENCHMARKS) + "/" + name + extension;
}

bool exists(const std::string& file) { return std::ifstream(file).good(); }

// Runs program on file; the seconds its "elapsed:" line reports, or -1.
Sample runOnce(const std::string& program, const std::string& file) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {-1, 0};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execlp(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  size_t at = output.rfind("elapsed:");
  if (at == std::string::npos) return {-1, 0};
  return {std::atof(output.c_str() + at + 8), usage.ru_maxrss};
}

void measure(benchmark::State& state, const Side& side, const std::string& name) {
  for (auto _ : state) {
    Sample s = runOnce(side.program, workloadPath(name, side.extension));
    if (s.seconds < 0) {
      state.SkipWithError("the workload failed");
      return;
    }
    state.SetIterationTime(s.seconds);
    gSamples[std::string(side.label) + "/" + name].push_back(s);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool medianOf(const std::string& key, double* seconds, long* peakKb) {
  auto it = gSamples.find(key);
  if (it == gSamples.end() || it->second.empty()) return false;
  std::vector<double> t;
  long peak = 0;
  for (const Sample& s : it->second) {
    t.push_back(s.seconds);
    peak = std::max(peak, s.peakKb);
  }
  *seconds = median(t);
  *peakKb = peak;
  return true;
}

// After the ratio lines: their geometric mean and the peak memory of binary_trees.
void printSummary() {
  double logRatio = 0;
  int twins = 0;
  for (const char* name : kWorkloads) {
    double ours, lua;
    long oursKb, luaKb;
    if (!medianOf(std::string("ours/") + name, &ours, &oursKb)) continue;
    if (!medianOf(std::string("lua/") + name, &lua, &luaKb)) continue;
    logRatio += std::log(ours / lua);
    twins++;
  }
  if (twins > 0) std::printf("geometric mean ours / lua over %d workloads: %.2f\n", twins, std::exp(logRatio / twins));
  for (const Side& s : sides()) {
    double seconds;
    long kb;
    if (medianOf(std::string(s.label) + "/binary_trees", &seconds, &kb)) {
      std::printf("binary_trees peak resident size, %s: %.1f MiB\n", s.label, kb / 1024.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* workload : kWorkloads) {
    std::string name = workload;
    for (const Side& side : sides()) {
      if (!exists(workloadPath(name, side.extension))) continue;
      std::string label = std::string("wren/") + side.label + "/" + name;
      benchmark::RegisterBenchmark(label.c_str(), [side, name](benchmark::State& s) { measure(s, side, name); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
  return corvane_bench::run(argc, argv, "ours", "lua", [](const corvane_bench::RatioReporter&) { printSummary(); });
}
