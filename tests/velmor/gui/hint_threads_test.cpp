// Host threads automate hinted parameters (and a control surface runs gestures on one of them
// from its own thread) while the editor thread drags two parameters at once, as the XY pad does,
// and animates; three workers draw two hints and a push radio, one each, while the editor thread
// waits, as the pool runs. The hints' texts are rebuilt on every thread that changes a
// parameter and copied by the drawing workers: ThreadSanitizer must see no race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mivra/graphics/image.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/threadharness.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/globalhint.h"
#include "velmor/gui/pushradio.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

constexpr int kWorkers = 3;
constexpr int kFrames = 120;

using testutil::nextUnit;

// Gestures of a few values each, as a control surface sends them.
void surfaceGestures(mivra::Parameter* p, const std::atomic<bool>& stop, unsigned seed) {
    while (!stop.load()) {
        p->beginParamEdit();
        for (int i = 0; i < 4; ++i) mivra::setParamFromGUINormalized(p, nextUnit(seed));
        p->endParamEdit();
    }
}

TEST(HintThreads, TextsAreRebuiltAndDrawnOnManyThreadsWithoutRaces) {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    // The recording host is not made for several threads; nothing here reads its log.
    bench.client().setHostCommand(nullptr);
    const std::span<mivra::Parameter* const> all(bench.client().params(), tu::kNumTestParams);
    auto* hint = bench.add<UIGlobalHint>(box2i(0, 0, 300, 24), all, font);
    auto* second = bench.add<UIGlobalHint>(box2i(0, 30, 300, 54), all, font);
    second->showHovered = true;
    second->spaceSeparator = true;
    auto* radio = bench.add<UIPushRadio>(box2i(0, 60, 75, 74), bench.param(tu::kTimeDiv),
                                         &bench.client().boolParam(tu::kEnabled));
    const std::vector<box2i> buttons = {box2i(0, 0, 14, 14), box2i(15, 0, 29, 14), box2i(30, 0, 44, 14),
                                        box2i(45, 0, 59, 14), box2i(60, 0, 74, 14)};
    radio->setButtonsPositions(buttons);

    testutil::HostThreads hosts;
    const int automated[] = {tu::kPitch, tu::kOutGain, tu::kTimeDiv, tu::kEnabled};
    for (int i = 0; i < 4; ++i) hosts.automate(bench.param(automated[i]), 5u + unsigned(i));
    hosts.run([p = bench.param(tu::kDrive)](const std::atomic<bool>& stop) { surfaceGestures(p, stop, 99u); });

    std::vector<mivra::OwnedImage<mivra::RGBA>> raw(kWorkers);
    mivra::OwnedImage<mivra::RGBA> diffuse, material;
    mivra::OwnedImage<mivra::L16> depth;
    for (auto& r : raw) r.size(300, 80);
    diffuse.size(300, 80);
    material.size(300, 80);
    depth.size(300, 80);

    mivra::UIElement* const drawnBy[kWorkers] = {hint, second, radio};
    testutil::FrameWorkers workers(kWorkers, [&](int w) {
        mivra::UIElement* e = drawnBy[w];
        const box2i area = e->position();
        if (e == radio)
            e->renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), std::span<const box2i>(&area, 1));
        else
            e->renderRaw(raw[size_t(w)].toRef(), std::span<const box2i>(&area, 1));
    });

    // The editor thread: two parameters in one gesture, as the XY pad drags them.
    mivra::Parameter* x = bench.param(tu::kPitch);
    mivra::Parameter* y = bench.param(tu::kOutGain);
    unsigned seed = 7;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % 30 == 0) {
            if (frame > 0) {
                x->endParamEdit();
                y->endParamEdit();
            }
            x->beginParamEdit();
            y->beginParamEdit();
            x->beginParamHover();
        }
        mivra::setParamFromGUINormalized(y, nextUnit(seed));
        mivra::setParamFromGUINormalized(x, nextUnit(seed));
        if (frame == kFrames / 2) hint->displayErrorMessage("Preset could not be read", 200);
        for (mivra::UIElement* e : drawnBy) e->onAnimate(1.0 / 60, frame / 60.0);
        bench.pullDirty();
        workers.frame();
    }
    workers.finish();
    hosts.stop();

    // Afterwards the drag's pair shows again, the last changed first.
    mivra::setParamFromGUINormalized(y, 0.5);
    mivra::setParamFromGUINormalized(x, 0.5);
    hint->onAnimate(1.0 / 60, 0);
    char text[UIGlobalHint::kTextBytes];
    bool error;
    const std::string shown(text, hint->copyShownText(text, &error));
    EXPECT_EQ(shown, "Pitch = 0.00st   Out Gain = 0.0dB");
    x->endParamEdit();
    y->endParamEdit();
}

} // namespace
} // namespace velmor
