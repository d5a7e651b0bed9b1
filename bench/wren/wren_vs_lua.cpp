// Our Wren VM against Lua 5.4 on the standard interpreter workloads of the shared benchmark
// folder. Each workload measures itself (CPU seconds between its start and its
// "elapsed:" line), so neither interpreter's start-up counts. Our VM runs in-process; Lua runs
// as the lua5.4 program on the twin script. After the Google Benchmark runs, a table gives
// the median time of each side, their ratio (ours / Lua) and the geometric mean of the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "wren/include/wren.h"

namespace {

const char* const kWorkloads[] = {"binary_trees", "delta_blue", "fib", "for", "map_numeric",
                                  "map_string", "method_call", "string_equals"};

std::map<std::string, std::vector<double>> gTimes;  // "wren/fib", "lua/fib" -> seconds

std::string path(const std::string& name, const char* extension) {
  return std::string(CORVANE_WREN_BENCHMARKS) + "/" + name + extension;
}

bool exists(const std::string& file) { return std::ifstream(file).good(); }

// The number after "elapsed:" in a workload's output, or -1.
double elapsedIn(const std::string& output) {
  size_t at = output.rfind("elapsed:");
  if (at == std::string::npos) return -1;
  return std::atof(output.c_str() + at + 8);
}

double runWren(const std::string& name) {
  std::ifstream in(path(name, ".wren"));
  std::stringstream source;
  source << in.rdbuf();
  std::string output;
  WrenConfiguration config;
  wrenInitConfiguration(&config);
  config.writeFn = [](WrenVM* vm, const char* text) { *static_cast<std::string*>(wrenGetUserData(vm)) += text; };
  config.errorFn = [](WrenVM*, WrenErrorType, const char* module, int line, const char* message) {
    std::fprintf(stderr, "wren: [%s line %d] %s\n", module != nullptr ? module : "", line, message);
  };
  config.userData = &output;
  WrenVM* vm = wrenNewVM(&config);
  WrenInterpretResult result = wrenInterpret(vm, name.c_str(), source.str().c_str());
  wrenFreeVM(vm);
  return result == WREN_RESULT_SUCCESS ? elapsedIn(output) : -1;
}

double runLua(const std::string& name) {
  std::string command = "lua5.4 '" + path(name, ".lua") + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  if (pclose(pipe) != 0) return -1;
  return elapsedIn(output);
}

void measure(benchmark::State& state, const std::string& key, double (*run)(const std::string&),
             const std::string& name) {
  for (auto _ : state) {
    double seconds = run(name);
    if (seconds < 0) {
      state.SkipWithError("the workload failed");
      return;
    }
    state.SetIterationTime(seconds);
    gTimes[key].push_back(seconds);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printSummary() {
  std::printf("\n%-14s %12s %12s %8s\n", "workload", "wren (s)", "lua 5.4 (s)", "ratio");
  double logSum = 0;
  int ratios = 0;
  for (const char* name : kWorkloads) {
    auto w = gTimes.find(std::string("wren/") + name);
    if (w == gTimes.end() || w->second.empty()) continue;
    double ours = median(w->second);
    auto l = gTimes.find(std::string("lua/") + name);
    if (l == gTimes.end() || l->second.empty()) {
      std::printf("%-14s %12.4f %12s %8s\n", name, ours, "-", "-");
      continue;
    }
    double theirs = median(l->second);
    double ratio = ours / theirs;
    logSum += std::log(ratio);
    ratios++;
    std::printf("%-14s %12.4f %12.4f %8.2f\n", name, ours, theirs, ratio);
  }
  if (ratios > 0) std::printf("geometric mean of the ratios (wren / lua): %.2f\n", std::exp(logSum / ratios));
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kWorkloads) {
    std::string n = name;
    benchmark::RegisterBenchmark(("wren/" + n).c_str(), [n](benchmark::State& s) { measure(s, "wren/" + n, runWren, n); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    if (exists(path(n, ".lua"))) {
      benchmark::RegisterBenchmark(("lua/" + n).c_str(), [n](benchmark::State& s) { measure(s, "lua/" + n, runLua, n); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
