// Full redraws of the lit widgets on one thread, as one worker of the drawing pool runs them:
// a picture knob (trail and rotated picture, bilinear and bicubic) and a knob with 25 LEDs at
// 164 px (the pitch knob at scale 1) and 574 px (scale 3.5); the lazy resize of a BADAMA16
// strip to 102 and 574 px; a switch. No peer library draws these: the figures are medians
// against targets (picture knob: 1 ms at 164 px, 10 ms at 574 px).
//
// The pictures are the test strips: 192-pixel frames for the small knobs, 384-pixel frames for
// the large ones, as the editor's two embedded pictures.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "mivra/core/nogc.h"
#include "mivra/graphics/texelbatch.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "mivra/pbrwidgets/imageknobdraw.h"
#include "mivra/pbrwidgets/onoffswitch.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;

struct KnobImageFree {
    void operator()(mivra::KnobImage* k) const { mivra::destroyFree(k); }
};

// The strip with `side`-pixel frames, decoded once.
mivra::KnobImage* strip(int side) {
    static std::map<int, std::unique_ptr<mivra::KnobImage, KnobImageFree>> strips;
    auto& k = strips[side];
    if (!k) k.reset(mivra::loadKnobImage(mivra::testutil::badamaQoix(side)));
    return k.get();
}

int frameFor(int size) { return size <= 200 ? 192 : 384; }

// Redraws the whole of `widget` over layers of its size.
void redraw(benchmark::State& state, WidgetBench& bench, mivra::UIElement* widget, int width, int height) {
    bench.clearLayers(width, height);
    bench.param(mivra::testutil::kPitch)->setFromHost(0.3);
    for (auto _ : state) {
        bench.draw(widget);
        benchmark::ClobberMemory();
    }
}

