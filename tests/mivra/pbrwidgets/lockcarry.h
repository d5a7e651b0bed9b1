#pragma once
// The end lock of a dragged slider across two drags, played the same way for each widget: a first
// drag takes the value to an end and is released beyond it; before the second press the value
// stays there, or the host or a reset click moves it to 0.5; the moves of the second drag then
// show whether the first drag's lock still holds the pointer.

#include <gtest/gtest.h>

#include <span>

#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra::testutil {

struct LockCarryCase {
    const char* name;
    bool hostSetsHalf;   // the host sets 0.5 between the drags
    MouseState press;    // of the second press (Alt resets)
    bool doubleClick;    // of the second press (resets)
    double expected[3];  // the normalised value after each move of the second drag
};

// The pointer stays in column x; rows in UI coordinates.
struct LockCarryDrags {
    int x;
    double start;              // set by the host before the first drag
    int firstPress, firstEnd;  // the first drag, released at firstEnd
    double end;                // the end it reaches
    int secondPress;
    int moves[3];
};

inline void checkLockCarry(WidgetBench& b, Parameter* p, const LockCarryDrags& d, std::span<const LockCarryCase> cases) {
    for (const LockCarryCase& c : cases) {
        p->setFromHost(d.start);
        ASSERT_TRUE(b.press(d.x, d.firstPress)) << c.name;
        b.moveTo(d.x, d.firstEnd);
        b.release();
        ASSERT_EQ(p->getNormalized(), d.end) << c.name;
        if (c.hostSetsHalf) p->setFromHost(0.5);
        ASSERT_TRUE(b.press(d.x, d.secondPress, c.press, c.doubleClick)) << c.name;
        for (int i = 0; i < 3; ++i) {
            b.moveTo(d.x, d.moves[i]);
            EXPECT_NEAR(p->getNormalized(), c.expected[i], 1e-6) << c.name << ", at UI y " << d.moves[i];
        }
        b.release();
    }
}

} // namespace mivra::testutil
