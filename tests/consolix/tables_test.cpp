// The console's tables: font ranges and glyphs, palettes, code page 437 and the noise table.

#include <gtest/gtest.h>

#include <vector>

#include "consolix/cp437.h"
#include "consolix/font.h"
#include "consolix/noise.h"
#include "consolix/palette.h"

namespace consolix {

// Declared with extern so the tests below can check the glyph table's byte length and end address
// and the noise table's entry count.
extern const unsigned char kFontGlyphs[];
extern const std::size_t kFontGlyphsSize;
extern const std::size_t NOISE_16x16Size;

namespace {

// Copies the eight row bytes the builtin font gives for code point c, so EXPECT_EQ compares glyphs
// by content and prints both sides on failure.
std::vector<uint8_t> glyph(uint32_t c) {
    const uint8_t* g = getGlyphData(BUILTIN_FONTS[0], c);
    return {g, g + 8};
}

const std::vector<uint8_t> kBlank(8, 0);
// The rows of the not-defined glyph, which the tests below expect for every code point outside the
// font's ranges.
const std::vector<uint8_t> kNotDef(NOT_DEF, NOT_DEF + 8);

TEST(BuiltinFont, HasEighteenRangesInOrderAndOneGlyphTable) {
    const CSX_FontDesc& f = BUILTIN_FONTS[0];
    EXPECT_EQ(f.glyphWidth, 8);
    EXPECT_EQ(f.glyphHeight, 8);
    // ASSERT rather than EXPECT: the checks below read ranges[16] and ranges[17], so a shorter
    // range table must stop the test first.
    ASSERT_EQ(f.rangeCount, 18u);
    EXPECT_EQ(f.ranges[0].first, 0x0000u);
    EXPECT_EQ(f.ranges[16].first, 0x3000u);
    EXPECT_EQ(f.ranges[17].end, 0xFF5Fu);
    // 815 glyphs of eight one-byte rows each.
    EXPECT_EQ(kFontGlyphsSize, 815u * 8);
    // The last range's 95 glyphs end exactly where the glyph table ends, so no bytes sit unused
    // after it.
    EXPECT_EQ(f.ranges[17].data + 95 * 8, kFontGlyphs + kFontGlyphsSize);
}

TEST(BuiltinFont, SharedRangesAndU3000AreBlankAndOthersShowNotDef) {
    // C0 and C1 control codes and U+3000 give all-zero rows; code points outside the ranges, up to
    // 0xFFFFFFFF, give the not-defined glyph.
    for (uint32_t c : {0x0000u, 0x0001u, 0x001Fu, 0x0080u, 0x0085u, 0x009Fu, 0x3000u}) EXPECT_EQ(glyph(c), kBlank) << c;
    for (uint32_t c : {0x4E00u, 0x0100u, 0x2270u, 0xFF5Fu, 0x1F600u, 0xFFFFFFFFu}) EXPECT_EQ(glyph(c), kNotDef) << c;
    EXPECT_EQ(getGlyphData(BUILTIN_FONTS[0], 0x01), getGlyphData(BUILTIN_FONTS[0], 0x1F)); // one shared glyph
}

TEST(BuiltinFont, GlyphsMadeHereAreWhereTheirCodePointsSay) {
    // Each byte is one row, top to bottom, with the high bit as the leftmost pixel: 0xF0 fills the
    // left four pixels, so U+258C is the left half and U+2590 the right.
    EXPECT_EQ(glyph(0x2588), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(glyph(0x2580), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(glyph(0x2584), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(glyph(0x258C), std::vector<uint8_t>(8, 0xF0));
    EXPECT_EQ(glyph(0x2590), std::vector<uint8_t>(8, 0x0F));
    EXPECT_EQ(glyph(0x259F), (std::vector<uint8_t>{0x0F, 0x0F, 0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(glyph(0xFF21), glyph('A')); // fullwidth forms show their ASCII letter
    EXPECT_NE(glyph('A'), kBlank);
    EXPECT_NE(glyph(0x23CE), kNotDef); // the return symbol is drawn
    for (uint32_t c : {0x2191u, 0x2193u, 0x2192u, 0x25B2u, 0x25BCu, 0x25A0u, 0x2591u, 0x2500u})
        EXPECT_NE(glyph(c), kNotDef) << std::hex << c; // used by the console program
}

TEST(Palettes, MatchTheTableAndItsRules) {
    EXPECT_EQ(PALETTE_DATA[0][1], 0x800000FFu);
    EXPECT_EQ(predefinedColor(7, 15), (mivra::RGBA{0xEB, 0xDB, 0xB2, 255}));
    EXPECT_EQ(predefinedColor(6, 0), (mivra::RGBA{0, 0, 0, 0}));
    EXPECT_EQ(PALETTE_DATA[1], PALETTE_DATA[5]);
    // Entry 0 of every palette is fully transparent, and entries 1 to 15 are fully opaque.
    for (int p = 0; p < kPaletteCount; ++p) {
        EXPECT_EQ(predefinedColor(p, 0).a, 0);
        for (int i = 1; i < 16; ++i) EXPECT_EQ(predefinedColor(p, i).a, 255);
    }
    EXPECT_EQ(colorIndexByName("orange"), 3);
    EXPECT_EQ(colorIndexByName("lblue"), 12);
    EXPECT_EQ(colorIndexByName("white"), 15);
    // An unknown name gives -1.
    EXPECT_EQ(colorIndexByName("purple"), -1);
}

TEST(CodePage437, MapsControlsLettersAndBlocks) {
    const std::pair<int, uint16_t> cases[] = {{0x00, 0x0000}, {0x01, 0x263A}, {0x0F, 0x263C}, {0x1F, 0x25BC},
                                              {0x41, 'A'},     {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7},
                                              {0xB0, 0x2591},  {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE0, 0x03B1},
                                              {0xFE, 0x25A0},  {0xFF, 0x00A0}};
    // Streaming the code names the failing table index.
    for (const auto& [code, unicode] : cases) EXPECT_EQ(CP437_TO_UNICODE[code], unicode) << code;
}

TEST(NoiseTable, StartsWithTheGivenRowsAndStaysInRange) {
    // ASSERT first, because the loop below reads all 256 entries.
    ASSERT_EQ(NOISE_16x16Size, 256u);
    for (size_t i = 0; i < NOISE_GIVEN_ROWS.size(); ++i) EXPECT_EQ(NOISE_16x16[i], NOISE_GIVEN_ROWS[i]);
    EXPECT_EQ(NOISE_16x16[16], 233);
    int sum = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_LE(NOISE_16x16[i], 254);
        sum += NOISE_16x16[i];
    }
    // Every value stays within 0 to 254, and the mean stays within 2 of 127.
    EXPECT_NEAR(sum / 256.0, 127, 2);
}

} // namespace
} // namespace consolix
