// The console renderer at the editor's default size (576 x 414) and at 3.5 times it (2016 x 1449),
// with no shiny cell and with every cell shiny (the worst glow), in the editor's options.
//
//   idle/incremental   a frame in which the program rewrites the same cells: getUpdateRect only
//   cell/incremental   one cell changed: getUpdateRect and the render of its rectangle
//   */whole            the first render of a new console at that size (every buffer, all cells)
// The ratios say what the incremental renderer saves over drawing the whole screen each frame;
// after them each median CPU time is set beside its target (idle 20 us, one cell 0.5 ms, whole
// screen 8 ms at 576 x 414; whole screen 40 ms at 2016 x 1449).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "consolix/console.h"
#include "consolix/markup.h"
#include "consolix/palette.h"
#include "tests/consolix/testutil.h"

namespace {

using consolix::CSX_Console;

constexpr int kSizes[2][2] = {{576, 414}, {2016, 1449}};

// A screen like the console program's: palette 6, a frame, a menu and a hint line.
void drawScreen(CSX_Console& c, bool shiny) {
    c.clearCells();
    c.state() = consolix::CSX_State{};
    for (int i = 0; i < 16; ++i) c.setPaletteColor(i, consolix::predefinedColor(6, i));
    c.setPaletteColor(0, {0, 0, 0, 245});
    if (shiny) c.setStyle(consolix::CSX_SHINY);
    c.setForeground(15);
    c.box(0, 0, 32, 20, {0x259B, 0x2580, 0x259C, 0x258C, 0x2590, 0x2599, 0x2584, 0x259F});
    for (int y = 1; y < 19; ++y) {
        c.setCursor(1, y);
        for (int x = 1; x < 31; ++x) c.putChar(shiny ? 0x2588 : ' ');
    }
    c.setCursor(2, 2);
    consolix::CCLInterpreter(c).interpret("<lblue>CORVANE</lblue>");
    const char* items[] = {"Presets", "Reset UI Size", "Exit"};
    for (int i = 0; i < 3; ++i) {
        c.setCursor(7, 8 + 2 * i);
        c.setForeground(i == 0 ? 11 : 3);
        c.print(i == 0 ? "\u2192 " : "  ");
        c.print(items[i]);
    }
    c.setCursor(2, 18);
    consolix::CCLInterpreter(c).interpret("<blue><lblue>\u2191</lblue>Up <lblue>\u2193</lblue>Down</blue>");
}

struct Bench {
    CSX_Console console;
    std::vector<mivra::RGBA> output;
    Bench(int w, int h, bool shiny) : output(size_t(w) * h) {
        console.size(32, 20);
        console.options(consolix::testutil::widgetOptions());
        console.setOutput(output.data(), w, h, w * 4);
        drawScreen(console, shiny);
    }
};

void idleFrame(benchmark::State& state, int w, int h, bool shiny) {
    Bench b(w, h, shiny);
    b.console.render();
    for (auto _ : state) {
        drawScreen(b.console, shiny);
        benchmark::DoNotOptimize(b.console.getUpdateRect());
    }
}

void oneCell(benchmark::State& state, int w, int h, bool shiny) {
    Bench b(w, h, shiny);
    b.console.render();
    uint32_t glyph = 'a';
    for (auto _ : state) {
        b.console.writeCell(16, 10, glyph);
        glyph = glyph == 'a' ? 'b' : 'a';
        benchmark::DoNotOptimize(b.console.getUpdateRect());
        b.console.render();
    }
}

void wholeScreen(benchmark::State& state, int w, int h, bool shiny) {
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Bench>(w, h, shiny);
        state.ResumeTiming();
        b->console.render();
        benchmark::DoNotOptimize(b->output.data());
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}

const int registered = [] {
    for (const auto& size : kSizes) {
        for (bool shiny : {false, true}) {
            const std::string args =
                std::to_string(size[0]) + "x" + std::to_string(size[1]) + (shiny ? "/all-shiny" : "/no-shiny");
            const int w = size[0], h = size[1];
            benchmark::RegisterBenchmark(("idle/incremental/" + args).c_str(), idleFrame, w, h, shiny)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("idle/whole/" + args).c_str(), wholeScreen, w, h, shiny)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("cell/incremental/" + args).c_str(), oneCell, w, h, shiny)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("cell/whole/" + args).c_str(), wholeScreen, w, h, shiny)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

} // namespace

int main(int argc, char** argv) {
    return corvane_bench::run(argc, argv, "incremental", "whole", [](const corvane_bench::RatioReporter& r) {
        struct Target {
            const char* run;
            double seconds;
        };
        const Target targets[] = {
            {"idle/incremental/576x414", 20e-6}, {"cell/incremental/576x414", 0.5e-3},
            {"cell/whole/576x414", 8e-3},        {"cell/whole/2016x1449", 40e-3},
        };
        std::printf("\nmedian CPU time against the targets:\n");
        for (const Target& t : targets) {
            for (const char* shiny : {"/no-shiny", "/all-shiny"}) {
                const std::string name = std::string(t.run) + shiny;
                double seconds = 0;
                if (!r.medianCpu(name, seconds)) continue;
                std::printf("  %-36s %9.3f ms  target %7.3f ms  ratio %.2f\n", name.c_str(), seconds * 1e3,
                            t.seconds * 1e3, seconds / t.seconds);
            }
        }
    });
}
