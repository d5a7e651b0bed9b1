/*
 * Checks the image resampler two ways: against stb_image_resize v1, and against properties it must
 * hold on its own. For the comparison, a seeded test picture is resized by resizeImage and by
 * stbir_resize with matching layout, sample type, edge and filter. The largest per-sample
 * difference must then be at most one code value. The other tests cover flat pictures with every
 * filter, point sampling, straight-alpha weighting, padded and negative pitches, and extreme
 * ratios. They also cover bands of rows rebuilding the whole picture, and bad arguments being
 * refused without writing.
 */
#include "mivra/graphics/resample.h"

#include <gtest/gtest.h>
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace mivra {
namespace {

// A test picture with smooth ramps, noisy blocks, hard edges and, for four channels, alpha that
// covers fully transparent, partly transparent and opaque areas.
template <typename Sample>
std::vector<Sample> picture(int w, int h, int channels, uint32_t seed) {
    // The ramp is scaled by maximum / 255, so 8-bit and 16-bit pictures get the same pattern: with
    // 16-bit samples the factor is exactly 257.
    const int maximum = sizeof(Sample) == 1 ? 255 : 65535;
    std::vector<Sample> p(size_t(w) * size_t(h) * size_t(channels));
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The linear congruential state advances for every sample, even where v is later
                // overwritten, so the same seed and size always give the same picture.
                s = s * 1664525u + 1013904223u;
                // A diagonal ramp that also differs per channel: at x = 3, y = 2, c = 1 it is (21
                // + 10 + 60) % 256 = 91, which becomes 91 × 257 = 23387 for 16-bit samples.
                int v = (x * 7 + y * 5 + c * 60) % 256 * maximum / 255;
                // Noise blocks 5 pixels wide and 3 rows tall fill one diagonal band in three,
                // taking the top 16 bits of the state modulo maximum + 1.
                if ((x / 5 + y / 3) % 3 == 0) v = int(s >> 16) % (maximum + 1);
                // Every fifth 4-pixel-wide column becomes rows alternating between 0 and maximum,
                // which gives hard horizontal edges.
                if ((x / 4) % 5 == 4) v = (y % 2) * maximum;
                // Alpha is zeroed along every eleventh diagonal and over the left quarter; when w
                // < 4, w / 4 is 0 and there is no left quarter.
                if (c == 3 && (x + y) % 11 == 0) v = 0;
                if (c == 3 && x < w / 4) v = 0;
                // Samples are interleaved: pixel (x, y) starts at (y × w + x) × channels.
                p[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] = Sample(v);
            }
    return p;
}

// One configuration run through both resizers; the name only labels failure messages.
struct PeerCase {
    ResizeLayout layout;
    ResizeSampleType type;
    const char* name;
};

// Only the oneChannel layout has one channel; every other layout counted here has four.
int channelsOf(ResizeLayout layout) { return layout == ResizeLayout::oneChannel ? 1 : 4; }

// The peer's view of our settings: alpha channel and flags, data type and colour space.
template <typename Sample>
int peerResize(const PeerCase& c, const Sample* in, int inW, int inH, Sample* out, int outW, int outH, int filter) {
    // For stbir, alpha -1 means no alpha channel. The premultiplied flag tells it the input is
    // already premultiplied, so it neither premultiplies nor divides.
    int alpha = -1, flags = 0;
    if (c.layout == ResizeLayout::rgba) alpha = 3;
    if (c.layout == ResizeLayout::rgbaPremultiplied) alpha = 3, flags = STBIR_FLAG_ALPHA_PREMULTIPLIED;
    // A stride of 0 means packed rows. The filter number is cast straight to stbir_filter, so
    // filters 0 to 5 must be numbered as in stbir. Only uint8SRGB selects the sRGB colour space,
    // so 16-bit cases are always linear. stbir returns 1 on success.
    return stbir_resize(in, inW, inH, 0, out, outW, outH, 0, sizeof(Sample) == 1 ? STBIR_TYPE_UINT8 : STBIR_TYPE_UINT16,
                        channelsOf(c.layout), alpha, flags, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, stbir_filter(filter),
                        stbir_filter(filter),
                        c.type == ResizeSampleType::uint8SRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr);
}

// Resizes one picture with both resizers and returns the largest absolute sample difference. The
// seed includes the filter, so each filter sees different noise.
template <typename Sample>
int worstDifference(const PeerCase& c, int inW, int inH, int outW, int outH, int filter) {
    const int channels = channelsOf(c.layout);
    std::vector<Sample> in = picture<Sample>(inW, inH, channels, 7 + uint32_t(filter));
    // Both outputs start zeroed, so a call that fails (reported by the EXPECTs below) still leaves
    // comparable buffers.
    std::vector<Sample> ours(size_t(outW) * size_t(outH) * size_t(channels)), peer(ours.size());
    EXPECT_TRUE(resizeImage(in.data(), inW, inH, 0, ours.data(), outW, outH, 0, c.layout, c.type, ResizeEdge::clamp,
                            ResizeFilter(filter)));
    EXPECT_EQ(peerResize(c, in.data(), inW, inH, peer.data(), outW, outH, filter), 1);
    int worst = 0;
    // The samples are widened to int before subtracting, so an unsigned difference cannot wrap.
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(peer[i])));
    return worst;
}

