// Full redraws of the toolkit widgets on one thread, as one worker of the drawing pool runs them,
// at scale 1 and 3.5 (target: 0.5 ms each at scale 1); the parameter hint during its fade (one
// frame a tick); a filmstrip of 64 frames each shown once after a resize (the resamplings are
// counted: one per shown frame); and the channel mixer over the largest editor frame, 2016 ×
// 1449 (target 5 ms), against the colour correction's table pass over the same frame (the ratio
// line "rawpass/...": mixer / colour correction).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "mivra/flatwidgets/flatknob.h"
#include "mivra/flatwidgets/flatslider.h"
#include "mivra/flatwidgets/flatswitch.h"
#include "mivra/pbrwidgets/paramhint.h"
#include "mivra/pbrwidgets/slider.h"
#include "mivra/pbrwidgets/textbox.h"
#include "tests/mivra/flatwidgets/strips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/channelmixer.h"
#include "velmor/gui/condled.h"
#include "velmor/gui/condslider.h"
#include "velmor/gui/dropdown.h"
#include "velmor/gui/radiobutton.h"
#include "velmor/gui/valuelabel.h"

namespace {

using mivra::box2i;
using mivra::OwnedImage;
using mivra::RGBA;
using mivra::UIElement;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// Times redraws of toolkit widgets, the parameter hint mid-fade, filmstrip resampling after
// resizes, and raw passes over whole editor frames. Each benchmark builds a Stage (a WidgetBench
// plus a raw image), adds one element at the origin, sizes the layers to it with prepare, then
// times redraw or renderRaw. The font, the numbered strip and the two switch pictures are
// function-local statics, built on first use and shared by every benchmark in the process. The
// raw-pass benchmarks are registered during static initialization, once per frame size, before
// main runs.
mivra::Font& font() {
    static mivra::Font f{plugin::editorFont()};
    return f;
}

int scaled(int px, double scale) { return int(px * scale + 0.5); }
// Benchmark arguments are integers, so the scale travels as ten times its value: argument 35
// becomes scale 3.5.
double scaleOf(const benchmark::State& state) { return state.range(0) / 10.0; }

// Layers (PBR and raw) of the element's size, the element at their origin.
struct Stage {
    // Holds the parameters and the PBR layers that bench.draw paints.
    WidgetBench bench;
    // The raw layer that renderRaw blends into.
    OwnedImage<RGBA> raw;
    // Sizes both layers to the element's far corner, which equals its size because every element
    // here sits at the origin. The raw fill happens once, not per iteration, so later redraws
    // blend over earlier output.
    void prepare(UIElement* e) {
        const box2i p = e->position();
        bench.clearLayers(p.maxX, p.maxY);
        raw.size(p.maxX, p.maxY);
        for (int y = 0; y < p.maxY; ++y)
            for (int x = 0; x < p.maxX; ++x) raw.pixel(x, y) = RGBA{40, 50, 60, 255};
    }
    // One full redraw: the element is dirtied as a change would, then drawn over its rectangle.
    void redraw(UIElement* e) {
        // Marks the whole element dirty in the layers its flags name, so each draw repaints
        // everything rather than finding nothing to do.
        e->setDirtyWhole(mivra::UILayer::byFlags);
        const box2i area = e->position();
        // An element may set both flags, and then both layers are drawn in one redraw.
        if (e->flags() & UIElement::drawsPBR) bench.draw(e, area);
        if (e->flags() & UIElement::drawsRaw) e->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
        bench.pullDirty();
    }
};

template <typename Make>
void redrawLoop(benchmark::State& state, Make make) {
    Stage stage;
    // Set before the element is made, so each widget starts at this value.
    stage.bench.param(tu::kPitch)->setFromHost(0.3);
    UIElement* e = make(stage.bench, scaleOf(state));
    stage.prepare(e);
    stage.redraw(e); // buffers sized, frames cached
    for (auto _ : state) {
        stage.redraw(e);
        benchmark::ClobberMemory();
    }
}

// The body is variadic so that commas inside it do not split the macro arguments. Each use
// registers scales 1 and 3.5 under the argument name scale10.
#define TOOLKIT_REDRAW(Name, ...)                                                                        \
    void BM_Redraw_##Name(benchmark::State& state) {                                                     \
        redrawLoop(state, [](WidgetBench& b, double s) -> UIElement* { __VA_ARGS__ });                 \
    }                                                                                                    \
    BENCHMARK(BM_Redraw_##Name)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond)

TOOLKIT_REDRAW(Slider, return b.add<mivra::UISlider>(box2i(0, 0, scaled(30, s), scaled(120, s)), b.param(tu::kPitch)););
TOOLKIT_REDRAW(CondSlider, {
    auto* c = b.add<velmor::UICondSlider>(box2i(0, 0, scaled(30, s), scaled(120, s)), b.param(tu::kPitch));
    c->condLogic().add(velmor::Condition{velmor::ConditionType::equal, b.param(tu::kEnabled), 0, 0});
    return c;
});
// The click and the seven key presses happen before timing, so every timed redraw draws the box
// with that text in it.
TOOLKIT_REDRAW(TextBox, {
    auto* t = b.add<mivra::UITextBox>(box2i(0, 0, scaled(120, s), scaled(24, s)), &font(), scaled(14, s),
                                      RGBA{230, 230, 230, 200}, RGBA{30, 30, 30, 0});
    t->onMouseClick(0, 0, mivra::MouseButton::left, false, {});
    for (mivra::Key k : {mivra::Key::C, mivra::Key::o, mivra::Key::r, mivra::Key::v, mivra::Key::a, mivra::Key::n,
                         mivra::Key::e})
        t->onKeyDown(k);
    return t;
});
TOOLKIT_REDRAW(ValueLabel, {
    auto* l = b.add<velmor::UIValueLabel>(box2i(0, 0, scaled(80, s), scaled(24, s)), b.param(tu::kPitch), &font());
    l->textSize = float(14 * s);
    return l;
});
TOOLKIT_REDRAW(RadioSet, {
    auto* r = b.add<velmor::UIRadioButtonSet>(box2i(0, 0, scaled(24, s), scaled(100, s)), b.param(tu::kTimeDiv));
    r->LEDRadius = float(5 * s);
    return r;
});
// The click at (1, 1) lies inside the box, so the timed redraws draw the state that follows that
// click.
TOOLKIT_REDRAW(DropdownOpen, {
    auto* d = b.add<velmor::UIDropdown>(box2i(0, 0, scaled(100, s), scaled(60, s)), b.param(tu::kQuality), &font());
    d->textSize = float(13 * s);
    d->onMouseClick(1, 1, mivra::MouseButton::left, false, {});
    return d;
});
TOOLKIT_REDRAW(CondLED, {
    auto* l = b.add<velmor::UICondLED>(box2i(0, 0, scaled(12, s), scaled(8, s)));
    l->condLogic().add(velmor::Condition{velmor::ConditionType::equal, b.param(tu::kEnabled), 1, 1});
    return l;
});

// The pictures of the flat widgets: 128-pixel frames, resampled to 64 and 224 pixels.
OwnedImage<RGBA>& strip64() {
    // A width of zero marks the strip as unbuilt. It holds 64 frames of 128 × 128 and is built
    // only once.
    static OwnedImage<RGBA> s;
    if (s.width() == 0) tu::makeNumberedStrip(s, 128, 128, 64, &font());
    return s;
}
OwnedImage<RGBA>& picture(bool on) {
    // Indexed by the bool: p[1] is the orange picture and p[0] the dark one. Each is built on its
    // first request.
    static OwnedImage<RGBA> p[2];
    if (p[on].width() == 0) tu::makeFramedPicture(p[on], 128, 128, 8, on ? RGBA{240, 120, 40, 255} : RGBA{40, 40, 40, 200});
    return p[on];
}

TOOLKIT_REDRAW(ImageSwitch, return b.add<mivra::UIImageSwitch>(box2i(0, 0, scaled(64, s), scaled(64, s)),
                                                               b.param(tu::kEnabled), &picture(true), &picture(false)););
TOOLKIT_REDRAW(FilmstripSlider, return b.add<mivra::UIFilmstripSlider>(box2i(0, 0, scaled(64, s), scaled(64, s)),
                                                                       b.param(tu::kPitch), &strip64(), 64););
TOOLKIT_REDRAW(FilmstripKnob, return b.add<mivra::UIFilmstripKnob>(box2i(0, 0, scaled(64, s), scaled(64, s)),
                                                                   b.param(tu::kPitch), &strip64(), 64););

// One frame of the hint's fade: the display at three quarters, text and all.
void BM_ParamHintFadeFrame(benchmark::State& state) {
    const double s = scaleOf(state);
    Stage stage;
    auto* hint = stage.bench.add<mivra::UIParamHint>(box2i(0, 0, scaled(120, s), scaled(40, s)),
                                                     stage.bench.param(tu::kPitch), &font());
    hint->textSizePx = float(9.5 * s);
    stage.prepare(hint);
    // The edit gesture is open for the whole run and is closed after the loop.
    stage.bench.param(tu::kPitch)->beginParamEdit();
    hint->onAnimate(0.1125, 0); // visibility 0.75
    for (auto _ : state) {
        // A zero time step leaves the visibility at 0.75, so every iteration draws the same fade
        // frame.
        hint->onAnimate(0, 0);
        stage.redraw(hint);
        benchmark::ClobberMemory();
    }
    stage.bench.param(tu::kPitch)->endParamEdit();
}
BENCHMARK(BM_ParamHintFadeFrame)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMicrosecond);

