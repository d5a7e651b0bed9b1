// Text: the editor's font subset, layout (kerning, spacing, 1/8-pixel shifts), the glyph cache,
// UTF-8 decoding, alignment, clipping and refusal of absurd sizes.

#include "mivra/graphics/font.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mivra/graphics/utf8.h"
#include "tests/mivra/graphics/guarded_image.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

using testutil::GuardedImage;

// The background is fully transparent, so any drawing changes it. The ink's alpha of 200 differs
// from every other alpha used, which lets tests find glyph pixels by alpha. The guard value
// matches neither colour.
constexpr RGBA kBackground{0, 0, 0, 0};
constexpr RGBA kInk{255, 255, 255, 200};
constexpr RGBA kGuard{1, 2, 3, 4};

// Collects the positions the font's iterator reports, in callback order, so layouts can be
// compared without drawing anything.
std::vector<GlyphPosition> layOut(const Font& font, std::string_view text, float size, float spacing, float x,
                                  float y) {
    std::vector<GlyphPosition> glyphs;
    font.iterateCharacterPositions(text, size, spacing, x, y, [&](const GlyphPosition& g) { glyphs.push_back(g); });
    return glyphs;
}

// Checks the embedded font bytes directly through stb_truetype. Glyph index 0 is the missing
// glyph, so each listed code point needs a non-zero index. The font must kern the pair A, V closer
// and leave H, H unkerned.
TEST(EditorFont, HasTheGlyphsTheEditorDrawsAndKernsAV) {
    stbtt_fontinfo info;
    ASSERT_NE(stbtt_InitFont(&info, plugin::kEditorFont, 0), 0);
    std::vector<char32_t> needed;
    for (char32_t c = 0x20; c < 0x7F; ++c) needed.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) needed.push_back(c);
    for (char32_t c : {0x2190, 0x2191, 0x2192, 0x2193, 0x23CE, 0x2026, 0x2212, 0x2013, 0xFFFD}) needed.push_back(c);
    // On failure the code point is printed in hex.
    for (char32_t c : needed) EXPECT_NE(stbtt_FindGlyphIndex(&info, int(c)), 0) << std::hex << uint32_t(c);
    int x0, y0, x1, y1;
    EXPECT_NE(stbtt_GetGlyphBox(&info, stbtt_FindGlyphIndex(&info, 'x'), &x0, &y0, &x1, &y1), 0);
    EXPECT_LT(stbtt_GetCodepointKernAdvance(&info, 'A', 'V'), 0);
    EXPECT_EQ(stbtt_GetCodepointKernAdvance(&info, 'H', 'H'), 0);
}

class FontTest : public ::testing::Test {
protected:
    Font font{plugin::editorFont()};
};

TEST_F(FontTest, AThenVIsKerned) {
    const float size = 40;
    // The second glyph of "AV" is compared with a V laid out alone at A's unkerned advance, which
    // is the font-unit advance × scale. A negative kern moves the first V's box to the left of the
    // lone one.
    const GlyphPosition v = layOut(font, "AV", size, 0, 0, 0)[1];
    int advance, bearing;
    stbtt_fontinfo info;
    stbtt_InitFont(&info, plugin::kEditorFont, 0);
    stbtt_GetCodepointHMetrics(&info, 'A', &advance, &bearing);
    const GlyphPosition alone = layOut(font, "V", size, 0, float(advance) * font.scaleForPixelHeight(size), 0)[0];
    EXPECT_LT(v.box.minX, alone.box.minX);
}

// Spacing is added to the pen after each glyph, so glyph i moves by 2i whole pixels (the third H
// by 4). Because 2 is a whole number, the subpixel shift is unchanged.
TEST_F(FontTest, LetterSpacingAddsExactlyItsPixels) {
    const auto plain = layOut(font, "HHH", 17, 0, 0, 0);
    const auto spaced = layOut(font, "HHH", 17, 2, 0, 0);
    ASSERT_EQ(plain.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spaced[i].box.minX - plain[i].box.minX, int(2 * i));
        EXPECT_EQ(spaced[i].xShift, plain[i].xShift);
    }
}