// Each row is source width, source height, destination width, destination height.
const int kSizes[][4] = {
    {37, 29, 61, 47},  // enlarged
    {61, 47, 17, 13},  // reduced by a non-integer factor
    {64, 48, 32, 24},  // halved
    {40, 30, 80, 15},  // wider and shorter
    {23, 31, 23, 50},  // one axis kept: the filter still runs over it
};

// Every standard filter (the default, box, triangle, cubic B-spline, Catmull-Rom, Mitchell) on
// every size of the table, for each case, within one code value of the peer.
template <typename Sample, size_t N>
void expectWithinOneCodeValueOfPeer(const PeerCase (&cases)[N]) {
    // Each case runs filters 0 to 5 over all five sizes: 30 comparisons per case, each labelled
    // with the case name.
    for (const PeerCase& c : cases)
        for (int filter = 0; filter <= 5; ++filter)
            for (const auto& [inW, inH, outW, outH] : kSizes)
                EXPECT_LE(worstDifference<Sample>(c, inW, inH, outW, outH, filter), 1)
                    << c.name << ", filter " << filter << ", " << inW << "x" << inH << " -> " << outW << "x" << outH;
}

// Against stb_image_resize v1: 8-bit, linear and sRGB, in every layout.
TEST(ResampleAgainstPeer, EightBitWithinOneCodeValue) {
    const PeerCase cases[] = {
        {ResizeLayout::oneChannel, ResizeSampleType::uint8, "one channel"},
        {ResizeLayout::fourChannels, ResizeSampleType::uint8, "four channels"},
        {ResizeLayout::rgba, ResizeSampleType::uint8, "straight alpha"},
        {ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint8, "premultiplied"},
        {ResizeLayout::oneChannel, ResizeSampleType::uint8SRGB, "one sRGB channel"},
        {ResizeLayout::fourChannels, ResizeSampleType::uint8SRGB, "four sRGB channels"},
        {ResizeLayout::rgba, ResizeSampleType::uint8SRGB, "sRGB with straight linear alpha"},
        {ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint8SRGB, "premultiplied sRGB"},
    };
    expectWithinOneCodeValueOfPeer<uint8_t>(cases);
}

// 16-bit samples: also within one code value (of 65535).
TEST(ResampleAgainstPeer, SixteenBitWithinOneCodeValue) {
    const PeerCase cases[] = {
        {ResizeLayout::oneChannel, ResizeSampleType::uint16, "depth map"},
        {ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16, "premultiplied knob frames"},
        {ResizeLayout::rgba, ResizeSampleType::uint16, "straight alpha"},
        {ResizeLayout::fourChannels, ResizeSampleType::uint16, "four channels"},
    };
    expectWithinOneCodeValueOfPeer<uint16_t>(cases);
}

// Every slot, including the Magic kernels the peer lacks, reproduces a flat picture exactly:
// weights are normalised per output pixel, and sRGB and alpha round-trip.
TEST(Resample, FlatPictureStaysFlatWithEveryFilter) {
    // Unlike the peer tests, this loops over every slot up to kResizeFilterCount, not just filters
    // 0 to 5.
    for (int f = 0; f < kResizeFilterCount; ++f)
        for (auto [inW, inH, outW, outH] : kSizes) {
            std::vector<uint8_t> in(size_t(inW) * size_t(inH) * 4);
            // Every pixel gets the same RGBA bytes with a partial alpha, so colour is decoded,
            // weighted by coverage and re-encoded. An exact match therefore needs normalised
            // weights and a lossless round trip.
            for (size_t i = 0; i < in.size(); i += 4) std::memcpy(&in[i], "\x50\xA0\x0F\x80", 4);
            std::vector<uint8_t> out(size_t(outW) * size_t(outH) * 4);
            ASSERT_TRUE(resizeImage(in.data(), inW, inH, 0, out.data(), outW, outH, 0, ResizeLayout::rgba,
                                    ResizeSampleType::uint8SRGB, ResizeEdge::clamp, ResizeFilter(f)));
            for (size_t i = 0; i < out.size(); i += 4)
                ASSERT_EQ(std::memcmp(&out[i], "\x50\xA0\x0F\x80", 4), 0) << "filter " << f << " byte " << i;
        }
}

