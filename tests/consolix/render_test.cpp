// The rendering pipeline: layout, incremental invalidation, glyphs, blink and output modes.

#include <gtest/gtest.h>

#include <vector>

#include "consolix/console.h"
#include "consolix/font.h"
#include "consolix/markup.h"
#include "consolix/palette.h"
#include "tests/consolix/testutil.h"

namespace consolix {
namespace {

using testutil::Output;

using testutil::plainOptions;

struct LayoutCase {
    int width, height, align;
    int scale, offsetX, offsetY, kernel;
};

TEST(ConsoleLayout, ScaleOffsetsAndGlowSizeFollowTheOutput) {
    const LayoutCase cases[] = {
        {576, 414, 1, 2, 32, 47, 41},  // the editor at its default size
        {200, 100, 1, 1, 0, 0, 21},    // smaller than the grid: scale 1, no negative offsets
        {2016, 1449, 1, 7, 112, 164, 63}, // 3.5 x: the glow size stops at 63
        {576, 414, 0, 2, 0, 0, 41},
        {576, 414, 2, 2, 64, 94, 41},
    };
    for (const LayoutCase& k : cases) {
        CSX_Console c;
        testutil::makeGrid(c);
        CSX_Options o = plainOptions();
        o.alignX = o.alignY = k.align;
        c.options(o);
        Output out(k.width, k.height);
        out.attach(c);
        c.render();
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " align " << k.align);
        EXPECT_EQ(c.scaleX(), k.scale);
        EXPECT_EQ(c.scaleY(), k.scale);
        EXPECT_EQ(c.offsetX(), k.offsetX);
        EXPECT_EQ(c.offsetY(), k.offsetY);
        EXPECT_EQ(c.kernelSize(), k.kernel);
    }
}

// The glow size is checked at every layout, not only when the scale or offsets change: a new
// `blurScale` alone gives whole part of (8 x 2 x blurScale x 2.5 + 0.5), made odd, at scale 2.
TEST(ConsoleLayout, AChangedBlurScaleAloneResizesTheGlow) {
    CSX_Console c;
    testutil::makeGrid(c);
    CSX_Options o = plainOptions();
    c.options(o);
    Output out(576, 414);
    out.attach(c);
    c.render();
    ASSERT_EQ(c.kernelSize(), 41);
    for (const auto& [blurScale, size] : {std::pair{0.5f, 21}, {1.4f, 57}, {1.0f, 41}}) {
        o.blurScale = blurScale;
        c.options(o);
        c.render();
        EXPECT_EQ(c.scaleX(), 2);
        EXPECT_EQ(c.kernelSize(), size) << blurScale;
    }
}

// A console rendered once into an output of exactly the grid's size at scale 1.
struct Rendered {
    CSX_Console c;
    Output out;
    explicit Rendered(CSX_Options o = plainOptions(), int width = 256, int height = 160) : out(width, height) {
        testutil::makeGrid(c);
        c.options(o);
        out.attach(c);
        c.render();
    }
    // True when every pixel of cell (x, y) is the palette's background colour of that cell.
    bool cellIsBlank(int x, int y) const {
        const mivra::RGBA bg = c.paletteColor(c.cell(x, y).colour >> 4);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if (out.at(x * 8 + i, y * 8 + j) != bg) return false;
        return true;
    }
    // The glyph rows of cell (x, y) as read back from the output (foreground pixels set).
    std::vector<uint8_t> glyphRows(int x, int y) const {
        const mivra::RGBA fg = c.paletteColor(c.cell(x, y).colour & 15);
        std::vector<uint8_t> rows(8);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if (out.at(x * 8 + i, y * 8 + j) == fg) rows[j] |= uint8_t(0x80 >> i);
        return rows;
    }
};

TEST(ConsoleRender, GlyphsComeFromTheFontAndUnknownCodePointsShowNotDef) {
    Rendered r;
    r.c.setForeground(15);
    r.c.print("A\u4E00\u0001\u3000");
    r.c.render();
    EXPECT_EQ(r.glyphRows(1, 0), std::vector<uint8_t>(NOT_DEF, NOT_DEF + 8));
    EXPECT_TRUE(r.cellIsBlank(2, 0));
    EXPECT_TRUE(r.cellIsBlank(3, 0));
    EXPECT_FALSE(r.cellIsBlank(0, 0));
}

TEST(ConsoleRender, BoldUnderlineAndBlinkChangeTheGlyphRows) {
    Rendered r;
    r.c.setForeground(15);
    r.c.print("\u2590"); // right half block: rows of 0x0F
    CCLInterpreter(r.c).interpret("<b>\u258F</b><u>\u3000</u><blink>\u2588</blink>");
    r.c.render();
    EXPECT_EQ(r.glyphRows(1, 0), std::vector<uint8_t>(8, 0xC0)); // 0x80 | 0x80 >> 1
    EXPECT_EQ(r.glyphRows(2, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(r.glyphRows(3, 0), std::vector<uint8_t>(8, 0xFF)); // blink on at the start
}

TEST(ConsoleRender, UnchangedRenderWritesNothing) {
    Rendered r;
    r.c.print("hello");
    r.c.render();
    for (mivra::RGBA& p : r.out.pixels) p = {9, 9, 9, 9};
    r.c.render();
    EXPECT_TRUE(r.c.getUpdateRect().empty());
    r.c.render();
    for (const mivra::RGBA& p : r.out.packed()) ASSERT_EQ(p, (mivra::RGBA{9, 9, 9, 9}));
}

TEST(ConsoleRender, RewritingTheSameCellsChangesNothing) {
    Rendered r;
    r.c.print("hello");
    r.c.render();
    r.c.clearCells();
    r.c.setCursor(0, 0);
    r.c.print("hello");
    EXPECT_TRUE(r.c.getUpdateRect().empty());
}

TEST(ConsoleRender, UpdateRectIsTheChangedCellsGrownByTheGlowRadius) {
    Rendered r(plainOptions(), 576, 414);
    r.c.setCursor(4, 3);
    r.c.print("x");
    // Cell (4, 3) at scale 2 and offset (32, 47) is (96, 95)-(112, 111); the radius is 20.
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{76, 75, 132, 131}));
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{76, 75, 132, 131})); // asked twice, compared once
}

