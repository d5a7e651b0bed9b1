// The editor's own widgets allocate nothing in what they do every frame or on every parameter
// change: listener callbacks, the spectrum and feedback they receive, their animation steps and
// the equaliser's hovering. The dirty lists and the canvases grow once, in a first round. The
// audio thread's hand-over of feedback to the real editor allocates nothing either.

#include <gtest/gtest.h>

#include <cmath>

#include "mivra/client/client.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "tests/plugin/gui/widgetfixture.h"
#include "tests/support/allocationcounter.h"

namespace plugin {
namespace {

using mivra::box2i;

TEST(EditorWidgetAllocations, CallbacksSpectraFeedbackAndAnimationAllocateNothing) {
    mivra::Vec<int> probe;
    ASSERT_GT(testsupport::allocationsOf([&] { probe.pushBack(1); }), 0u) << "the counter sees our allocations";

    testutil::EditorBench bench;
    auto* eq = bench.addEQView(box2i(0, 0, 339, 62));
    bench.addTapTempo(box2i(0, 70, 60, 90));
    auto* mouth = bench.addMouth(box2i(140, 70, 180, 100));
    bench.addSelector(box2i(70, 70, 130, 100));
    bench.addPictogram(box2i(190, 70, 238, 100));
    const int bound[] = {param::time,  param::delay,    param::engine,   param::enabled,
                         param::robot, param::pingPong, param::spectrum, param::eqLow,
                         param::eqMid, param::eqHigh,   param::eqCross1, param::eqCross2};

    float levels[UIEQView::kNumBins];
    mivra::Vec<box2i> pulled;
    double time = 1;
    auto round = [&](int n) {
        for (int i = 0; i < n; ++i) {
            for (int index : bound) bench.client->param(index)->setFromHost((i % 4) / 3.0);
            for (float& l : levels) l = float(-20 - i);
            eq->receiveSpectrum(levels);
            mouth->receiveFeedback(0.8f, true);
            eq->onMouseMove(i * 37 % 339, i * 11 % 62, 0, 0, {});
            time += 1.0 / 60;
            bench.root.root->animate(1.0 / 60, time);
            bench.root.context.dirtyListRaw.pullAllRectangles(pulled);
            bench.root.context.dirtyListPBR.pullAllRectangles(pulled);
            pulled.clear();
        }
    };
    round(8); // the dirty lists and the output list reach their size
    EXPECT_EQ(testsupport::allocationsOf([&] { round(60); }), 0u);
}

TEST(EditorWidgetAllocations, FeedbackHandedToTheEditorAllocatesNothing) {
    struct OwnedClient {
        mivra::Client* client = createCorvaneClient(createCorvaneEditor);
        ~OwnedClient() { mivra::destroyClient(client); }
    } owned;
    mivra::Client* client = owned.client;
    constexpr int kBlock = 256;
    client->resetFromHost(48000, kBlock, 2, 2);
    auto& editor = *static_cast<CorvaneGUI*>(client->getOrCreateGraphics());
    float input[kBlock], left[kBlock], right[kBlock];
    int64_t at = 0;
    auto play = [&](int blocks) { // a 1 kHz sine, as the audio thread renders it
        for (int b = 0; b < blocks; ++b, at += kBlock) {
            for (int i = 0; i < kBlock; ++i) input[i] = float(0.5 * std::sin(6.283185307179586 * double(at + i) / 48.0));
            float* inputs[] = {input, input};
            float* outputs[] = {left, right};
            mivra::TimeInfo info;
            info.timeInSamples = at;
            client->processAudioFromHost(inputs, 2, outputs, 2, kBlock, info, false);
        }
    };
    play(200); // past the first analysis frames
    EXPECT_EQ(testsupport::allocationsOf([&] { play(188); }), 0u) << "a second of audio, 40 records handed over";
    const FeedbackData* oldest = editor.feedbackIntake().takeNewer(0);
    ASSERT_NE(oldest, nullptr);
    EXPECT_GE(oldest->sequence, 40) << "the client handed its records to the editor";
    FeedbackData record;
    record.spectrumOn = true;
    EXPECT_EQ(testsupport::allocationsOf([&] {
                  for (int i = 0; i < 100; ++i) editor.sendFeedback(record);
              }),
              0u);
}

} // namespace
} // namespace plugin
