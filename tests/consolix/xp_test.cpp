// The REXPaint reader: the generated pictures, layer masks, colour mapping, clipping, and the
// inputs it refuses without touching the grid.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "consolix/console.h"
#include "consolix/cp437.h"
#include "consolix/palette.h"
#include "consolix/pictures.h"
#include "consolix/xp.h"
#include "tests/consolix/testutil.h"
#include "tools/assets/xpwrite.h"

namespace consolix {
namespace {

namespace xa = consolix::assets;
using testutil::cellsText;

// Inflates one gzip member with zlib; windowBits 16 + 15 selects gzip framing with a 32 KB window.
// The output buffer is fixed at 1 MiB, and a single Z_FINISH call must reach the stream end.
std::vector<uint8_t> inflateMember(std::span<const uint8_t> gz) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 16 + 15), Z_OK); // gzip framing read by zlib: an independent reader
    std::vector<uint8_t> out(1 << 20);
    z.next_in = const_cast<Bytef*>(gz.data());
    z.avail_in = uInt(gz.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// Reads a signed 32-bit little-endian value starting at byte offset at.
int32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return int32_t(uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24);
}

// A console of 32 x 20 with palette 7, the palette the pictures were drawn in.
struct Screen {
    CSX_Console c;
    Screen(int palette = 7) {
        testutil::makeGrid(c);
        // Copies the 16 colours of the chosen palette into the console, so nearest-colour mapping
        // picks among them.
        for (int i = 0; i < 16; ++i) c.setPaletteColor(i, predefinedColor(palette, i));
    }
    // Bit l of mask selects layer l: the default draws every layer, and 1 draws only layer 0.
    void draw(std::span<const uint8_t> picture, uint32_t mask = ~0u) { XPInterpreter::draw(c, picture, mask); }
};

TEST(EmbeddedPictures, AreSingleGzipMembersWithTheirLayersAndSizes) {
    struct Expect {
        std::span<const uint8_t> bytes;
        size_t inflated;
        int layers;
    };
    for (const Expect& e : {Expect{bootPicture(), 38456, kBootPictureLayers}, Expect{menuPicture(), 6416, kMenuPictureLayers}}) {
        // 18 bytes is the 10-byte header plus the 8-byte trailer.
        ASSERT_GE(e.bytes.size(), 18u);
        EXPECT_EQ(e.bytes[3], 0); // no optional header fields: the header is exactly 10 bytes
        const std::vector<uint8_t> d = inflateMember(e.bytes);
        EXPECT_EQ(d.size(), e.inflated);
        // The inflated data starts with version -1, followed by the layer count.
        EXPECT_EQ(le32(d, 0), -1);
        EXPECT_EQ(le32(d, 4), e.layers);
        for (int l = 0; l < e.layers; ++l) {
            // Each layer is 8 bytes of width and height plus 32 * 20 cells of 10 bytes, 6408 in
            // all. So the boot picture's 38456 bytes are 8 + 6 * 6408, and the menu's 6416 are 8 +
            // 6408.
            EXPECT_EQ(le32(d, 8 + size_t(l) * 6408), 32);
            EXPECT_EQ(le32(d, 12 + size_t(l) * 6408), 20);
        }
    }
}

TEST(EmbeddedPictures, BootScreenShowsItsNameFrameAndBarSteps) {
    Screen s;
    // Mask 1 draws layer 0 only.
    s.draw(bootPicture(), 1);
    EXPECT_EQ(cellsText(s.c, 9, 14, 14), "VELMOR OS v0.1");
    EXPECT_EQ(cellsText(s.c, 0, 0, 3), "\u250C\u2500\u2500");
    EXPECT_EQ(cellsText(s.c, 8, 16, 6), "\u2588\u2591\u2591\u2591\u2591 ");
    EXPECT_EQ(s.c.cell(13, 16).glyph, 0u); // the bar's empty part: layer 1 not drawn
    EXPECT_EQ(s.c.cell(0, 0).colour >> 4, 0); // background (40, 40, 40) is colour 0 of palette 7

    Screen all;
    all.draw(bootPicture());
    EXPECT_EQ(all.c.cell(13, 16).glyph, 0x2592u);         // layer 1: medium shade
    EXPECT_EQ(all.c.cell(20, 16).glyph, 0x2593u);         // layer 3: dark shade
    EXPECT_EQ(all.c.cell(21, 16).glyph, 0x2588u);         // layer 4: full blocks ...
    EXPECT_EQ(all.c.cell(21, 16).colour & 15, 6);         // ... in (104, 157, 106), colour 6
    EXPECT_EQ(all.c.cell(26, 1).colour & 15, 4);          // layer 5: sparkle in (69, 133, 136)
    EXPECT_EQ(all.c.cell(9, 14), s.c.cell(9, 14));        // transparent cells of upper layers
}