TEST(ConsoleRender, ChangingOnePaletteColourRedrawsExactlyTheCellsUsingIt) {
    Rendered r;
    r.c.setCursor(2, 1);
    CCLInterpreter(r.c).interpret("<blue>ab</blue> <on_blue>c</on_blue> <red>d</red>");
    r.c.setCursor(5, 7);
    CCLInterpreter(r.c).interpret("<blue>e</blue>");
    r.c.render();

    r.c.setPaletteColor(4, {10, 200, 30, 255});
    const rect_t update = r.c.getUpdateRect();
    EXPECT_EQ(update, (rect_t{2 * 8, 1 * 8, 6 * 8, 8 * 8}).grown(10).clipped(256, 160));
    std::vector<std::pair<int, int>> dirty;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            if (r.c.dirtyBytes()[y * 32 + x]) dirty.emplace_back(x, y);
    EXPECT_EQ(dirty, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {5, 1}, {5, 7}}));

    r.c.render();
    EXPECT_EQ(r.out.at(5 * 8, 1 * 8), (mivra::RGBA{10, 200, 30, 255})); // background of 'c'
    EXPECT_TRUE(r.c.getUpdateRect().empty());
}

TEST(ConsoleRender, BlinkFlipsEveryHalfSecondAtAPeriodOf1000ms) {
    CSX_Options o = plainOptions();
    o.blinkTime = 1000;
    Rendered r(o);
    r.c.setCursor(3, 2);
    CCLInterpreter(r.c).interpret("<blink>X</blink>Y");
    r.c.render();

    std::vector<int> flips, redraws;
    bool on = r.c.blinkOn();
    for (int tick = 1; tick <= 125; ++tick) {
        r.c.advanceTime(1.0 / 60);
        if (r.c.blinkOn() != on) flips.push_back(tick), on = r.c.blinkOn();
        if (!r.c.getUpdateRect().empty()) {
            redraws.push_back(tick);
            EXPECT_TRUE(r.c.dirtyBytes()[2 * 32 + 3]);
            EXPECT_FALSE(r.c.dirtyBytes()[2 * 32 + 4]); // the plain cell beside it stays
            r.c.render();
            EXPECT_EQ(r.cellIsBlank(3, 2), !r.c.blinkOn());
        }
    }
    // 30 ticks of 1/60 s reach 0.5 s up to rounding: the flip lands on tick 30 or 31.
    ASSERT_EQ(flips.size(), 4u);
    for (size_t i = 0; i < flips.size(); ++i) EXPECT_NEAR(flips[i], 30 * int(i + 1), 1);
    EXPECT_EQ(redraws, flips);
}

