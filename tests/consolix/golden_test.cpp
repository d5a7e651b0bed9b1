// The console as the editor shows it (its options, palette 6, 576 x 414): the boot picture and
// a screen of styled text with glowing characters, against reference pictures.

#include <gtest/gtest.h>

#include "consolix/console.h"
#include "consolix/markup.h"
#include "consolix/palette.h"
#include "consolix/pictures.h"
#include "consolix/xp.h"
#include "tests/consolix/testutil.h"
#include "tests/support/golden.h"

namespace consolix {
namespace {

struct EditorConsole {
    CSX_Console c;
    testutil::Output out{576, 414, {0, 0, 0, 0}};
    EditorConsole() {
        testutil::makeGrid(c);
        c.options(testutil::widgetOptions());
        for (int i = 0; i < 16; ++i) c.setPaletteColor(i, predefinedColor(6, i));
        c.setPaletteColor(0, {0, 0, 0, 245});
        out.attach(c);
    }
};

void drawBoot(EditorConsole& e) {
    XPInterpreter::draw(e.c, bootPicture(), ~0u);
    e.c.setCursor(9, 14);
    CCLInterpreter(e.c).interpret("<yellow>VELMOR OS v0.1</yellow>");
    e.c.render();
}

void drawStyledText(EditorConsole& e) {
    XPInterpreter::draw(e.c, menuPicture(), ~0u);
    e.c.setForeground(15);
    e.c.box(0, 0, 32, 20, {0x259B, 0x2580, 0x259C, 0x258C, 0x2590, 0x2599, 0x2584, 0x259F});
    e.c.setCursor(2, 2);
    CCLInterpreter(e.c).interpret("<lblue>CORVANE</lblue>");
    e.c.setCursor(2, 3);
    CCLInterpreter(e.c).interpret("<blue>v1.0.0</blue>");
    e.c.setCursor(5, 7);
    CCLInterpreter(e.c).interpret("<shiny><yellow>\u2192 Presets</yellow></shiny>");
    e.c.setCursor(5, 9);
    CCLInterpreter(e.c).interpret("<orange>  <b>Bold</b> <u>under</u> <on_blue>back</on_blue></orange>");
    e.c.setCursor(5, 11);
    CCLInterpreter(e.c).interpret("<shiny><lgreen>\u2591\u2592\u2593\u2588</lgreen> <lred>&lt;glow&gt;</lred></shiny>");
    e.c.setCursor(2, 18);
    CCLInterpreter(e.c).interpret("<blue><lblue>\u2191</lblue>Up <lblue>\u2193</lblue>Down <lblue>\u23CE</lblue>Browse</blue>");
    e.c.render();
}

::testing::AssertionResult looksAsReviewed(const EditorConsole& e, const char* name) {
    std::vector<mivra::RGBA> pixels = e.out.packed();
    return testsupport::matchesGoldenIn(CONSOLIX_GOLDEN_DIR, {576, 414, 576 * 4, pixels.data()}, name);
}

TEST(ConsoleGolden, BootPicture) {
    EditorConsole e;
    drawBoot(e);
    EXPECT_TRUE(looksAsReviewed(e, "console_boot"));
}

TEST(ConsoleGolden, StyledAndGlowingText) {
    EditorConsole e;
    drawStyledText(e);
    EXPECT_TRUE(looksAsReviewed(e, "console_text"));
}

// The border (0, 0, 0, 245) of both pictures worked by hand on rows with neither chroma dither ((y / 2)
// & 3 is 0) nor stripes (y mod 3 is 0), so the colour-difference round trip gives it back exactly:
// Y 16, Cb = Cr = 128. The vignette towards (0, 0, 20, 255) with amount 0.35 over 1.05 half-diagonals
// of 709.35 (372.41) from (287.5, 206.5) then adds 20 t to blue and 10 t to alpha.
TEST(ConsoleGolden, BorderPixelsByHand) {
    struct Pixel {
        int x, y;
        mivra::RGBA expected;
        const char* why;
    };
    const Pixel pixels[] = {
        {0, 216, {0, 0, 5, 247}, "287.66 / 372.41 of the way: t 0.2704, blue 5.41, alpha 247.7"},
        {575, 216, {0, 0, 5, 247}, "the same distance on the right"},
        {575, 408, {0, 0, 6, 248}, "351.08 / 372.41: t 0.3300, blue 6.60, alpha 248.3"},
        {288, 24, {0, 0, 3, 246}, "182.50 / 372.41: t 0.1715, blue 3.43, alpha 246.7"},
    };
    for (void (*draw)(EditorConsole&) : {drawBoot, drawStyledText}) {
        EditorConsole e;
        draw(e);
        for (const Pixel& p : pixels) EXPECT_EQ(e.out.at(p.x, p.y), p.expected) << p.why;
    }
}

} // namespace
} // namespace consolix