TEST(EmbeddedPictures, MenuFrameIsBlocksWithBlankCellsForTheTexts) {
    Screen s;
    s.draw(menuPicture());
    EXPECT_EQ(s.c.cell(0, 0).glyph, 0x2588u);
    EXPECT_EQ(s.c.cell(5, 0).glyph, 0x2580u);
    EXPECT_EQ(s.c.cell(5, 19).glyph, 0x2584u);
    EXPECT_EQ(s.c.cell(0, 5).glyph, 0x258Cu);
    EXPECT_EQ(s.c.cell(31, 5).glyph, 0x2590u);
    EXPECT_EQ(s.c.cell(1, 17).glyph, 0x2500u);
    EXPECT_EQ(s.c.cell(2, 2).glyph, 0u);
    EXPECT_EQ(s.c.cell(0, 0).colour & 15, 15); // (235, 219, 178)
    EXPECT_EQ(s.c.cell(1, 17).colour & 15, 12); // (131, 165, 152)
}

TEST(XPReader, MaskZeroReadsThePictureButDrawsNothing) {
    Screen s;
    // Mask 0 still reads the whole picture, but every layer is masked out, so the printed text
    // must survive.
    s.c.print("keep");
    const std::string before = testutil::gridText(s.c);
    s.draw(bootPicture(), 0);
    EXPECT_EQ(testutil::gridText(s.c), before);
}

// One layer of w x h cells, each `code` in (fg, bg).
xa::XPPicture picture(int w, int h, uint32_t code, xa::XPColor fg, xa::XPColor bg, int layers = 1) {
    // Every layer repeats the same w x h cell.
    xa::XPPicture p;
    for (int i = 0; i < layers; ++i) p.layers.emplace_back(w, h, xa::XPCell{code, fg, bg});
    return p;
}

// Encodes the picture and wraps it in one gzip member, the form the reader takes.
std::vector<uint8_t> gz(const xa::XPPicture& p) { return xa::gzipMember(xa::encodeXP(p)); }

TEST(XPReader, ColoursMapToTheNearestPaletteEntry) {
    Screen s(6);
    s.draw(gz(picture(1, 1, 'A', {40, 40, 40}, {0x3B, 0x8E, 0xEA})));
    EXPECT_EQ(s.c.cell(0, 0).colour & 15, 0);  // (40, 40, 40) is nearest to black in palette 6
    EXPECT_EQ(s.c.cell(0, 0).colour >> 4, 12); // an exact entry maps to itself
    // The drawing state keeps the colours of the last cell drawn.
    EXPECT_EQ(s.c.state().foreground, 0);
    EXPECT_EQ(s.c.state().background, 12);
}

TEST(XPReader, TheFirstExactOrNearestEntryWins) {
    CSX_Console c;
    testutil::makeGrid(c);
    // Every entry starts far from black, so only the entries set below compete.
    for (int i = 0; i < 16; ++i) c.setPaletteColor(i, {200, 200, 200, 255});
    c.setPaletteColor(3, {2, 0, 0, 255}); // 3 x 2^2 = 12 from black
    c.setPaletteColor(5, {0, 1, 2, 255}); // 4 x 1 + 2 x 2^2 = 12: a tie
    EXPECT_EQ(XPInterpreter::nearestColor(c, 0, 0, 0), 3);
    c.setPaletteColor(5, {0, 0, 2, 255}); // 8: nearer
    EXPECT_EQ(XPInterpreter::nearestColor(c, 0, 0, 0), 5);
    c.setPaletteColor(9, {0, 0, 0, 255}); // exact
    EXPECT_EQ(XPInterpreter::nearestColor(c, 0, 0, 0), 9);
}

