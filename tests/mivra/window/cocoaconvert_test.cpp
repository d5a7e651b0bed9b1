// The Cocoa window's arithmetic: points, flags, wheel steps, keys, frame sides, the blit rectangle
// and the clock, with the host's nonsense values beside the ordinary ones.

#include "mivra/window/cocoaconvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mivra {
namespace {

// NaN and infinity are values the host may pass in, and every conversion below must handle them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The rows fit x = trunc(px) - 2 and y = height - trunc(py) - 3; for example (10.7, 20.2) at
// height 300 gives 10 - 2 = 8 and 300 - 20 - 3 = 277. Coordinates saturate at ±2^30 before the
// offsets are applied, and NaN yields no point.
TEST(ViewPointToBuffer, TruncatesAndOffsetsByTwoAndThree) {
    struct Row {
        double px, py;
        int height;
        bool valid;
        int x, y;
        const char* why;
    } rows[] = {
        {10.7, 20.2, 300, true, 8, 277, "the platform's offsets, truncated toward zero"},
        {0.5, 299.5, 300, true, -2, -2, "the top-left pixel centre lands two pixels out"},
        {-0.7, 0.9, 300, true, -2, 297, "toward zero, not down"},
        {kNaN, 5, 300, false, 0, 0, "not a number: no point"},
        {5, kNaN, 300, false, 0, 0, "not a number: no point"},
        {1e300, -1e300, 300, true, (1 << 30) - 2, 300 + (1 << 30) - 3, "saturated, no overflow"},
        {-kInf, kInf, 10, true, -(1 << 30) - 2, 10 - (1 << 30) - 3, "infinities saturate"},
    };
    for (const Row& r : rows) {
        int x = 0, y = 0;
        EXPECT_EQ(viewPointToBuffer(r.px, r.py, r.height, &x, &y), r.valid) << r.why;
        // When the point is refused, only the return value is checked; x and y are left unchecked.
        if (!r.valid) continue;
        EXPECT_EQ(x, r.x) << r.why;
        EXPECT_EQ(y, r.y) << r.why;
    }
}

// Mask bit 2 gives the right button, and flag 0x20000 gives Shift. With every mask bit set, all
// three buttons are down. Of 0x40000, 0x80000 and 0x100000, only Ctrl and Alt come through, and
// the spare bits are never set.
TEST(MouseStateFrom, ButtonsFromTheMaskAndModifiersFromTheFlags) {
    const MouseState rightDragWithShift = mouseStateFrom(2, 0x20000);
    EXPECT_TRUE(rightDragWithShift.rightButtonDown);
    EXPECT_TRUE(rightDragWithShift.shiftPressed);
    EXPECT_FALSE(rightDragWithShift.leftButtonDown || rightDragWithShift.middleButtonDown ||
                 rightDragWithShift.ctrlPressed || rightDragWithShift.altPressed || rightDragWithShift.spare1 ||
                 rightDragWithShift.spare2);
    const MouseState all = mouseStateFrom(~0ull, 0x40000 | 0x80000 | 0x100000);
    EXPECT_TRUE(all.leftButtonDown && all.rightButtonDown && all.middleButtonDown);
    EXPECT_TRUE(all.ctrlPressed && all.altPressed);
    EXPECT_FALSE(all.shiftPressed) << "Command is no modifier of the editor";
    EXPECT_FALSE(all.spare1 || all.spare2);
}

// Only the sign counts: ±0 and NaN give 0, and -infinity gives -1.
TEST(WheelStep, SignsOnly) {
    EXPECT_EQ(wheelStep(0.3), 1);
    EXPECT_EQ(wheelStep(-4), -1);
    EXPECT_EQ(wheelStep(0.0), 0);
    EXPECT_EQ(wheelStep(-0.0), 0);
    EXPECT_EQ(wheelStep(kNaN), 0);
    EXPECT_EQ(wheelStep(-kInf), -1);
}

// Fixed key codes come first: return, backspace, escape, keypad digits (82 to 89, 91, 92, but not
// 90), forward delete and the arrows. Code 92 maps to a digit even with no character. Any other
// code falls back to the typed character, where ASCII letters and digits map, while space and é
// are unsupported.
TEST(KeyFromKeyCode, FixedCodesThenTheTypedCharacter) {
    struct Row {
        uint16_t code;
        bool hasCharacter;
        char16_t c;
        Key key;
        const char* why;
    } rows[] = {
        {36, true, u'\r', Key::enter, "return"},
        {51, true, 0x7F, Key::backspace, "backspace"},
        {53, true, 0x1B, Key::escape, "escape"},
        {82, true, u'0', Key::digit0, "keypad 0"},
        {83, true, u'1', Key::digit1, "keypad 1"},
        {89, true, u'7', Key::digit7, "keypad 7"},
        {90, true, u'x', Key::x, "90 is no keypad digit: the character decides"},
        {91, true, u'8', Key::digit8, "keypad 8"},
        {92, false, 0, Key::digit9, "keypad 9, even without characters"},
        {117, true, 0xF728, Key::forwardDelete, "forward delete"},
        {123, true, 0xF702, Key::leftArrow, "left"},
        {124, true, 0xF703, Key::rightArrow, "right"},
        {125, true, 0xF701, Key::downArrow, "down"},
        {126, true, 0xF700, Key::upArrow, "up"},
        {0, true, u'a', Key::a, "a letter"},
        {6, true, u'Z', Key::Z, "a capital letter"},
        {18, true, u'1', Key::digit1, "a digit of the main row"},
        {49, true, u' ', Key::unsupported, "the space bar"},
        {14, true, u'\u00e9', Key::unsupported, "e acute"},
        {14, false, 0, Key::unsupported, "no characters at all"},
    };
    for (const Row& r : rows) EXPECT_EQ(keyFromKeyCode(r.code, r.hasCharacter, r.c), r.key) << r.why;
}

// Sides are truncated and accepted only from 1 to 16384. Anything else gives 0, including 0.99,
// negative values, NaN and infinity.
TEST(ViewSide, RefusesWhatNoBufferShouldBeMadeFor) {
    struct Row {
        double value;
        int side;
    } rows[] = {{576, 576}, {576.9, 576}, {1, 1}, {0.99, 0}, {0, 0},     {-5, 0},
                {kNaN, 0},  {kInf, 0},    {16384, 16384}, {16384.5, 16384}, {16385, 0}, {1e9, 0}};
    for (const Row& r : rows) EXPECT_EQ(viewSide(r.value), r.side) << r.value;
}

// Each of x, y, w and h is truncated on its own, then the box is clipped to the view. For example,
// (-10, 90, 30, 40) gives (-10, 90, 20, 130), which clips to (0, 90, 20, 100) in a 100 × 100 view.
// In the third row, truncating 10.9 + 30.9 as a sum would give 41, but truncating each value gives
// 40.
TEST(ClipDrawRectangle, TruncatesThenClipsToTheView) {
    struct Row {
        double x, y, w, h;
        int viewWidth, viewHeight;
        box2i expected;
        const char* why;
    } rows[] = {
        {10, 20, 30, 40, 100, 100, box2i(10, 20, 40, 60), "inside"},
        {-10, 90, 30, 40, 100, 100, box2i(0, 90, 20, 100), "past the left and top"},
        {10.9, 20.9, 30.9, 40.9, 100, 100, box2i(10, 20, 40, 60), "each value truncated on its own"},
        {0, 0, 0, 10, 100, 100, box2i(), "no width"},
        {0, 0, 10, 10, 0, 0, box2i(), "a 0 x 0 view draws nothing"},
        {200, 0, 10, 10, 100, 100, box2i(200, 0, 200, 10), "outside: empty"},
        {kNaN, 0, kNaN, 10, 100, 100, box2i(), "not a number"},
        {-50, -50, 1e300, 1e300, 100, 100, box2i(0, 0, 100, 100), "huge sides saturate and still cover"},
    };
    for (const Row& r : rows) {
        const box2i got = clipDrawRectangle(r.x, r.y, r.w, r.h, r.viewWidth, r.viewHeight);
        // An expected empty box is checked only for emptiness, so the corners of an empty result
        // are not compared.
        EXPECT_EQ(got.empty(), r.expected.empty()) << r.why;
        if (!r.expected.empty()) {
            EXPECT_EQ(got, r.expected) << r.why;
        }
    }
}

// Milliseconds wrap modulo 2^32: 4294967.296 s is 2^32 ms, so it wraps to 0, and adding 0.001 s
// gives 1. Subtracting 4294967295 in unsigned arithmetic then leaves 2, and -0.002 s becomes 2^32
// - 2.
TEST(MillisecondsFromSeconds, WrapsPastTwoToTheThirtyTwo) {
    // 7.6e8 s is 7.6e11 ms: the clock keeps its low 32 bits.
    EXPECT_EQ(millisecondsFromSeconds(7.6e8), uint32_t(760000000000ull % 4294967296ull));
    EXPECT_EQ(millisecondsFromSeconds(7.6e8 + 0.0166), uint32_t((760000000000ull + 16) % 4294967296ull));
    EXPECT_EQ(uint32_t(millisecondsFromSeconds(4294967.296 + 0.001) - millisecondsFromSeconds(4294967.295)), 2u)
        << "differences stay right across the wrap";
    EXPECT_EQ(millisecondsFromSeconds(kNaN), 0u);
    EXPECT_EQ(millisecondsFromSeconds(-0.002), uint32_t(-2));
    // The result is discarded, since no value is expected for infinity.
    millisecondsFromSeconds(kInf); // defined, whatever it gives
}

} // namespace
} // namespace mivra