TEST_F(FontTest, ShiftsAreEighthsAndNearlyWholeRoundsToOne) {
    struct Case {
        float x;
        float shift;
        int pixel;
    };
    // The fraction is rounded to eighths. 0.06 × 8 = 0.48 gives shift 0, 0.07 × 8 = 0.56 gives
    // 0.125, and 0.95 × 8 = 7.6 gives a full 1.0 rather than moving to the next pixel.
    const Case cases[] = {{10.0f, 0.0f, 10}, {10.95f, 1.0f, 10}, {10.5f, 0.5f, 10}, {10.06f, 0.0f, 10}, {10.07f, 0.125f, 10}};
    for (const Case& c : cases) {
        const GlyphPosition g = layOut(font, "x", 12, 0, c.x, 0)[0];
        EXPECT_EQ(g.xShift, c.shift) << c.x;
    }
    // Each TEST_F builds a new fixture, so this Font's cache holds only what this test draws.
    GuardedImage<RGBA> img(64, 32, kBackground, kGuard);
    fillText(img.ref(), font, "x", 12, 0, kInk, 10.0f, 20.0f);
    fillText(img.ref(), font, "x", 12, 0, kInk, 10.95f, 20.0f);
    EXPECT_EQ(font.glyphCache().size(), 2u); // xShift 0 and xShift 1 are separate entries
}

TEST_F(FontTest, DrawingTwiceRasterisesEachGlyphOnce) {
    GuardedImage<RGBA> img(200, 40, kBackground, kGuard);
    fillText(img.ref(), font, "Pitch Formant", 14, 0, kInk, 3, 20);
    const uint64_t rendered = font.glyphCache().rasterisedCount();
    EXPECT_EQ(rendered, font.glyphCache().size()); // every entry rendered once; the space has none
    // "Pitch Formant" has 11 distinct letters (t appears twice). One letter at different subpixel
    // shifts can need more than one entry, so the check is at least 11, not exactly 11.
    EXPECT_GE(rendered, 11u);
    fillText(img.ref(), font, "Pitch Formant", 14, 0, kInk, 3, 20);
    // The second drawing finds every glyph in the cache, so nothing is rasterised again.
    EXPECT_EQ(font.glyphCache().rasterisedCount(), rendered);
}

TEST_F(FontTest, InvalidUtf8DrawsTheReplacementCharacter) {
    GuardedImage<RGBA> bad(40, 40, kBackground, kGuard);
    GuardedImage<RGBA> replacement(40, 40, kBackground, kGuard);
    // The lone 0xFF byte must draw the same pixels as the UTF-8 encoding of U+FFFD. Checking pixel
    // (15, 15) shows that this glyph is not blank.
    fillText(bad.ref(), font, "\xff", 20, 0, kInk, 5, 25);
    fillText(replacement.ref(), font, "\xEF\xBF\xBD", 20, 0, kInk, 5, 25);
    EXPECT_EQ(bad.storage, replacement.storage);
    EXPECT_NE(bad.at(15, 15), kBackground);
}

TEST_F(FontTest, EmptyTextAndAbsurdSizesDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GuardedImage<RGBA> img(32, 32, kBackground, kGuard);
    const auto before = img.storage;
    fillText(img.ref(), font, "", 12, 0, kInk, 5, 20);
    // Each call here must draw nothing: sizes that are NaN, infinite or 1e6 and above, NaN
    // spacing, an infinite x, and a centred anchor far above the image.
    for (float size : {nan, inf, 1e30f, 3e38f, 1e6f}) fillText(img.ref(), font, "Wy", size, 0, kInk, 5, 20);
    fillText(img.ref(), font, "Wy", 12, nan, kInk, 5, 20);
    fillText(img.ref(), font, "Wy", 12, 0, kInk, inf, 20);
    fillText(img.ref(), font, "Wy", 12, 0, kInk, 5, -1e30f, HorizontalAlignment::center, VerticalAlignment::center);
    EXPECT_EQ(img.storage, before);
    EXPECT_EQ(font.glyphCache().rasterisedCount(), 0u); // nothing of 2048 pixels or more was rendered
}