// The CPU time of one redraw as a fraction of the target (1 ms at 164 px, 10 ms at 574 px).
void reportTarget(benchmark::State& state, int size) {
    const double target = size <= 200 ? 1e-3 : 10e-3;
    state.counters["of_target"] = benchmark::Counter(double(state.iterations()) * target,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ImageKnobRedraw(benchmark::State& state) {
    const int size = int(state.range(0));
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIImageKnob>(box2i(0, 0, size, size), strip(frameFor(size)),
                                               bench.param(mivra::testutil::kPitch));
    const int interpolation = int(state.range(1));
    knob->diffuseInterpolation = knob->depthInterpolation = knob->materialInterpolation = interpolation;
    knob->reflow();
    redraw(state, bench, knob, size, size);
    reportTarget(state, size);
}
BENCHMARK(BM_ImageKnobRedraw)
    ->ArgNames({"px", "bicubic"})
    ->ArgsProduct({{164, 574}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The editor's pitch knob as its layout script sets it: colour and material bicubic, depth
// bilinear, frames oversampled 1.5 times, no trail.
void BM_ImageKnobAsInTheEditor(benchmark::State& state) {
    const int size = int(state.range(0));
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIImageKnob>(box2i(0, 0, size, size), strip(frameFor(size)),
                                               bench.param(mivra::testutil::kPitch));
    knob->diffuseInterpolation = knob->materialInterpolation = 1;
    knob->depthInterpolation = 0;
    knob->oversampleTexture = 1.5f;
    knob->hasTrail = false;
    knob->reflow();
    redraw(state, bench, knob, size, size);
    reportTarget(state, size);
}
BENCHMARK(BM_ImageKnobAsInTheEditor)->ArgName("px")->Arg(164)->Arg(574)->Unit(benchmark::kMicrosecond);

// All-bicubic frames with the bicubic sampler's batches capped at 1 (one pixel at a time), 2
// (AVX2) or 4 pixels (AVX-512): the wide paths' gain is the ratio to batch 1.
void BM_ImageKnobBicubicBatch(benchmark::State& state) {
    const int size = int(state.range(0)), batch = int(state.range(1));
    if (batch > 1 && !mivra::texel::canSampleCubicBatch(batch)) {
        state.SkipWithError("this width is not available here");
        return;
    }
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIImageKnob>(box2i(0, 0, size, size), strip(frameFor(size)),
                                               bench.param(mivra::testutil::kPitch));
    knob->diffuseInterpolation = knob->depthInterpolation = knob->materialInterpolation = 1;
    knob->reflow();
    mivra::texel::limitCubicBatch(batch);
    redraw(state, bench, knob, size, size);
    mivra::texel::limitCubicBatch(0);
    reportTarget(state, size);
}
BENCHMARK(BM_ImageKnobBicubicBatch)
    ->ArgNames({"px", "batch"})
    ->ArgsProduct({{164, 574}, {1, 2, 4}})
    ->Unit(benchmark::kMicrosecond);

// The picture knob's pixel loop at each register width (1: one pixel at a time, 8: AVX2, 16:
// AVX-512) for bilinear frames (0), bicubic ones (1) and the editor's mix (2, as
// BM_ImageKnobAsInTheEditor): the wide loop's gain is the ratio to width 1.
void BM_ImageKnobPixelBatch(benchmark::State& state) {
    const int size = int(state.range(0)), mode = int(state.range(1)), width = int(state.range(2));
    if (width > 1 && !mivra::knobdraw::canDrawPixelBatch(width)) {
        state.SkipWithError("this width is not available here");
        return;
    }
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIImageKnob>(box2i(0, 0, size, size), strip(frameFor(size)),
                                               bench.param(mivra::testutil::kPitch));
    knob->diffuseInterpolation = knob->materialInterpolation = mode != 0;
    knob->depthInterpolation = mode == 1;
    if (mode == 2) {
        knob->oversampleTexture = 1.5f;
        knob->hasTrail = false;
    }
    knob->reflow();
    mivra::knobdraw::limitPixelBatch(width);
    redraw(state, bench, knob, size, size);
    mivra::knobdraw::limitPixelBatch(0);
    reportTarget(state, size);
}
BENCHMARK(BM_ImageKnobPixelBatch)
    ->ArgNames({"px", "mode", "width"})
    ->ArgsProduct({{164, 574}, {0, 1, 2}, {1, 8, 16}})
    ->Unit(benchmark::kMicrosecond);

void BM_KnobWith25LEDs(benchmark::State& state) {
    const int size = int(state.range(0));
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIKnob>(box2i(0, 0, size, size), bench.param(mivra::testutil::kPitch));
    knob->numLEDs = 25;
    redraw(state, bench, knob, size, size);
}
BENCHMARK(BM_KnobWith25LEDs)->ArgName("px")->Arg(164)->Arg(574)->Unit(benchmark::kMicrosecond);

// Each iteration resizes the strip to `px` once: between iterations (untimed) the oversampling
// is set to 0, which empties the resized frames, so the next reflow must resample again.
void BM_StripResize(benchmark::State& state) {
    const int size = int(state.range(0));
    WidgetBench bench;
    auto* knob = bench.add<mivra::UIImageKnob>(box2i(0, 0, size, size), strip(frameFor(size)),
                                               bench.param(mivra::testutil::kPitch));
    for (auto _ : state) {
        state.PauseTiming();
        knob->oversampleTexture = 0;
        knob->reflow();
        knob->oversampleTexture = 1;
        state.ResumeTiming();
        knob->reflow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StripResize)->ArgName("px")->Arg(102)->Arg(574)->Unit(benchmark::kMicrosecond);

void BM_SwitchRedraw(benchmark::State& state) {
    const int scale = int(state.range(0));
    WidgetBench bench;
    auto* sw =
        bench.add<mivra::UIOnOffSwitch>(box2i(0, 0, 40 * scale, 20 * scale), bench.param(mivra::testutil::kEnabled));
    sw->onAnimate(0.05, 0); // half way between off and on
    redraw(state, bench, sw, 40 * scale, 20 * scale);
}
BENCHMARK(BM_SwitchRedraw)->ArgName("scale")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