TEST(Resample, PointSampleTakesThePixelUnderEachCentre) {
    const int inW = 10, inH = 7;
    std::vector<uint8_t> in(size_t(inW * inH));
    // The values i × 3 are distinct and stay within a byte (at most 69 × 3 = 207), so picking a
    // wrong source pixel always shows.
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 3);
    // Enlarging, reducing and same size.
    for (auto [outW, outH] : {std::pair{25, 16}, std::pair{4, 3}, std::pair{10, 7}}) {
        std::vector<uint8_t> out(size_t(outW * outH));
        ASSERT_TRUE(resizeImage(in.data(), inW, inH, 0, out.data(), outW, outH, 0, ResizeLayout::oneChannel,
                                ResizeSampleType::uint8, ResizeEdge::clamp, ResizeFilter::pointSample));
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                // The output centre (x + 0.5) is scaled into the source and truncated. With outW
                // 25, x = 7 gives 7.5 × 10 / 25 = 3; with outW 4, x = 1 gives 3.75, so column 3.
                // At the same size, the pixel maps to itself.
                int sx = int((x + 0.5) * inW / outW), sy = int((y + 0.5) * inH / outH);
                ASSERT_EQ(out[size_t(y * outW + x)], in[size_t(sy * inW + sx)]) << outW << "x" << outH << " at " << x << "," << y;
            }
    }
}

// With straight alpha a transparent pixel's colour does not leak into its neighbours, and an
// area that is transparent throughout keeps its own colour.
TEST(Resample, StraightAlphaWeightsColourByCoverage) {
    const int w = 16, h = 4;
    std::vector<uint8_t> in(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &in[size_t((y * w + x) * 4)];
            if (x < 8) std::memcpy(p, "\xFF\x00\x00\x00", 4); // transparent red
            else std::memcpy(p, "\x00\x00\xFF\xFF", 4);      // opaque blue
        }
    // Both axes are halved with the box filter, giving 8 × 2 output pixels.
    std::vector<uint8_t> out(size_t(w / 2 * h / 2 * 4));
    ASSERT_TRUE(resizeImage(in.data(), w, h, 0, out.data(), w / 2, h / 2, 0, ResizeLayout::rgba, ResizeSampleType::uint8,
                            ResizeEdge::clamp, ResizeFilter::box));
    // Output pixel 0 draws only on zero-alpha pixels; their colour must come out as it was, not be
    // divided away or turned black.
    EXPECT_EQ(std::memcmp(&out[0], "\xFF\x00\x00\x00", 4), 0) << "transparent area keeps its colour";
    // Output column 4 is centred on source x = 9. Any transparent neighbour in its footprint
    // carries no colour weight, and alpha 255 shows the footprint lies only over opaque pixels.
    const uint8_t* edge = &out[4 * 4]; // first pixel covering blue: colour stays pure blue
    EXPECT_EQ(edge[0], 0);
    EXPECT_EQ(edge[2], 255);
    EXPECT_EQ(edge[3], 255);
}