TEST_F(FontTest, CentredTextIsCentredOnTheFlooredAnchorByItsMeasuredBox) {
    GuardedImage<RGBA> img(120, 60, kBackground, kGuard);
    // measureText uses the same size and spacing as the drawing below, so the two boxes can be
    // compared.
    const box2i measured = font.measureText("Gain -3 dB", 13, 1);
    fillText(img.ref(), font, "Gain -3 dB", 13, 1, kInk, 60.0f, 30.0f, HorizontalAlignment::center,
             VerticalAlignment::center);
    // Alpha marks every glyph box; their union is the measured box moved to the anchor (a whole
    // pixel, so drawing lays the glyphs out exactly as measuring did).
    box2i touched;
    // Every pixel of a glyph box takes the ink's alpha even where coverage is 0, so the union of
    // pixels with alpha 200 is the union of the glyph boxes.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y).a == kInk.a) touched = touched.expand(box2i(x, y, x + 1, y + 1));
    // The box centre uses integer division. For example, a box from 0 to 71 has centre 35, which
    // moves it by 60 - 35 = 25.
    const int ox = 60 - (measured.minX + measured.maxX) / 2;
    const int oy = 30 - (measured.minY + measured.maxY) / 2;
    EXPECT_EQ(touched, measured.translate(ox, oy));
}

TEST_F(FontTest, GlyphsPastTheEdgeAreClippedAndKeepTheAlphaRule) {
    GuardedImage<RGBA> img(20, 20, kBackground, kGuard);
    // Starting at x = -7.5 puts part of W left of column 0, and the 30-pixel glyphs run past the
    // right edge. Clipping must leave the guard band intact while pixels at both ends still
    // receive ink.
    fillText(img.ref(), font, "WM", 30, 0, kInk, -7.5f, 12);
    EXPECT_TRUE(img.guardIntact());
    EXPECT_EQ(img.at(0, 5).a, kInk.a);
    EXPECT_EQ(img.at(15, 5).a, kInk.a);
}

// Every pixel of a glyph's box blends r, g and b by the glyph's coverage K there, rounded:
// (ink x K + old x (255 - K) + 128) >> 8 (so full coverage of 250 gives 249); alpha takes the
// ink's, whatever K is.
TEST_F(FontTest, GlyphPixelsBlendByTheirCoverageAndTakeTheInksAlpha) {
    // The old alpha, 10, differs from the ink's 200, so replacing alpha and blending it would give
    // different results.
    const RGBA old{40, 80, 120, 10}, ink{250, 130, 10, 200};
    GuardedImage<RGBA> img(32, 32, old, kGuard);
    fillText(img.ref(), font, "W", 20, 0, ink, 6.0f, 24.0f);
    // Laying out at (0, 0) gives the same subpixel fractions as (6, 24), because both offsets are
    // whole pixels. The box is then shifted by (6, 24) below.
    const GlyphPosition g = layOut(font, "W", 20, 0, 0, 0)[0]; // the same fractions as at (6, 24)
    const uint64_t rendered = font.glyphCache().rasterisedCount();
    // The key is the same one fillText used, so the cache returns the bitmap it drew. The
    // following assertion confirms that nothing new was rasterised.
    const ImageRef<L8> coverage = font.glyphCache().requestGlyph({g.codepoint, g.scale, g.xShift, g.yShift},
                                                                 g.box.width(), g.box.height());
    ASSERT_EQ(font.glyphCache().rasterisedCount(), rendered) << "the bitmap fillText drew";
    // At coverage 0, red gives (40 × 255 + 128) >> 8 = 40, so the old colour stays. At coverage
    // 255, ink red gives 249.
    const auto blend = [](int colour, int was, int k) { return uint8_t((colour * k + was * (255 - k) + 128) >> 8); };
    int none = 0, full = 0, partial = 0;
    for (int y = 0; y < coverage.h; ++y)
        for (int x = 0; x < coverage.w; ++x) {
            const int k = coverage.pixel(x, y).l;
            const RGBA want{blend(ink.r, old.r, k), blend(ink.g, old.g, k), blend(ink.b, old.b, k), ink.a};
            ASSERT_EQ(img.at(6 + g.box.minX + x, 24 + g.box.minY + y), want) << x << ", " << y << ": coverage " << k;
            none += k == 0;
            full += k == 255;
            partial += k > 0 && k < 255;
        }
    // The bitmap must contain empty, full and partial coverage so that every part of the blend
    // formula is checked.
    EXPECT_GT(none, 0);
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 10);
}