// After a resize, each of the 64 frames is shown once: 64 resamplings, counted per iteration.
void BM_Filmstrip64FramesAfterAResize(benchmark::State& state) {
    const double s = scaleOf(state);
    Stage stage;
    const int side = scaled(64, s);
    auto* slider = stage.bench.add<mivra::UIFilmstripSlider>(box2i(0, 0, side, side), stage.bench.param(tu::kPitch),
                                                             &strip64(), 64);
    stage.prepare(slider);
    // The strip is a static shared with the other filmstrip benchmarks, so its count already
    // includes their resamplings and is subtracted.
    const int before = slider->strip().resampleCount();
    int flip = 0;
    for (auto _ : state) {
        // The width alternates between side - 1 and side (63, 64, 63 … at scale 1), so every
        // iteration sets a size different from the one before.
        flip ^= 1;
        slider->setPosition(box2i(0, 0, side - flip, side)); // a new size drops the frames
        for (int i = 0; i < 64; ++i) {
            // i / 63.0 runs from 0 to 1 inclusive, giving 64 values, one for each frame.
            stage.bench.param(tu::kPitch)->setFromHost(i / 63.0);
            stage.redraw(slider);
        }
    }
    // Dividing by the iteration count should give 64 when each shown frame is resampled once.
    state.counters["resamples_per_iteration"] =
        benchmark::Counter(double(slider->strip().resampleCount() - before) / double(state.iterations()));
}
BENCHMARK(BM_Filmstrip64FramesAfterAResize)->ArgName("scale10")->Arg(10)->Arg(35)->Unit(benchmark::kMillisecond);

