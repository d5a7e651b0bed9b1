// Full redraws of the raw-layer input widgets on one thread, as one worker of the drawing pool
// runs them: the editor's slider (28 × 58 at scale 1, 98 × 203 at 3.5) and the XY pad with its
// glow and preview point (82 px at scale 1, 287 px at 3.5), both styled as the editor styles
// them; and a clickable value spot (14 px with radius 3, 49 px with radius 10.5) into the
// diffuse layer. No peer library draws these: the figures are medians against targets (0.5 ms at scale
// 1, 5 ms at 3.5).

#include <benchmark/benchmark.h>

#include "mivra/graphics/image.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/clickablevalue.h"
#include "velmor/gui/rawslider.h"
#include "velmor/gui/xycontroller.h"

namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// Redraws the whole of `widget` over a raw map of its size, refilled untimed so every
// iteration blends over the same picture.
void redraw(benchmark::State& state, mivra::UIElement* widget) {
    const box2i p = widget->position();
    mivra::OwnedImage<RGBA> raw;
    raw.size(p.maxX, p.maxY);
    for (auto _ : state) {
        state.PauseTiming();
        for (int y = 0; y < p.maxY; ++y)
            for (int x = 0; x < p.maxX; ++x) raw.pixel(x, y) = RGBA{20, 22, 30, 255};
        state.ResumeTiming();
        widget->renderRaw(raw.toRef(), std::span<const box2i>(&p, 1));
        benchmark::ClobberMemory();
    }
}

void BM_RawSliderRedraw(benchmark::State& state) {
    const double scale = double(state.range(0)) / 10;
    WidgetBench bench;
    auto* s = bench.add<velmor::UIRawSlider>(box2i(0, 0, int(28 * scale), int(58 * scale)),
                                             bench.param(tu::kPitch), nullptr);
    s->type = velmor::UIRawSlider::rectangular;
    s->handleMarkWidth = 0.13f;
    s->colorHandleMark = RGBA{13, 14, 18, 100};
    s->trailWidth = 0.14f;
    s->handleRectRatio = 0.62f;
    s->handleRadius = s->handleRadiusHighlighted = 0.32f;
    bench.param(tu::kPitch)->setFromHost(0.3);
    redraw(state, s);
}
BENCHMARK(BM_RawSliderRedraw)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

void BM_XYControllerRedraw(benchmark::State& state) {
    const double scale = double(state.range(0)) / 10;
    const int side = int(82 * scale);
    WidgetBench bench;
    auto* pad = bench.add<velmor::UIXYController>(box2i(0, 0, side, side), &bench.client().floatParam(tu::kPitch),
                                                  &bench.client().floatParam(tu::kOutGain),
                                                  &bench.client().boolParam(tu::kEnabled));
    pad->pointColor = RGBA{221, 183, 191, 255};
    pad->pointAlpha = 1;
    pad->pointRadiusPx = float(2.7 * scale);
    pad->marginPx = float(11 * scale);
    bench.param(tu::kPitch)->setFromHost(0.3);
    bench.param(tu::kOutGain)->setFromHost(0.6);
    // Hovered, the mouse elsewhere: the preview point and its glow are drawn too.
    bench.moveTo(side / 4, side * 3 / 4);
    redraw(state, pad);
}
BENCHMARK(BM_XYControllerRedraw)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

void BM_ClickableValueRedraw(benchmark::State& state) {
    const double scale = double(state.range(0)) / 10;
    const int side = int(14 * scale);
    WidgetBench bench;
    auto* spot = bench.add<velmor::UIClickableValue>(box2i(0, 0, side, side), &bench.client().floatParam(tu::kPitch), 12.0f);
    spot->pointRadius = float(3 * scale);
    bench.clearLayers(side, side);
    for (auto _ : state) {
        bench.draw(spot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClickableValueRedraw)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
