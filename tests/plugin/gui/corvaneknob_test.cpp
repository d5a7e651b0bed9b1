// The pitch knob: whole semitones while dragged with the right button, continuous otherwise.

#include <gtest/gtest.h>

#include "mivra/core/nogc.h"
#include "plugin/gui/corvaneknob.h"
#include "tests/plugin/gui/widgetfixture.h"
#include "tools/assets/editorpictures.h"

namespace {

using mivra::MouseState;

TEST(CorvaneKnobRounding, RightButtonRoundsToWholeFortyEighthsWithinZeroToOne) {
    struct Row {
        double in, out;
    };
    const Row rows[] = {
        {0.51, 0.5},  {0.99, 1.0},       {0.5, 0.5},    {0.0, 0.0},   {1.0, 1.0},
        {0.01, 0.0},  {0.011, 1 / 48.0}, {-0.2, 0.0},   {1.3, 1.0},   {-1e300, 0.0},
        {1e300, 1.0}, {0.75, 0.75},      {0.26, 12 / 48.0},
    };
    for (const Row& row : rows) EXPECT_EQ(plugin::roundToSemitone(row.in), double(float(row.out))) << row.in;
    EXPECT_EQ(plugin::roundToSemitone(std::nan("")), 0.0);
}

class CorvaneKnobDrag : public ::testing::Test {
protected:
    CorvaneKnobDrag() {
        knob = bench.add(mivra::mallocNew<plugin::CorvaneKnob>(&bench.root.context, picture.image, bench.client->param(1)),
                         mivra::box2i(0, 0, 164, 164));
    }

    // Presses at the centre, moves up by `moves` pixels one at a time, releases; the values the
    // host heard.
    std::vector<float> dragUp(int moves, MouseState state) {
        bench.host.clear();
        EXPECT_EQ(knob->onMouseClick(82, 82, mivra::MouseButton::left, false, state), mivra::Click::handledStartDrag);
        knob->onBeginDrag();
        for (int i = 1; i <= moves; ++i) knob->onMouseDrag(82, 82 - i, 0, -1, state);
        knob->onStopDrag();
        return bench.host.values;
    }

    // Declared first: the knob, which goes with the bench's root, does not own it.
    struct Picture {
        mivra::KnobImage* image = mivra::loadKnobImage(plugin::knobPictureB());
        ~Picture() { mivra::destroyFree(image); }
    } picture;
    plugin::testutil::EditorBench bench;
    plugin::CorvaneKnob* knob = nullptr;
};

TEST_F(CorvaneKnobDrag, TheRightButtonMovesInWholeSemitones) {
    MouseState right;
    right.rightButtonDown = true;
    const std::vector<float> values = dragUp(30, right);
    ASSERT_FALSE(values.empty());
    for (float v : values) EXPECT_EQ(v * 48.0f, float(int(v * 48.0f))) << v;
    // A semitone is 1/48 / (0.25 / 164) = 13.7 pixels of travel, but the value goes to the
    // nearest semitone, half of that from the one stored: 7 moves each, so 30 make 4.
    EXPECT_EQ(bench.client->param(1)->getNormalized(), 28.0f / 48.0f);
}

TEST_F(CorvaneKnobDrag, WithoutTheRightButtonItMovesContinuously) {
    const std::vector<float> values = dragUp(30, MouseState{});
    ASSERT_EQ(values.size(), 30u);
    EXPECT_NE(values[0] * 48.0f, float(int(values[0] * 48.0f)));
}

} // namespace
