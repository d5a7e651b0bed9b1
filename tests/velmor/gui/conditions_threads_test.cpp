// Host threads automate knob and condition parameters while the editor thread drags a knob and
// three workers draw the conditional widgets, one each (the editor thread waiting, as the pool
// runs; an element is drawn by one worker at a time). Every
// condition result must match its parameters afterwards: with results computed on whichever
// thread changed a parameter, two threads changing two condition parameters at once must not
// leave the older result stored.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mivra/graphics/image.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/threadharness.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

constexpr int kWorkers = 3;
constexpr int kFrames = 150;

TEST(ConditionThreads, ResultsMatchTheirParametersAfterConcurrentAutomation) {
    WidgetBench bench;
    // Knob on kPitch, enabled while kEnabled is on and kQuality is 1 (two parameters of two
    // host threads); switch on kEnabled, enabled while kQuality is 2 and kTimeDiv is 4.
    auto* knob = bench.add<UICondKnob>(box2i(0, 0, 68, 68), bench.param(tu::kPitch));
    knob->addCondition(bench.param(tu::kEnabled), 1);
    knob->addCondition(bench.param(tu::kQuality), 1);
    auto* sw = bench.add<UICondSwitch>(box2i(80, 0, 120, 20), bench.param(tu::kEnabled));
    sw->addCondition(bench.param(tu::kQuality), 2);
    sw->addCondition(bench.param(tu::kTimeDiv), 4);
    // Knob on kOutGain, enabled while kTimeDiv is 3 and kEnabled is on.
    auto* gain = bench.add<UICondKnob>(box2i(0, 70, 68, 138), bench.param(tu::kOutGain));
    gain->addCondition(bench.param(tu::kTimeDiv), 3);
    gain->addCondition(bench.param(tu::kEnabled), 1);
    mivra::UIElement* const drawnBy[kWorkers] = {knob, sw, gain};

    testutil::HostThreads hosts;
    const int automated[] = {tu::kEnabled, tu::kQuality, tu::kTimeDiv, tu::kPitch};
    for (int i = 0; i < 4; ++i) hosts.automate(bench.param(automated[i]), 17u + unsigned(i));

    // Each worker draws its widget into layers of its own.
    std::vector<testutil::PbrLayers> layers(kWorkers);
    for (testutil::PbrLayers& l : layers) l.size(128, 140);
    testutil::FrameWorkers workers(kWorkers, [&](int w) { layers[size_t(w)].draw(*drawnBy[w]); });

    for (int frame = 0; frame < kFrames; ++frame) {
        // The editor thread: drag the knob up and down, release every 30 frames, animate.
        if (frame % 30 == 0) {
            bench.release();
            bench.press(34, 34);
        }
        bench.moveTo(34, 34 + (frame % 10 < 5 ? -frame % 10 : frame % 10) * 3);
        knob->onAnimate(1.0 / 60, frame / 60.0);
        sw->onAnimate(1.0 / 60, frame / 60.0);
        gain->onAnimate(1.0 / 60, frame / 60.0);
        bench.pullDirty();
        workers.frame();
    }
    bench.release();
    workers.finish();
    hosts.stop();

    tu::TestClient& c = bench.client();
    const bool knobHolds = c.boolParam(tu::kEnabled).value() && c.intParam(tu::kQuality).value() == 1;
    const bool switchHolds = c.intParam(tu::kQuality).value() == 2 && c.intParam(tu::kTimeDiv).value() == 4;
    EXPECT_EQ(knob->isEnabled(), knobHolds);
    EXPECT_EQ(sw->isEnabled(), switchHolds);
    EXPECT_EQ(gain->isEnabled(), c.intParam(tu::kTimeDiv).value() == 3 && c.boolParam(tu::kEnabled).value());
}

} // namespace
} // namespace velmor
