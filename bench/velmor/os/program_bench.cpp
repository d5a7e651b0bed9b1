// One frame of the console program with the preset browser open (11 presets, the selection
// moving, the arrow blinking), as the console widget runs it every tick of an open console: the
// program's update, and that with the render of what changed at the editor's default size
// (576 x 414) and at 3.5 times it (2016 x 1449). No peer library runs this program: the figures
// are medians, to set beside the renderer's own (bench_consolix_render).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "consolix/console.h"
#include "mivra/core/nogc.h"
#include "mivra/window/window.h"
#include "tests/consolix/testutil.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/velmor/os/consoleclient.h"
#include "velmor/os/oslogic.h"

namespace {

using velmor::VelmorOSLogic;

constexpr double kFrame = 1.0 / 60.0;

struct Program {
    explicit Program(int width, int height)
        : client(mivra::createClient<velmor::testutil::ConsoleClient>(velmor::testutil::numberedPresets(11))),
          logic(*client, &root.context, title, palette), output(size_t(width) * size_t(height)) {
        consolix::testutil::makeGrid(console);
        console.options(consolix::testutil::widgetOptions());
        console.setOutput(output.data(), width, height, width * 4);
        logic.setOpen(true);
        for (int i = 0; i < 21; ++i) logic.update(console, 0.1, -1, -1); // the boot screen played through
        logic.keypress(console, mivra::Key::enter, -1, -1);               // the preset browser
        console.render();
    }

    // A frame: every 30th moves the selection, the pointer rests on a cell of the list.
    void frame(int n) {
        if (n % 30 == 0) logic.keypress(console, (n / 30) % 8 < 4 ? mivra::Key::downArrow : mivra::Key::upArrow, 10, 6);
        logic.update(console, kFrame, 10, 6);
    }

    mivra::testutil::FakeRoot root;
    velmor::testutil::ClientPtr client;
    std::string title;
    int32_t palette = 6;
    consolix::CSX_Console console;
    VelmorOSLogic logic;
    std::vector<mivra::RGBA> output;
};

void BM_ProgramFrame(benchmark::State& state) {
    Program p(576, 414);
    int n = 0;
    for (auto _ : state) p.frame(n++);
}
BENCHMARK(BM_ProgramFrame)->Unit(benchmark::kMicrosecond);

void BM_ProgramFrameRendered(benchmark::State& state) {
    const int width = int(state.range(0));
    Program p(width, width == 576 ? 414 : 1449);
    int n = 0;
    for (auto _ : state) {
        p.frame(n++);
        benchmark::DoNotOptimize(p.console.getUpdateRect());
        p.console.render();
    }
}
BENCHMARK(BM_ProgramFrameRendered)->ArgName("width")->Arg(576)->Arg(2016)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