TEST(ConsoleRender, TwoUpdatesBeforeOneRenderDrawWhatBothFound) {
    CSX_Options o = plainOptions();
    o.blinkTime = 1000;
    Rendered r(o);
    CCLInterpreter(r.c).interpret("<blink>X</blink>");
    r.c.render();
    r.c.advanceTime(0.6); // blink off
    EXPECT_FALSE(r.c.getUpdateRect().empty());
    r.c.setCursor(10, 10);
    r.c.print("y"); // a second update before the render: the blink cell must not be forgotten
    EXPECT_FALSE(r.c.getUpdateRect().empty());
    r.c.render();
    EXPECT_TRUE(r.cellIsBlank(0, 0));
    EXPECT_FALSE(r.cellIsBlank(10, 10));
}

TEST(ConsoleRender, WithoutOutputCachingEveryUpdateIsTheWholeOutput) {
    CSX_Options o = plainOptions();
    o.allowOutputCaching = false;
    Rendered r(o);
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{0, 0, 256, 160}));
    r.c.render();
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{0, 0, 256, 160}));
}

TEST(ConsoleRender, ChangingTheBorderColourUpdatesTheWholeOutput) {
    Rendered r(plainOptions(), 576, 414);
    EXPECT_TRUE(r.c.getUpdateRect().empty());
    r.c.setPaletteColor(0, {0, 0, 0, 200}); // the margin shows palette colour 0
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{0, 0, 576, 414}));
    r.c.render();
    EXPECT_EQ(r.out.at(0, 0), (mivra::RGBA{0, 0, 0, 200}));
    EXPECT_EQ(r.out.at(575, 413), (mivra::RGBA{0, 0, 0, 200}));
}

TEST(ConsoleRender, BlendModeZeroMixesByTheEffectsAlpha) {
    CSX_Options o = plainOptions();
    o.blendMode = 0;
    Rendered r(o);
    for (mivra::RGBA& p : r.out.pixels) p = {100, 50, 25, 80};
    r.c.setCursor(1, 1);
    r.c.setBackground(15);
    r.c.print(" ");
    r.c.render();
    EXPECT_EQ(r.out.at(0, 0), (mivra::RGBA{100, 50, 25, 80}));  // transparent colour 0: unchanged
    EXPECT_EQ(r.out.at(8, 8), (mivra::RGBA{255, 255, 255, 255})); // opaque white: replaced

    r.c.setPaletteColor(15, {255, 255, 255, 128});
    for (mivra::RGBA& p : r.out.pixels) p = {100, 50, 25, 80};
    r.c.render();
    // (255 x 128 + 100 x 127) / 255 = 177.8 and so on, each rounded down.
    EXPECT_EQ(r.out.at(9, 9), (mivra::RGBA{177, 152, 140, 104}));
}

TEST(ConsoleRender, ANewOutputBufferIsWrittenWhole) {
    Rendered r;
    Output second(256, 160, {7, 7, 7, 7});
    second.attach(r.c);
    EXPECT_EQ(r.c.getUpdateRect(), (rect_t{0, 0, 256, 160}));
    r.c.render();
    EXPECT_EQ(second.packed(), r.out.packed());
}

TEST(ConsoleRender, RenderBeforeSizeOrOutputDoesNothingHarmful) {
    CSX_Console c;
    c.render();
    EXPECT_TRUE(c.getUpdateRect().empty());
    testutil::makeGrid(c);
    c.print("x");
    c.render();
    EXPECT_TRUE(c.getUpdateRect().empty());
}

TEST(ConsoleRenderDeathTest, InvalidOptionsAreABrokenPrecondition) {
    CSX_Console c;
    CSX_Options o;
    o.blendMode = 2;
    EXPECT_DEATH(c.options(o), "blendMode");
    o = {};
    o.alignY = 3;
    EXPECT_DEATH(c.options(o), "align");
    o = {};
    o.borderColor = 16;
    EXPECT_DEATH(c.options(o), "borderColor");
}

} // namespace
} // namespace consolix
