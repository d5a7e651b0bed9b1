// The slider logic, through the draggable value label it serves: fine mode, the end locks and
// their release, and a press that starts without the locks of an earlier drag.
#include "velmor/gui/sliderlogic.h"

#include <gtest/gtest.h>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/valuelabel.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A draggable label 30 high at (100, 100) on "Pitch": a drag of 30 rows spans the whole range.
struct SliderLogicDrag : ::testing::Test {
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    UIValueLabel* label = bench.add<UIValueLabel>(box2i(100, 100, 200, 130), bench.param(tu::kPitch), &font);
    mivra::Parameter* pitch = bench.param(tu::kPitch);
    void SetUp() override { label->draggable = true; }
};

TEST_F(SliderLogicDrag, CtrlOrShiftMovesATenthAsFar) {
    // Half the height down: the whole half of the range, or a tenth of it.
    for (const mivra::MouseState state : {mivra::MouseState{}, tu::withCtrl(), tu::withShift()}) {
        const bool fine = state.ctrlPressed || state.shiftPressed;
        pitch->setFromHost(0.5);
        ASSERT_TRUE(bench.press(150, 115));
        bench.moveTo(150, 130, state);
        EXPECT_NEAR(pitch->getNormalized(), fine ? 0.45 : 0.0, 1e-6)
            << "ctrl " << state.ctrlPressed << ", shift " << state.shiftPressed;
        bench.release();
    }
}

// From 0.1, six rows down reach 0 on row 21; rows below it are ignored, and once the pointer is
// back over row 21 the value follows again and the lock is gone.
TEST_F(SliderLogicDrag, AnEndHoldsUntilThePointerIsBackOverItsRow) {
    pitch->setFromHost(0.1);
    ASSERT_TRUE(bench.press(150, 115));
    bench.moveTo(150, 121); // 0.1 - 6 / 30 < 0
    EXPECT_EQ(pitch->getNormalized(), 0.0);
    bench.moveTo(150, 140);
    bench.moveTo(150, 130); // 10 rows up, still below row 21: ignored
    EXPECT_EQ(pitch->getNormalized(), 0.0);
    bench.moveTo(150, 118); // 12 rows up, back above row 21
    EXPECT_NEAR(pitch->getNormalized(), 12.0 / 30, 1e-6);
    bench.moveTo(150, 125); // below row 21 again, but the lock went with the value leaving 0
    EXPECT_NEAR(pitch->getNormalized(), 12.0 / 30 - 7.0 / 30, 1e-6);
    bench.release();
}

TEST_F(SliderLogicDrag, APressStartsWithoutTheLocksOfAnEarlierDrag) {
    pitch->setFromHost(0.1);
    ASSERT_TRUE(bench.press(150, 115));
    bench.moveTo(150, 121); // 0 reached on row 21
    bench.release();
    pitch->setFromHost(0.5);
    ASSERT_TRUE(bench.press(150, 125));
    bench.moveTo(150, 127); // below row 21
    EXPECT_NEAR(pitch->getNormalized(), 0.5 - 2.0 / 30, 1e-6);
    bench.release();
}

} // namespace
} // namespace velmor