// The raw passes over a whole editor frame.
template <typename Make>
void rawPass(benchmark::State& state, Make make) {
    // Width and height come from the Args given at registration.
    const int w = int(state.range(0)), h = int(state.range(1));
    Stage stage;
    UIElement* e = make(stage.bench, w, h);
    stage.prepare(e);
    for (auto _ : state) {
        const box2i area = e->position();
        e->renderRaw(stage.raw.toRef(), std::span<const box2i>(&area, 1));
        benchmark::ClobberMemory();
    }
}

void BM_MixerPass(benchmark::State& state) {
    rawPass(state, [](WidgetBench& b, int w, int h) -> UIElement* {
        auto* m = b.add<velmor::UIChannelMixer>(box2i(0, 0, w, h));
        const float sepia[9] = {0.39f, 0.77f, 0.19f, 0.35f, 0.69f, 0.17f, 0.27f, 0.53f, 0.13f};
        std::copy(sepia, sepia + 9, m->matrix);
        m->offsets[2] = -4;
        return m;
    });
}
void BM_ColorCorrectionPass(benchmark::State& state) {
    rawPass(state, [](WidgetBench& b, int w, int h) -> UIElement* {
        auto* c = b.add<mivra::UIColorCorrection>(box2i(0, 0, w, h));
        return c;
    });
}

// A namespace-scope initializer, so both sizes are registered before main. The bool itself is
// never read.
const bool registered = [] {
    for (auto [w, h] : {std::pair{576, 414}, std::pair{2016, 1449}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        // Produces names such as rawpass/mixer/2016x1449. The captured w and h are only voided,
        // because the sizes reach the pass through Args.
        benchmark::RegisterBenchmark(("rawpass/mixer/" + size).c_str(),
                                     [w, h](benchmark::State& st) { (void)w, (void)h, BM_MixerPass(st); })
            ->Args({w, h})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rawpass/colorcorrection/" + size).c_str(),
                                     [w, h](benchmark::State& st) { (void)w, (void)h, BM_ColorCorrectionPass(st); })
            ->Args({w, h})
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

// The two labels match the middle segment of the rawpass names, with the mixer given first.
CORVANE_BENCH_MAIN("mixer", "colorcorrection")
