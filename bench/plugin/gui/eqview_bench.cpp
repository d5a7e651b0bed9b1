// The equaliser view's work while audio plays, up to 30 times a second: a whole redraw (both
// spectrum fills, the curve and the five handles) into the raw layer on one thread, as one worker
// of the drawing pool runs it, at the editor's scale 1 (339 x 62) and 3.5 (1185 x 218); and one
// smoothing step of the 192 bins. No peer library draws this view: the figures are medians
// against the target of 1 ms for the redraw at 3.5. The allocation counter checks that neither
// allocates once warm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mivra/core/nogc.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/eqview.h"
#include "plugin/parameters.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/support/allocationcounter.h"

namespace {

using plugin::UIEQView;

// A view of `width` x `height` showing a busy spectrum, with its gains and crossovers away from
// the defaults.
struct EQScene {
    EQScene(int width, int height) : pixels(size_t(width) * size_t(height)) {
        layer = {width, height, ptrdiff_t(width) * 4, pixels.data()};
        auto f = [&](int i) { return dynamic_cast<mivra::FloatParameter*>(client->param(i)); };
        view = mivra::mallocNew<UIEQView>(&root.context,
                                          dynamic_cast<mivra::BoolParameter*>(client->param(plugin::param::spectrum)),
                                          f(plugin::param::eqLow), f(plugin::param::eqMid), f(plugin::param::eqHigh),
                                          f(plugin::param::eqCross1), f(plugin::param::eqCross2));
        root.root->attachChild(view);
        view->setPosition(mivra::box2i(0, 0, width, height));
        f(plugin::param::eqLow)->assignFromGUI(4);
        f(plugin::param::eqHigh)->assignFromGUI(-7);
        f(plugin::param::eqCross1)->assignFromGUI(350);
        // A falling slope with ripples; the peaks held above the average by a louder first frame.
        float levels[UIEQView::kNumBins];
        for (int i = 0; i < UIEQView::kNumBins; ++i)
            levels[i] = float(-12 - 0.3 * i + 8 * std::sin(i * 0.7) + 5 * std::sin(i * 2.3));
        view->receiveSpectrum(levels);
        view->rateLimiteAnimation(0.05, true);
        for (float& l : levels) l -= 12;
        view->receiveSpectrum(levels);
        view->rateLimiteAnimation(0.05, true);
        root.pullDirty();
    }
    void redraw() {
        const mivra::box2i whole(0, 0, layer.w, layer.h);
        view->onDrawRaw(layer, std::span<const mivra::box2i>(&whole, 1));
    }

    // Declared before the root, so that the view goes before the parameters it listens to.
    struct OwnedClient {
        mivra::Client* client = plugin::createCorvaneClient();
        ~OwnedClient() { mivra::destroyClient(client); }
    } owned;
    mivra::Client* client = owned.client;
    mivra::testutil::FakeRoot root;
    UIEQView* view = nullptr;
    std::vector<mivra::RGBA> pixels;
    mivra::ImageRef<mivra::RGBA> layer;
};

void BM_EQViewRedraw(benchmark::State& state) {
    EQScene scene(int(state.range(0)), int(state.range(1)));
    scene.redraw(); // the canvas sizes its buffers once
    const testsupport::AllocationCounter allocations;
    for (auto _ : state) {
        scene.redraw();
        benchmark::ClobberMemory();
    }
    if (allocations.count() != 0) state.SkipWithError("the redraw allocated");
}
BENCHMARK(BM_EQViewRedraw)->ArgNames({"w", "h"})->Args({339, 62})->Args({1185, 218})->Unit(benchmark::kMicrosecond);

void BM_EQViewSmoothingStep(benchmark::State& state) {
    EQScene scene(339, 62);
    const testsupport::AllocationCounter allocations;
    bool valid = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.view->rateLimiteAnimation(1.0 / 30, valid));
        valid = !valid; // alternately toward the spectrum and toward the floor, so it never settles
    }
    if (allocations.count() != 0) state.SkipWithError("the step allocated");
}
BENCHMARK(BM_EQViewSmoothingStep)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