TEST(XPReader, CellsOutsideTheGridAreClippedAndTransparentCellsSkipped) {
    Screen s;
    // The picture's top-left cell goes to the cursor. Of the 40 x 25 cells, only the 2 x 2 block
    // at columns 30 to 31 and rows 18 to 19 lands on the grid.
    s.c.setCursor(30, 18);
    xa::XPPicture p = picture(40, 25, 0x41, {255, 255, 255}, {40, 40, 40});
    // Layer cell (1, 0) lands on grid cell (31, 18).
    p.layers[0].at(1, 0).bg = xa::kXPTransparent;
    s.draw(gz(p));
    EXPECT_EQ(s.c.cell(30, 18).glyph, uint32_t('A'));
    EXPECT_EQ(s.c.cell(31, 18), kBlankCell); // transparent
    EXPECT_EQ(s.c.cell(31, 19).glyph, uint32_t('A'));
    // Cells to the left of and above the cursor stay blank.
    EXPECT_EQ(s.c.cell(29, 18), kBlankCell);
    EXPECT_EQ(s.c.cell(30, 17), kBlankCell);
}

TEST(XPReader, CodesAreCodePage437WithTheControlSymbols) {
    Screen s;
    xa::XPPicture p = picture(4, 1, 0, {255, 255, 255}, {40, 40, 40});
    p.layers[0].at(0, 0).code = 0x01;
    p.layers[0].at(1, 0).code = 0x7F;
    p.layers[0].at(2, 0).code = 0x1DB; // only the low byte counts
    p.layers[0].at(3, 0).code = 0xFF;
    s.draw(gz(p));
    EXPECT_EQ(s.c.cell(0, 0).glyph, 0x263Au);
    EXPECT_EQ(s.c.cell(1, 0).glyph, 0x2302u);
    EXPECT_EQ(s.c.cell(2, 0).glyph, 0x2588u);
    EXPECT_EQ(s.c.cell(3, 0).glyph, 0x00A0u);
}

TEST(XPReader, DataEndingEarlyReadsAsZeros) {
    Screen s;
    xa::XPPicture p = picture(2, 2, 'A', {255, 255, 255}, {255, 0, 0});
    std::vector<uint8_t> raw = xa::encodeXP(p);
    raw.resize(8 + 8 + 10); // version, layer count, size, one cell
    // The 26 bytes hold only the first of the four cells; the rest read as zeros.
    s.draw(xa::gzipMember(raw));
    EXPECT_EQ(s.c.cell(0, 0).glyph, uint32_t('A'));
    EXPECT_EQ(s.c.cell(0, 1).glyph, 0u); // zeros: glyph U+0000 ...
    EXPECT_EQ(s.c.cell(0, 1).colour, 0);  // ... in the colours nearest to black
    EXPECT_EQ(s.c.cell(1, 1).glyph, 0u);
}

TEST(XPReader, AClaimedSizeLargerThanTheDataEndsWhereTheInflaterStopped) {
    Screen s;
    std::vector<uint8_t> member = gz(picture(1, 2, 'A', {255, 255, 255}, {40, 40, 40}));
    // The gzip trailer ends with the inflated size, little-endian, in its last four bytes; here
    // the claim becomes 0x10F0 = 4336.
    member[member.size() - 4] = 0xF0; // claims 0x...F0 bytes, far more than the 36 inflated
    member[member.size() - 3] = 0x10;
    s.draw(member);
    EXPECT_EQ(s.c.cell(0, 0).glyph, uint32_t('A'));
    EXPECT_EQ(s.c.cell(0, 1).glyph, uint32_t('A'));
}

TEST(XPReader, ThePictureBufferIsReusedForPicturesThatFit) {
    Screen s;
    s.draw(bootPicture());
    // The buffer already holds the 38456-byte boot picture. Drawing the smaller menu and then the
    // boot picture again must keep the same allocation.
    const size_t capacity = s.c.pictureBuffer().capacity;
    const uint8_t* data = s.c.pictureBuffer().data.get();
    EXPECT_GT(capacity, 38456u);
    s.draw(menuPicture());
    s.draw(bootPicture());
    EXPECT_EQ(s.c.pictureBuffer().capacity, capacity);
    EXPECT_EQ(s.c.pictureBuffer().data.get(), data);
}

// One refused input: its name becomes the test name, and input builds the bytes.
struct Refusal {
    const char* name;
    std::function<std::vector<uint8_t>()> input;
};

