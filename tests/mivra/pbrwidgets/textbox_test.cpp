// The text box: arming, keys, and its drawing.
#include "mivra/pbrwidgets/textbox.h"

#include <gtest/gtest.h>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

constexpr RGBA kBackground{20, 40, 60, 7};
constexpr RGBA kText{250, 250, 250, 200};

struct TextBox : ::testing::Test {
    // The font is declared before the bench, so it is destroyed after it; the bench's destructor
    // frees the root and with it the box, which holds a pointer to this font.
    Font font{plugin::editorFont()};
    WidgetBench bench;
    UITextBox* box = bench.add<UITextBox>(box2i(100, 100, 200, 130), &font, 14, kText, kBackground);
    // Each key must be taken, so the box has to be armed by a click before this is called.
    void type(std::initializer_list<Key> keys) {
        for (Key k : keys) EXPECT_TRUE(box->onKeyDown(k));
    }
};

// Keys are refused until a press and release arms the box. The move before leave() makes the box
// the hovered element, because leave() only exits an element the context records as hovered; after
// that, keys are refused again and the text stays as typed.
TEST_F(TextBox, TakesKeysOnlyFromAClickUntilThePointerLeaves) {
    EXPECT_FALSE(box->onKeyDown(Key::a)) << "unarmed: the key goes to other elements";
    ASSERT_TRUE(bench.press(150, 115));
    bench.release();
    EXPECT_TRUE(box->armed());
    type({Key::a, Key::b, Key::c, Key::backspace});
    EXPECT_EQ(box->getText(), "ab");
    bench.moveTo(150, 115);
    bench.leave();
    EXPECT_FALSE(box->armed());
    EXPECT_FALSE(box->onKeyDown(Key::d));
    EXPECT_EQ(box->getText(), "ab");
}

struct KeyCase {
    const char* why;
    std::initializer_list<Key> keys;
    const char* expected;
};

TEST_F(TextBox, KeysTable) {
    const KeyCase cases[] = {
        {"backspace on an empty box", {Key::backspace, Key::backspace}, ""},
        {"letters, capitals, digits and space", {Key::H, Key::i, Key::space, Key::digit4, Key::digit2}, "Hi 42"},
        {"forward delete inserts nothing", {Key::x, Key::forwardDelete, Key::y}, "xy"},
        {"keys that type nothing are taken and change nothing",
         {Key::q, Key::enter, Key::escape, Key::upArrow, Key::unsupported},
         "q"},
        {"backspace removes one character at a time", {Key::a, Key::b, Key::backspace, Key::backspace, Key::c}, "c"},
    };
    // Each case gets a new box at (0, 0), so no text carries over from the previous case. The
    // click is sent to the box directly to arm it without going through the root.
    for (const KeyCase& c : cases) {
        UITextBox* b = bench.add<UITextBox>(box2i(0, 0, 50, 20), &font, 14, kText, kBackground);
        b->onMouseClick(1, 1, MouseButton::left, false, {});
        // Once the box is armed, every key must be taken, even enter, escape, arrows and
        // Key::unsupported, which add nothing to the text.
        for (Key k : c.keys) EXPECT_TRUE(b->onKeyDown(k)) << c.why;
        EXPECT_EQ(b->getText(), c.expected) << c.why;
    }
}

// Three W's give the text some width. The background must fill the box out to its corner pixels
// (101, 101) and (199, 129), and must leave untouched the pixel left of it and the depth and
// material layers.
TEST_F(TextBox, DrawsItsBackgroundAndCentredTextInTheDiffuseLayerOnly) {
    box->onMouseClick(1, 1, MouseButton::left, false, {});
    type({Key::W, Key::W, Key::W});
    bench.clearLayers(300, 300);
    bench.draw(box);
    EXPECT_EQ(bench.diffuse.pixel(101, 101), kBackground);
    EXPECT_EQ(bench.diffuse.pixel(199, 129), kBackground);
    EXPECT_EQ(bench.diffuse.pixel(99, 101), WidgetBench::kBackgroundDiffuse);
    EXPECT_EQ(bench.depth.pixel(150, 115), WidgetBench::kBackgroundDepth);
    EXPECT_EQ(bench.material.pixel(150, 115), WidgetBench::kBackgroundMaterial);
    // The text's box: glyph pixels around the centre, none near the ends.
    int lit = 0, litLeft = 0;
    // Pixels with alpha 200 are glyph pixels, since both backgrounds have other alphas (7 and 40).
    // Centred text must put some at x ≥ 125 and none in the box's leftmost quarter.
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 200; ++x)
            if (bench.diffuse.pixel(x, y).a == kText.a) (x < 125 ? litLeft : lit)++;
    EXPECT_GT(lit, 0);
    EXPECT_EQ(litLeft, 0);

    // Two dirty halves give the same picture as the whole.
    OwnedImage<RGBA> whole;
    whole.size(300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) whole.pixel(x, y) = bench.diffuse.pixel(x, y);
    bench.clearLayers(300, 300);
    // The two halves meet at x 150, so a glyph crossing that column is drawn half by each call;
    // the result must match the single draw pixel for pixel.
    bench.draw(box, box2i(100, 100, 150, 130));
    bench.draw(box, box2i(150, 100, 200, 130));
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 200; ++x) ASSERT_EQ(bench.diffuse.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace mivra
