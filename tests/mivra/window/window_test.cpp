/*
 * Checks two small parts of the window interface: the table getCharFromKey uses to turn a Key into
 * the character it types, including codes past the table's end, and the byte layout of
 * MouseState's flags.
 */
#include "mivra/window/window.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

struct KeyCharCase {
    uint32_t key;
    uint32_t expected;
    const char* why;
};

// Each row checks one key; an expected 0 means the key types nothing, and this also holds for
// values past the table, up to 0xFFFFFFFF.
TEST(GetCharFromKey, TypesTheCharacterOfEachKey) {
    const KeyCharCase cases[] = {
        {uint32_t(Key::space), ' ', "space"},
        {uint32_t(Key::digit0), '0', "first digit"},
        {uint32_t(Key::digit9), '9', "last digit"},
        {uint32_t(Key::a), 'a', "first lower-case letter"},
        {uint32_t(Key::z), 'z', "last lower-case letter"},
        {uint32_t(Key::A), 'A', "first upper-case letter"},
        {uint32_t(Key::Z), 'Z', "last upper-case letter"},
        {uint32_t(Key::backspace), 9, "the text box erases on 9, not 8"},
        {uint32_t(Key::forwardDelete), 127, "delete"},
        {uint32_t(Key::enter), 0, "no character"},
        {uint32_t(Key::escape), 0, "no character"},
        {uint32_t(Key::upArrow), 0, "arrows type nothing"},
        {uint32_t(Key::rightArrow), 0, "arrows type nothing"},
        {71, 0, "unsupported"},
        {72, 0, "beyond the table"},
        {0xFFFFFFFFu, 0, "far beyond the table"},
    };
    for (const KeyCharCase& c : cases) EXPECT_EQ(getCharFromKey(Key(c.key)), c.expected) << c.why;
}

// MouseState is eight one-byte flags; rightButtonDown is byte 1, shiftPressed is byte 6, and
// default construction leaves every other byte zero.
TEST(MouseState, FlagsAreEightBytesInOrder) {
    MouseState state;
    state.rightButtonDown = true;
    state.shiftPressed = true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    const uint8_t expected[8] = {0, 1, 0, 0, 0, 0, 1, 0}; // right-button drag with Shift
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << "flag " << i;
}

} // namespace
} // namespace mivra