TEST(Resample, PitchesMayBePaddedOrNegative) {
    const int inW = 9, inH = 6, outW = 14, outH = 11;
    // The reference result comes from packed rows; the second call must match it byte for byte.
    std::vector<uint8_t> packed = picture<uint8_t>(inW, inH, 4, 3);
    std::vector<uint8_t> expected(size_t(outW * outH * 4));
    ASSERT_TRUE(resizeImage(packed.data(), inW, inH, 0, expected.data(), outW, outH, 0, ResizeLayout::rgba,
                            ResizeSampleType::uint8SRGB, ResizeEdge::clamp, ResizeFilter::mks2013HalfSharp));
    // Source rows bottom to top with a gap, destination rows with a gap.
    const ptrdiff_t inPitch = inW * 4 + 12, outPitch = outW * 4 + 20;
    // Both buffers are filled with 0xEE, so any write into row padding shows.
    std::vector<uint8_t> flipped(size_t(inPitch * inH), 0xEE), spaced(size_t(outPitch * outH), 0xEE);
    // Source row y is stored at row inH - 1 - y, so the picture lies bottom to top in memory.
    for (int y = 0; y < inH; ++y) std::memcpy(&flipped[size_t((inH - 1 - y) * inPitch)], &packed[size_t(y * inW * 4)], size_t(inW * 4));
    // The source pointer starts at the last stored row, which holds picture row 0. The negative
    // pitch then steps back through memory for each following row.
    ASSERT_TRUE(resizeImage(&flipped[size_t((inH - 1) * inPitch)], inW, inH, -inPitch, spaced.data(), outW, outH, outPitch,
                            ResizeLayout::rgba, ResizeSampleType::uint8SRGB, ResizeEdge::clamp,
                            ResizeFilter::mks2013HalfSharp));
    for (int y = 0; y < outH; ++y) {
        EXPECT_EQ(std::memcmp(&spaced[size_t(y * outPitch)], &expected[size_t(y * outW * 4)], size_t(outW * 4)), 0) << y;
        // Checks the first padding byte after each destination row.
        EXPECT_EQ(spaced[size_t(y * outPitch + outW * 4)], 0xEE) << "the gap is not written";
    }
}

TEST(Resample, ExtremeRatiosAndTinyPictures) {
    std::vector<uint16_t> wide(3000);
    // The samples alternate between 20000 and 60000, with a mean of 40000.
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t(i % 2 ? 60000 : 20000);
    uint16_t one = 0;
    for (int f = 0; f < kResizeFilterCount; ++f) {
        ASSERT_TRUE(resizeImage(wide.data(), 3000, 1, 0, &one, 1, 1, 0, ResizeLayout::oneChannel,
                                ResizeSampleType::uint16, ResizeEdge::clamp, ResizeFilter(f)));
        // Filters averaging 3000 pixels must land near 40000. The point sample picks a single
        // pixel, which is 20000 or 60000, hence the tolerance of 20000.
        EXPECT_NEAR(one, 40000, f == int(ResizeFilter::pointSample) ? 20000 : 30) << "filter " << f;
        std::vector<uint16_t> big(size_t(257 * 3));
        // The single pixel just produced is then enlarged to 257 × 3, and every output sample must
        // equal it.
        ASSERT_TRUE(resizeImage(&one, 1, 1, 0, big.data(), 257, 3, 0, ResizeLayout::oneChannel, ResizeSampleType::uint16,
                                ResizeEdge::clamp, ResizeFilter(f)));
        for (uint16_t v : big) ASSERT_EQ(v, one) << "one pixel enlarged stays flat, filter " << f;
    }
}

// Bands of rows resampled on their own, in any order, make the whole resize byte for byte: the
// background's layers are cut into bands for the pool and compared with reviewed pictures.
TEST(Resample, BandsOfRowsMakeTheWholePicture) {
    struct Case {
        ResizeLayout layout;
        ResizeSampleType type;
        ResizeFilter filter;
        int inW, inH, outW, outH;
    };
    const Case cases[] = {
        {ResizeLayout::fourChannels, ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp, 57, 41, 100, 72},
        {ResizeLayout::rgba, ResizeSampleType::uint8SRGB, ResizeFilter::defaultFilter, 57, 41, 100, 72},
        {ResizeLayout::rgba, ResizeSampleType::uint8SRGB, ResizeFilter::defaultFilter, 100, 72, 43, 31},
        {ResizeLayout::oneChannel, ResizeSampleType::uint16, ResizeFilter::mks2021, 57, 41, 100, 72},
        {ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16, ResizeFilter::catmullRom, 30, 90, 30, 23},
    };
    for (const Case& c : cases) {
        // The picture is generated as one 8-bit channel, inW × bytes samples wide, so each row has
        // exactly the bytes of one source row for any layout and sample type.
        const int bytes = resizePixelBytes(c.layout, c.type);
        std::vector<uint8_t> in = picture<uint8_t>(c.inW * bytes, c.inH, 1, 5);
        // banded starts as 0xEE, so any row no band writes makes it differ from whole.
        std::vector<uint8_t> whole(size_t(c.outW * c.outH * bytes)), banded(whole.size(), 0xEE);
        ASSERT_TRUE(resizeImage(in.data(), c.inW, c.inH, 0, whole.data(), c.outW, c.outH, 0, c.layout, c.type,
                                ResizeEdge::clamp, c.filter));
        // Uneven bands, the last first; one row, and an empty band, among them.
        const int cuts[] = {c.outH, c.outH / 2 + 3, c.outH / 2 + 3, 7, 6, 0};
        // Consecutive cuts give bands [cuts[i + 1], cuts[i]), last band first. With outH 72 the
        // bands are 39–72, 39–39 (empty), 7–39, 6–7 (one row) and 0–6.
        for (size_t i = 0; i + 1 < std::size(cuts); ++i)
            ASSERT_TRUE(resizeImageRows(in.data(), c.inW, c.inH, 0, banded.data(), c.outW, c.outH, 0, cuts[i + 1],
                                        cuts[i], c.layout, c.type, ResizeEdge::clamp, c.filter));
        EXPECT_EQ(banded, whole) << int(c.layout) << " " << int(c.type) << " " << int(c.filter);
    }
}

