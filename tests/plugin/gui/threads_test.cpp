// Host threads automate every parameter the editor's own widgets show while the editor thread
// animates them, feeds them spectra and feedback, moves the mouse over the equaliser and taps the
// pad, and a pool of three workers draws each widget into a layer of its own (the editor thread
// waiting, as it does for the compositor). The widgets read switches under their locks and
// float values through their atomics; listener callbacks only touch the locked dirty lists.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mivra/core/thread.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;

constexpr int kFrames = 120;

// A host thread walks each of `params` through pseudo-random normalised values in turn.
void automate(std::vector<mivra::Parameter*> params, const std::atomic<bool>& stop, unsigned seed) {
    unsigned state = seed;
    while (!stop.load()) {
        for (mivra::Parameter* p : params) {
            state = state * 1664525u + 1013904223u;
            p->setFromHost(double(state >> 8) / double(1u << 24));
        }
    }
}

TEST(EditorWidgetThreads, HostAutomationWhileTheEditorAnimatesAndThePoolDraws) {
    testutil::EditorBench bench;
    auto* eq = bench.addEQView(box2i(0, 0, 339, 62));
    auto* tap = bench.addTapTempo(box2i(0, 70, 60, 90));
    auto* selector = bench.addSelector(box2i(70, 70, 130, 100));
    auto* mouth = bench.addMouth(box2i(140, 70, 180, 100));
    auto* pictogram = bench.addPictogram(box2i(190, 70, 238, 100));
    mivra::UIElement* const widgets[] = {eq, tap, selector, mouth, pictogram};
    constexpr int kWidgets = 5;

    std::atomic<bool> stop{false};
    auto params = [&](std::initializer_list<int> indices) {
        std::vector<mivra::Parameter*> list;
        for (int i : indices) list.push_back(bench.client->param(i));
        return list;
    };
    std::vector<std::thread> hosts;
    hosts.emplace_back(automate, params({param::time, param::delay, param::engine, param::enabled, param::robot}),
                       std::cref(stop), 17u);
    hosts.emplace_back(automate,
                       params({param::pingPong, param::spectrum, param::eqLow, param::eqMid, param::eqHigh,
                               param::eqCross1, param::eqCross2}),
                       std::cref(stop), 29u);

    std::vector<testutil::Layer> layers;
    for (mivra::UIElement* w : widgets) layers.emplace_back(w->position().width(), w->position().height());
    mivra::ThreadPool pool(3);
    float levels[UIEQView::kNumBins];
    for (int frame = 0; frame < kFrames; ++frame) {
        const double time = 1 + frame / 60.0;
        for (float& l : levels) l = float(-30 - frame % 40);
        eq->receiveSpectrum(levels);
        mouth->receiveFeedback(0.5f + 0.5f * float(frame % 2), true);
        eq->onMouseMove(frame * 7 % 339, frame * 3 % 62, 0, 0, {});
        if (frame % 15 == 0) {
            tap->onMouseClick(5, 5, mivra::MouseButton::left, false, {});
            tap->onStopDrag();
        }
        for (mivra::UIElement* w : widgets) w->onAnimate(1.0 / 60, time);
        bench.pullRaw();
        bench.root.pullDirty();
        pool.parallelFor(kWidgets, [&](int i, int) {
            const box2i whole(0, 0, layers[size_t(i)].ref.w, layers[size_t(i)].ref.h);
            const std::span<const box2i> rects(&whole, 1);
            if (i == 2)
                widgets[i]->onDrawPBR(layers[size_t(i)].ref, {}, layers[size_t(i)].ref, rects);
            else
                widgets[i]->onDrawRaw(layers[size_t(i)].ref, rects);
        });
    }
    eq->onMouseExit();
    stop.store(true);
    for (std::thread& t : hosts) t.join();
    EXPECT_EQ(eq->hoveredPoint(), UIEQView::kNoHandle);
}

} // namespace
} // namespace plugin
