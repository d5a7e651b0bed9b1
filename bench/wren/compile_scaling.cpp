// How the compiler's time grows with a program's size past the limits a script may reach: each
// shape compiled at 7,000 and at 70,000 repetitions, the larger against the smaller (a ratio
// near 10 is linear). The programs fail to compile; the time to say so is what counts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio.h"
#include "wren/include/wren.h"

namespace {

struct Shape {
  const char* name;
  const char* head;
  const char* line;  // '#' stands for the line's number
  const char* tail;
};

const Shape kShapes[] = {
    {"static_fields", "class A {\n  static f() {\n", "    __s# = 0\n", "  }\n}\n"},
    {"static_fields_in_methods", "class A {\n", "  static m#() { __s# }\n", "}\n"},
    {"instance_fields", "class A {\n  f() {\n", "    _f# = 0\n", "  }\n}\n"},
    {"module_variables", "", "var v# = 0\n", ""},
    {"locals", "Fn.new {\n", "  var a# = 0\n", "}\n"},
    {"constants", "Fn.new {\n", "  #\n", "}\n"},
};

std::string program(const Shape& shape, int count) {
  std::string out = shape.head;
  for (int i = 0; i < count; i++) {
    for (const char* c = shape.line; *c != '\0'; c++) {
      if (*c == '#') {
        out += std::to_string(i);
      } else {
        out += *c;
      }
    }
  }
  return out + shape.tail;
}

void compile(benchmark::State& state, const Shape& shape, int count) {
  std::string source = program(shape, count);
  WrenConfiguration config;
  wrenInitConfiguration(&config);
  config.errorFn = [](WrenVM*, WrenErrorType, const char*, int, const char*) {};
  for (auto _ : state) {
    state.PauseTiming();
    WrenVM* vm = wrenNewVM(&config);
    state.ResumeTiming();
    benchmark::DoNotOptimize(wrenInterpret(vm, "main", source.c_str()));
    state.PauseTiming();
    wrenFreeVM(vm);
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Shape& shape : kShapes) {
    for (int count : {70000, 7000}) {
      std::string label = std::string("wren_compile/") + shape.name + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(label.c_str(), [&shape, count](benchmark::State& s) { compile(s, shape, count); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  return corvane_bench::run(argc, argv, "70000", "7000");
}