TEST_F(FontTest, HeightOfxIsTheTopOfItsBox) {
    stbtt_fontinfo info;
    stbtt_InitFont(&info, plugin::kEditorFont, 0);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBox(&info, stbtt_FindGlyphIndex(&info, 'x'), &x0, &y0, &x1, &y1);
    // The x-height is the top of x's box, y1, scaled by the pixel size over ascent minus descent.
    EXPECT_FLOAT_EQ(font.getHeightOfx(20), float(y1) * 20.0f / float(font.ascent() - font.descent()));
}

TEST(GlyphKeyOrder, ScaleThenYShiftThenCodePointThenXShift) {
    const GlyphKeyOrder less;
    struct Case {
        const char* what;
        GlyphKey smaller, larger;
    };
    // The fields run code point, scale, x shift, y shift. In each case the fields that decide
    // earlier are equal, and every later field points the other way, so only the field named can
    // produce the order.
    const Case cases[] = {
        {"scale decides first", {99, 0.1f, 1, 1}, {1, 0.2f, 0, 0}},
        {"then the y shift", {99, 0.1f, 1, 0}, {1, 0.1f, 0, 0.125f}},
        {"then the code point", {1, 0.1f, 1, 0.5f}, {2, 0.1f, 0, 0.5f}},
        {"then the x shift", {1, 0.1f, 0.25f, 0.5f}, {1, 0.1f, 0.375f, 0.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(less(c.smaller, c.larger)) << c.what;
        EXPECT_FALSE(less(c.larger, c.smaller)) << c.what;
    }
    // Equal keys compare as not less, so the comparison is irreflexive.
    EXPECT_FALSE(less(GlyphKey{1, 0.1f, 0, 0}, GlyphKey{1, 0.1f, 0, 0}));
}

TEST(Utf8, DecodesValidTextAndReplacesEachBadSequence) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    };
    // C0 AF gives two replacements, one for the invalid lead and one for the stray continuation.
    // E0 80 AF gives one. In "\xE2\x86z" the 'z' is not consumed by the truncated sequence.
    const Case cases[] = {
        {"ascii", "Ab", U"Ab"},
        {"two bytes", "\xC3\xA9", U"\u00e9"},
        {"three bytes", "\xE2\x86\x91", U"\u2191"},
        {"four bytes", "\xF0\x9F\x8E\xB5", U"\U0001F3B5"},
        {"stray continuation", "\x80z", U"\ufffdz"},
        {"truncated at the end", "a\xE2\x86", U"a\ufffd"},
        {"truncated before ascii", "\xE2\x86z", U"\ufffdz"},
        {"overlong", "\xC0\xAF", U"\ufffd\ufffd"},
        {"overlong three", "\xE0\x80\xAF", U"\ufffd"},
        {"surrogate", "\xED\xA0\x80", U"\ufffd"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\ufffd"},
        {"invalid lead", "\xFF\xFE", U"\ufffd\ufffd"},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // decodeUTF8 returns one code point starting at `at` and advances `at` past the bytes it
        // used. The loop relies on each call advancing it.
        for (size_t at = 0; at < c.bytes.size();) decoded.push_back(decodeUTF8(c.bytes, at));
        EXPECT_EQ(decoded, c.expected) << c.what;
    }
}

} // namespace
} // namespace mivra
