// Full redraws of the push-button radio and the global hint on one thread, as one worker of the
// drawing pool runs them, at the editor's scales 1 and 3.5: the five-button "Time Div" row (its
// selected button pressed in, another hovered) and the hint showing the XY pad's pair of values.
// Also the hint's listener path, a change inside a gesture, with its allocations counted (there
// must be none). No peer library draws these: the figures are medians against targets (each
// redraw at most 0.5 ms at scale 1 and 5 ms at 3.5).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/support/allocationcounter.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/globalhint.h"
#include "velmor/gui/pushradio.h"

namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// The editor's rounding of a design edge at scale s.
int scaled(int v, double s) { return int(std::lround(v * s)); }
box2i scaledBox(int x0, int y0, int x1, int y1, double s) {
    return box2i(scaled(x0, s), scaled(y0, s), scaled(x1, s), scaled(y1, s));
}

void BM_PushRadioRedraw(benchmark::State& state) {
    const double s = double(state.range(0)) / 10;
    WidgetBench bench;
    bench.clearLayers(scaled(576, s), scaled(414, s));
    const box2i row = scaledBox(469, 31, 543, 45, s);
    auto* radio = bench.add<velmor::UIPushRadio>(row, bench.param(tu::kTimeDiv), &bench.client().boolParam(tu::kEnabled));
    std::vector<box2i> buttons;
    for (int k = 0; k < 5; ++k) buttons.push_back(scaledBox(15 * k, 0, 15 * k + 14, 14, s));
    radio->setButtonsPositions(buttons);
    radio->depthOffset = -20000;
    radio->onAnimate(1.0, 0.0);
    bench.moveTo(row.minX + buttons[3].minX + 2, row.minY + 2);
    for (auto _ : state) {
        bench.draw(radio);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PushRadioRedraw)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

struct HintOnPair {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    velmor::UIGlobalHint* hint;
    mivra::Parameter* x = bench.param(tu::kPitch);
    mivra::Parameter* y = bench.param(tu::kFeedback);

    explicit HintOnPair(double s) {
        hint = bench.add<velmor::UIGlobalHint>(scaledBox(160, 388, 416, 408, s),
                                               std::span<mivra::Parameter* const>(bench.client().params(), tu::kNumTestParams),
                                               font);
        hint->textSizePx = float(12 * s);
        hint->letterSpacingPx = float(-0.2 * s);
        x->beginParamEdit();
        y->beginParamEdit();
        mivra::setParamFromGUINormalized(y, 0.4);
        mivra::setParamFromGUINormalized(x, 0.7);
        hint->onAnimate(1.0 / 60, 0);
    }
    ~HintOnPair() {
        x->endParamEdit();
        y->endParamEdit();
    }
};

void BM_HintRedraw(benchmark::State& state) {
    const double s = double(state.range(0)) / 10;
    HintOnPair h(s);
    mivra::OwnedImage<mivra::RGBA> raw;
    raw.size(scaled(576, s), scaled(414, s));
    const box2i area = h.hint->position();
    for (auto _ : state) {
        h.hint->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HintRedraw)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

// What a change inside a gesture costs the thread that made it: the hint rebuilds its text.
void BM_HintListenerPath(benchmark::State& state) {
    HintOnPair h(1.0);
    const testsupport::AllocationCounter counter;
    int64_t calls = 0;
    for (auto _ : state) {
        h.hint->onParameterChanged(calls++ % 2 ? h.x : h.y);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(counter.count());
}
BENCHMARK(BM_HintListenerPath)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
