// The slider logic, through the draggable value label it serves: fine mode, the end locks and
// their release, and the locks a press keeps from an earlier drag.
#include "velmor/gui/sliderlogic.h"

#include <gtest/gtest.h>

#include "tests/mivra/pbrwidgets/lockcarry.h"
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

// A first drag reaches 0 on row 21 and is released below it. While the value stays at 0 the lock
// holds the next press's drag too, until the pointer is back above row 21; once the value has left
// 0 (the host, a double-click reset to 0.5) the lock would hold a mid-range value and is dropped.
TEST_F(SliderLogicDrag, ALockOutlivesItsDragOnlyWhileTheValueStaysAtItsEnd) {
    const tu::LockCarryCase cases[] = {
        {"still at 0", false, {}, false, {0, 0, 5.0 / 30}},
        {"host set 0.5", true, {}, false, {0.5 - 2.0 / 30, 0.5 + 2.0 / 30, 0.5 + 7.0 / 30}},
        {"double-click reset to 0.5", false, {}, true, {0.5 - 2.0 / 30, 0.5 + 2.0 / 30, 0.5 + 7.0 / 30}},
    };
    // 0.1 - 6 / 30: 0 reached on row 21; the second drag moves to rows 27, 23 and 18.
    tu::checkLockCarry(bench, pitch, {150, 0.1, 115, 121, 0, 125, {127, 123, 118}}, cases);
}

} // namespace
} // namespace velmor