TEST(Resample, RefusesBadArgumentsWithoutWriting) {
    // out is filled with 0x5A. The first call, which is valid, overwrites it, so it is filled
    // again before the calls that must fail.
    uint8_t in[16] = {}, out[16];
    std::memset(out, 0x5A, sizeof out);
    auto call = [&](int inW, int outW, ptrdiff_t inPitch, ResizeLayout layout, ResizeSampleType type, ResizeEdge edge,
                    int filter, const void* source = nullptr) {
        // Source and destination are both 2 rows tall with a packed destination; only width,
        // source pitch, enums and filter vary.
        return resizeImage(source ? source : in, inW, 2, inPitch, out, outW, 2, 0, layout, type, edge,
                           ResizeFilter(filter));
    };
    const ResizeLayout rgba = ResizeLayout::rgba;
    const ResizeSampleType u8 = ResizeSampleType::uint8;
    EXPECT_TRUE(call(2, 2, 0, rgba, u8, ResizeEdge::clamp, 0));
    std::memset(out, 0x5A, sizeof out);
    EXPECT_FALSE(call(0, 2, 0, rgba, u8, ResizeEdge::clamp, 0)) << "empty source";
    EXPECT_FALSE(call(2, -1, 0, rgba, u8, ResizeEdge::clamp, 0)) << "negative destination";
    // Two RGBA pixels need 8 bytes per row, so a pitch of 4 is too short.
    EXPECT_FALSE(call(2, 2, 4, rgba, u8, ResizeEdge::clamp, 0)) << "pitch shorter than a row";
    EXPECT_FALSE(call(2, 2, 0, ResizeLayout(3), u8, ResizeEdge::clamp, 0)) << "unknown layout";
    EXPECT_FALSE(call(2, 2, 0, rgba, ResizeSampleType(7), ResizeEdge::clamp, 0)) << "unknown sample type";
    EXPECT_FALSE(call(2, 2, 0, rgba, u8, ResizeEdge(2), 0)) << "unknown edge mode";
    EXPECT_FALSE(call(2, 2, 0, rgba, u8, ResizeEdge::clamp, 15)) << "filter past the table";
    EXPECT_FALSE(call(2, 2, 0, rgba, u8, ResizeEdge::clamp, -1)) << "negative filter";
    EXPECT_FALSE(call(0x1000001, 2, 0, rgba, u8, ResizeEdge::clamp, 0)) << "wider than any picture";
    // The row ranges are a negative first row, an end before the first row, and an end past outH
    // (2).
    for (auto [first, end] : {std::pair{-1, 1}, std::pair{1, 0}, std::pair{0, 3}})
        EXPECT_FALSE(
            resizeImageRows(in, 2, 2, 0, out, 2, 2, 0, first, end, rgba, u8, ResizeEdge::clamp, ResizeFilter::box))
            << "rows " << first << " to " << end;
    // None of the refused calls may have touched the destination.
    for (uint8_t b : out) EXPECT_EQ(b, 0x5A);
    // Two 2 × 2 RGBA images with an 8-byte pitch over the same buffers. This overload must check
    // that the layout matches the pixel type: one channel does not fit RGBA, four channels does.
    ImageRef<RGBA> a{2, 2, 8, reinterpret_cast<RGBA*>(in)}, b{2, 2, 8, reinterpret_cast<RGBA*>(out)};
    EXPECT_FALSE(resizeImage(a, b, ResizeLayout::oneChannel, u8, ResizeFilter::box)) << "pixel type does not fit";
    EXPECT_TRUE(resizeImage(a, b, ResizeLayout::fourChannels, u8, ResizeFilter::box));
}

} // namespace
} // namespace mivra
