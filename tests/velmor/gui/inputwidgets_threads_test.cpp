// Host threads automate the parameters that the XY pad, two raw sliders and a hint follow (the
// pad's enabler too) while the editor thread drags the pad through the element tree and animates
// the sliders; three workers draw the hint, the sliders and the pad, one each, while the editor
// thread waits, as the pool runs. The listeners dirty from every thread and the drawings read the
// values, the pointer and the highlight: ThreadSanitizer must see no race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "mivra/graphics/image.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/threadharness.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/globalhint.h"
#include "velmor/gui/rawslider.h"
#include "velmor/gui/xycontroller.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

constexpr int kWorkers = 3;
constexpr int kFrames = 120;

using testutil::nextUnit;

TEST(InputWidgetThreads, PadDraggedWhileHostsAutomateAndWorkersDraw) {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    // The recording host is not made for several threads; nothing here reads its log.
    bench.client().setHostCommand(nullptr);
    const std::span<mivra::Parameter* const> all(bench.client().params(), tu::kNumTestParams);
    auto* hint = bench.add<UIGlobalHint>(box2i(0, 0, 300, 24), all, font);
    hint->showHovered = true;
    auto* pad = bench.add<UIXYController>(box2i(0, 30, 82, 112), &bench.client().floatParam(tu::kPitch),
                                          &bench.client().floatParam(tu::kOutGain),
                                          &bench.client().boolParam(tu::kEnabled));
    pad->singleAxisDrag = true;
    auto* slider1 = bench.add<UIRawSlider>(box2i(100, 30, 128, 88), bench.param(tu::kDrive), nullptr);
    auto* slider2 = bench.add<UIRawSlider>(box2i(140, 30, 168, 88), bench.param(tu::kCross),
                                           &bench.client().boolParam(tu::kEnabled));

    testutil::HostThreads hosts;
    const int automated[] = {tu::kPitch, tu::kOutGain, tu::kEnabled, tu::kDrive, tu::kCross};
    for (int i = 0; i < 5; ++i) hosts.automate(bench.param(automated[i]), 11u + unsigned(i));

    std::vector<mivra::OwnedImage<mivra::RGBA>> raw(kWorkers);
    for (auto& r : raw) r.size(300, 120);
    const std::vector<mivra::UIElement*> drawnBy[kWorkers] = {{hint}, {slider1, slider2}, {pad}};
    testutil::FrameWorkers workers(kWorkers, [&](int w) {
        for (mivra::UIElement* e : drawnBy[w]) {
            const box2i area = e->position();
            e->renderRaw(raw[size_t(w)].toRef(), std::span<const box2i>(&area, 1));
        }
    });

    // The editor thread: drags of the pad, left and right button, and the pointer over a slider.
    unsigned seed = 3;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int phase = frame % 30;
        const int x = int(nextUnit(seed) * 82), y = 30 + int(nextUnit(seed) * 82);
        if (phase == 0) {
            bench.press(x, y, {}, false, frame % 60 == 0 ? mivra::MouseButton::left : mivra::MouseButton::right);
        } else if (phase < 25) {
            bench.moveTo(x, y, phase % 2 ? tu::withShift() : mivra::MouseState{});
        } else if (phase == 25) {
            bench.release();
        } else {
            bench.moveTo(110, 40 + phase);
        }
        for (mivra::UIElement* e : std::initializer_list<mivra::UIElement*>{hint, slider1, slider2})
            e->onAnimate(1.0 / 60, frame / 60.0);
        bench.pullDirty();
        workers.frame();
    }
    workers.finish();
    hosts.stop();
    bench.release();
    // The slider under the pointer took the highlight.
    EXPECT_GT(slider1->highlight(), 0.0f);
}

} // namespace
} // namespace velmor