// Overwrites the first layer's width (bytes 8 to 11) and height (bytes 12 to 15) in little-endian
// order, then gzips the result. The last cases use it for 100000 x 100000 and for 65536 x 65537 =
// 2^32 + 65536, which wraps to 65536 in 32 bits.
std::vector<uint8_t> withLayerSize(int32_t w, int32_t h) {
    std::vector<uint8_t> raw = xa::encodeXP(picture(2, 2, 'A', {255, 255, 255}, {40, 40, 40}));
    for (int i = 0; i < 4; ++i) raw[8 + i] = uint8_t(uint32_t(w) >> (8 * i)), raw[12 + i] = uint8_t(uint32_t(h) >> (8 * i));
    return xa::gzipMember(raw);
}

// Each entry damages a valid member or picture in one way. 17 bytes is one short of header plus
// trailer; byte 1 is the second magic byte, byte 2 the method and byte 3 the flags. Setting the
// trailer's last byte makes the claimed size at least 0x7F000000 or sets its top bit; the 2 x 2
// picture inflates to 56 bytes but claims 20.
const Refusal kRefusals[] = {
    {"seventeen bytes", [] { auto m = gz(picture(1, 1, 'A', {}, {})); m.resize(17); return m; }},
    {"a wrong magic", [] { auto m = gz(picture(1, 1, 'A', {}, {})); m[1] = 0x8C; return m; }},
    {"a method other than deflate", [] { auto m = gz(picture(1, 1, 'A', {}, {})); m[2] = 7; return m; }},
    {"a file name in the header",
     [] {
         auto m = gz(picture(1, 1, 'A', {}, {}));
         m[3] = 0x08; // FNAME: the deflate data now starts inside the name
         const char name[] = "boot.xp";
         m.insert(m.begin() + 10, name, name + sizeof name);
         return m;
     }},
    {"ten layers", [] { return gz(picture(1, 1, 'A', {}, {}, 10)); }},
    {"no layer", [] { return gz(picture(1, 1, 'A', {}, {}, 0)); }},
    {"a negative width", [] { return withLayerSize(-2, 2); }},
    {"a negative height", [] { return withLayerSize(2, -1); }},
    {"a width and height whose product is huge", [] { return withLayerSize(100000, 100000); }},
    {"a product that wraps 32 bits to a small number", [] { return withLayerSize(65536, 65537); }},
    {"a later layer with a negative size",
     [] {
         xa::XPPicture p = picture(2, 2, 'A', {255, 255, 255}, {40, 40, 40}, 2);
         std::vector<uint8_t> raw = xa::encodeXP(p);
         // The second layer starts after the version and count (8 bytes), the first layer's size
         // (8) and its four 10-byte cells (40), at byte 56.
         const size_t second = 8 + 8 + 40;
         raw[second] = raw[second + 1] = raw[second + 2] = raw[second + 3] = 0xFF;
         return xa::gzipMember(raw);
     }},
    {"an inflated size above what nine sane layers need",
     [] { auto m = gz(picture(1, 1, 'A', {}, {})); m[m.size() - 1] = 0x7F; return m; }},
    {"a size with its top bit set", [] { auto m = gz(picture(1, 1, 'A', {}, {})); m[m.size() - 1] = 0x80; return m; }},
    {"a claimed size smaller than the data",
     [] { auto m = gz(picture(2, 2, 'A', {}, {})); m[m.size() - 4] = 20; return m; }},
    {"a truncated deflate stream",
     [] {
         auto m = gz(picture(8, 8, 'A', {}, {}));
         // Cuts the deflate data from its middle up to the start of the 8-byte trailer.
         m.erase(m.begin() + ptrdiff_t(10 + (m.size() - 18) / 2), m.end() - 8);
         return m;
     }},
};

class XPRefusals : public ::testing::TestWithParam<Refusal> {};

// Each refused input must leave the grid text and the drawing state unchanged.
TEST_P(XPRefusals, LeaveTheGridUntouched) {
    Screen s;
    s.c.print("keep me");
    const std::string before = testutil::gridText(s.c);
    const CSX_State state = s.c.state();
    s.draw(GetParam().input());
    EXPECT_EQ(testutil::gridText(s.c), before);
    EXPECT_EQ(s.c.state(), state);
    // Back to the origin, because pictures are drawn from the cursor.
    s.c.setCursor(0, 0);
    s.draw(bootPicture()); // the reader still works afterwards
    EXPECT_EQ(cellsText(s.c, 9, 14, 6), "VELMOR");
}

// testName turns each description into the instance name, for example "ten layers" into
// "TenLayers".
INSTANTIATE_TEST_SUITE_P(XPReader, XPRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return testutil::testName(info.param.name); });

} // namespace
} // namespace consolix
