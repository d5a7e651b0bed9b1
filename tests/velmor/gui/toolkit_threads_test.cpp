// Host threads change, edit and hover the parameter shown by a value label and a parameter hint
// while the editor thread ticks and three workers draw (the label, the hint and a radio set whose
// parameter a third host thread automates). ThreadSanitizer must stay quiet, and afterwards the
// label shows the parameter's final value.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mivra/graphics/image.h"
#include "mivra/pbrwidgets/paramhint.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/threadharness.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/radiobutton.h"
#include "velmor/gui/valuelabel.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

constexpr int kWorkers = 3;
constexpr int kFrames = 120;

TEST(ToolkitThreads, LabelAndHintFollowHostThreadsWhileWorkersDraw) {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    auto* label = bench.add<UIValueLabel>(box2i(0, 0, 100, 30), bench.param(tu::kPitch), &font);
    auto* hint = bench.add<mivra::UIParamHint>(box2i(0, 40, 120, 80), bench.param(tu::kPitch), &font);
    auto* radio = bench.add<UIRadioButtonSet>(box2i(0, 90, 24, 190), bench.param(tu::kTimeDiv));
    mivra::UIElement* const drawnBy[kWorkers] = {label, hint, radio};

    testutil::HostThreads hosts;
    hosts.automate(bench.param(tu::kPitch), 3u);
    hosts.automate(bench.param(tu::kPitch), 5u, true);
    hosts.automate(bench.param(tu::kTimeDiv), 7u);

    std::vector<testutil::PbrLayers> layers(kWorkers);
    for (testutil::PbrLayers& l : layers) l.size(128, 200);
    testutil::FrameWorkers workers(kWorkers, [&](int w) { layers[size_t(w)].draw(*drawnBy[w]); });
    for (int frame = 0; frame < kFrames; ++frame) {
        hint->onAnimate(1.0 / 60, frame / 60.0);
        radio->onAnimate(1.0 / 60, frame / 60.0);
        bench.pullDirty();
        workers.frame();
    }
    workers.finish();
    hosts.stop();

    char value[64];
    bench.param(tu::kPitch)->toDisplayN(value, sizeof value);
    EXPECT_EQ(label->text(), std::string(value) + " st");
}

} // namespace
} // namespace velmor
