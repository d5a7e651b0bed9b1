/*
 * Tests for the SQZ wavelet image decoder. They cover lossless and lossy round trips through the
 * asset encoder, decoding of every truncated prefix, header checks and the size query, hand-built
 * bit streams that pin the bit-plane coding, and exactness of the integer wavelet. decodeSqz wraps
 * the two-call size-then-decode protocol. header() packs the six-byte header, so tests can build
 * streams by hand and pin the decoder's limits.
 */
#include "ravix/codecs/sqz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ravix/codecs/sqz_layout.h"
#include "ravix/codecs/sqz_wavelet.h"
#include "tests/ravix/codecs/round_trip.h"
#include "tools/assets/sqz_encode.h"
#include "tools/assets/synth_picture.h"

namespace ravix {
namespace {

using assets::SqzOptions;

// pixels stays empty whenever the size query did not succeed.
struct Result {
    int status = 0;
    SQZ_image_descriptor_t desc;
    std::vector<uint8_t> pixels;
};

// The function returns after the first call unless that call reported SQZ_BUFFER_TOO_SMALL. A
// refused header therefore leaves status holding the refusal. Otherwise it decodes into exactly
// needed bytes.
Result decodeSqz(const std::vector<uint8_t>& bytes) {
    Result r;
    size_t needed = 0;
    r.status = SQZ_decode(bytes.data(), nullptr, bytes.size(), &needed, &r.desc);
    if (r.status != SQZ_BUFFER_TOO_SMALL) return r;
    r.pixels.resize(needed);
    r.status = SQZ_decode(bytes.data(), r.pixels.data(), bytes.size(), &needed, &r.desc);
    return r;
}

// Header bits: magic, width - 1, height - 1, mode, levels - 1, scan, chroma delay.
std::vector<uint8_t> header(uint32_t w, uint32_t h, int mode, int levels, int scan, bool delay) {
    // The 48 bits run from the top: 8 bits of magic, 16 of width − 1, 16 of height − 1, 2 of mode,
    // 3 of levels − 1, 2 of scan and 1 for delay. For example, header(8, 8, 0, 1, 0, false) gives
    // A5 00 07 00 07 00.
    uint64_t bits = uint64_t(0xA5) << 40 | uint64_t(w - 1) << 24 | uint64_t(h - 1) << 8 | uint64_t(mode) << 6 |
                    uint64_t(levels - 1) << 3 | uint64_t(scan) << 1 | (delay ? 1 : 0);
    std::vector<uint8_t> out;
    // The bytes are emitted most significant first.
    for (int i = 5; i >= 0; --i) out.push_back(uint8_t(bits >> (8 * i)));
    return out;
}

double meanSquaredError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    // The uint8_t operands promote to int before subtracting, so negative differences square
    // correctly. The function assumes both vectors have the same size.
    for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return sum / double(a.size());
}

using testutil::kScanNames;
using testutil::Size;

TEST(SqzRoundTrip, LosslessModesInEveryScanOrder) {
    for (Size size : testutil::kSmallSizes)
        for (int mode : {0, 1})
            for (int scan = 0; scan < 4; ++scan)
                for (bool delay : {false, true}) testutil::checkSqzLosslessRoundTrip(size, mode, scan, delay);
}

TEST(SqzRoundTrip, EditorSizedPicture) {
    // The full sweep at this size runs in the long suite.
    testutil::checkSqzLosslessRoundTrip(testutil::kEditorSize, 1, 1, true);
}

// Every level count from 1 up to the deepest for 64 × 300 must be lossless, not just the default.
TEST(SqzRoundTrip, EveryLevelCountIsLossless) {
    const auto picture = assets::synthPicture(64, 300, 3, 9);
    for (int levels = 1; levels <= assets::sqzMaxLevels(64, 300); ++levels) {
        SqzOptions o;
        o.levels = levels, o.scanOrder = sqz::ScanSnake;
        const Result r = decodeSqz(assets::encodeSqz(picture.data(), 64, 300, 3, o));
        ASSERT_EQ(r.status, SQZ_OK) << levels;
        EXPECT_TRUE(r.pixels == picture) << levels;
    }
}

// Largest per-sample error of the lossy modes over the test pictures, measured and kept as the
// bound a change must not exceed.
constexpr int kOklabMaxError = 1;
constexpr int kFixedMatrixMaxError = 2;

// Modes 2 and 3 are the lossy ones. Chroma delay is on throughout, and the seed changes with the
// scan order.
TEST(SqzLossyModes, StayWithinTheirCalibratedErrorBound) {
    struct Case { int mode, bound; };
    for (Case c : {Case{2, kOklabMaxError}, Case{3, kFixedMatrixMaxError}})
        for (Size size : {Size{37, 23}, Size{96, 64}})
            for (int scan = 0; scan < 4; ++scan) {
                SCOPED_TRACE(std::to_string(c.mode) + " " + kScanNames[scan]);
                const auto picture = assets::synthPicture(size.w, size.h, 3, uint32_t(scan + 11));
                SqzOptions o;
                o.colourMode = c.mode, o.scanOrder = scan, o.chromaDelay = true;
                const Result r = decodeSqz(assets::encodeSqz(picture.data(), size.w, size.h, 3, o));
                ASSERT_EQ(r.status, SQZ_OK);
                int worst = 0;
                // The samples promote to int, so std::abs sees signed differences.
                for (size_t i = 0; i < picture.size(); ++i) worst = std::max(worst, std::abs(r.pixels[i] - picture[i]));
                EXPECT_LE(worst, c.bound);
            }
}

// Quality rises with the prefix, but not byte by byte: a refinement bit can move one coefficient
// away from its value before the rest of its pass brings the others closer, and a pass cut short
// leaves the coefficients it refined at the edge of their new range. So the test pins the trend
// (twice the bytes always give a smaller error) and bounds the dips against the best shorter
// prefix (measured worst: grey 1.09, YCoCg-R 1.11, Oklab 1.43, whose cube magnifies them).
TEST(SqzPrefixes, EveryPrefixDecodesAndQualityRisesWithLength) {
    // dipBound is the factor by which a prefix's error may exceed the smallest error of any
    // shorter prefix.
    struct Case { int mode, w, h, scan; double dipBound; };
    const Case cases[] = {{0, 37, 23, 0, 1.15}, {0, 37, 23, 1, 1.15}, {0, 37, 23, 2, 1.15}, {0, 37, 23, 3, 1.15},
                          {1, 37, 23, 0, 1.15}, {1, 37, 23, 3, 1.15}, {2, 24, 40, 1, 1.5}};
    for (const Case& c : cases) {
        const int scan = c.scan;
            SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.w) + " " + kScanNames[scan]);
            const int channels = c.mode == 0 ? 1 : 3;
            const auto picture = assets::synthPicture(c.w, c.h, channels, uint32_t(scan + 3));
            SqzOptions o;
            // Chroma delay is on only for the Morton and Hilbert orders.
            o.colourMode = c.mode, o.scanOrder = scan, o.chromaDelay = scan >= 2;
            const auto full = assets::encodeSqz(picture.data(), c.w, c.h, channels, o);
            ASSERT_GT(full.size(), 7u);
            // Entries are indexed by prefix length. INFINITY marks the lengths that are never
            // decoded.
            std::vector<double> error(full.size() + 1, INFINITY);
            double best = INFINITY;
            // Seven bytes is the six-byte header plus one data byte, the shortest stream the
            // header test accepts.
            for (size_t n = 7; n <= full.size(); ++n) {
                const Result r = decodeSqz(std::vector<uint8_t>(full.begin(), full.begin() + long(n)));
                ASSERT_EQ(r.status, SQZ_OK) << n;
                error[n] = meanSquaredError(r.pixels, picture);
                // For example, with a bound of 1.15 and a best shorter error of 2.0, this prefix
                // may reach 2.3 and no more.
                ASSERT_LE(error[n], best * c.dipBound) << "prefix of " << n << " bytes of " << full.size();
                best = std::min(best, error[n]);
                // n / 2 ≥ 7 makes sure error[n / 2] was measured. Once the half-length prefix is
                // already exact, strict improvement is impossible, so the zero case is skipped.
                if (n % 2 == 0 && n / 2 >= 7 && error[n / 2] > 0) {
                    ASSERT_LT(error[n], error[n / 2]) << "prefix of " << n << " bytes of " << full.size();
                }
            }
            // Only the lossless modes 0 and 1 must reach zero error at full length.
            if (c.mode <= 1) {
                EXPECT_EQ(error[full.size()], 0.0) << "the whole stream is lossless";
            }
        }
}

// ---- header and arguments ----

TEST(SqzHeader, RefusalsAndTheSizeQuery) {
    struct Case { const char* why; std::vector<uint8_t> bytes; int status; };
    // One zero data byte is appended, so the header alone decides the outcome.
    auto withData = [](std::vector<uint8_t> h) {
        h.push_back(0);
        return h;
    };
    auto badMagic = withData(header(8, 8, 0, 1, 0, false));
    badMagic[0] = 0xA4;
    // The accepted and refused pairs pin the limits: width 7 is refused where 8 passes, 4 levels
    // is the most a 64 × 64 picture takes, and 4096 × 4096 passes where 4097 × 4097 is refused. A
    // header the decoder accepts shows up as SQZ_BUFFER_TOO_SMALL, because no output is given.
    const Case cases[] = {
        {"magic", badMagic, SQZ_BAD_ARGUMENTS},
        {"no data byte", header(8, 8, 0, 1, 0, false), SQZ_BAD_ARGUMENTS},
        {"width 7", withData(header(7, 8, 0, 1, 0, false)), SQZ_UNSUPPORTED},
        {"height 65536", withData(header(8, 65536, 0, 1, 0, false)), SQZ_UNSUPPORTED},
        {"64 x 64 with 5 levels", withData(header(64, 64, 0, 5, 0, false)), SQZ_UNSUPPORTED},
        {"64 x 64 with 4 levels", withData(header(64, 64, 0, 4, 0, false)), SQZ_BUFFER_TOO_SMALL},
        {"8 x 8 with 2 levels", withData(header(8, 8, 0, 2, 0, false)), SQZ_UNSUPPORTED},
        // A 7-byte file must not make the decoder allocate gigabytes.
        {"65535 x 65535", withData(header(65535, 65535, 1, 8, 0, false)), SQZ_UNSUPPORTED},
        {"4097 x 4097", withData(header(4097, 4097, 0, 8, 0, false)), SQZ_UNSUPPORTED},
        {"4096 x 4096", withData(header(4096, 4096, 0, 8, 0, false)), SQZ_BUFFER_TOO_SMALL},
    };
    for (const Case& c : cases) {
        size_t needed = 0;
        // A null descriptor is allowed for a size query.
        EXPECT_EQ(SQZ_decode(c.bytes.data(), nullptr, c.bytes.size(), &needed, nullptr), c.status) << c.why;
    }
}

TEST(SqzHeader, SizeQueryOfTheBackgroundPicture) {
    const auto bytes = [] {
        auto h = header(1152, 828, 2, 7, 1, true);
        h.push_back(0);
        return h;
    }();
    size_t needed = 0;
    SQZ_image_descriptor_t desc;
    EXPECT_EQ(SQZ_decode(bytes.data(), nullptr, bytes.size(), &needed, &desc), SQZ_BUFFER_TOO_SMALL);
    // 1152 × 828 × 3 = 2,861,568, which is one byte per sample across three interleaved planes.
    EXPECT_EQ(needed, 2861568u);
    EXPECT_EQ(desc.colorMode, 2);
    EXPECT_EQ(desc.scanOrder, 1);
    EXPECT_EQ(desc.levels, 7u);
    EXPECT_EQ(desc.numPlanes, 3u);
    EXPECT_TRUE(desc.subsampling);
    // An output that is too small is still refused, and needed is overwritten with the real size.
    std::vector<uint8_t> small(100);
    needed = small.size();
    EXPECT_EQ(SQZ_decode(bytes.data(), small.data(), bytes.size(), &needed, nullptr), SQZ_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, 2861568u);
}

TEST(SqzHeader, BadArguments) {
    const auto bytes = [] {
        auto h = header(8, 8, 0, 1, 0, false);
        h.push_back(0);
        return h;
    }();
    size_t needed = 0, nonzero = 64;
    // A null input is refused even when a length is given.
    EXPECT_EQ(SQZ_decode(nullptr, nullptr, 7, &needed, nullptr), SQZ_BAD_ARGUMENTS);
    EXPECT_EQ(SQZ_decode(bytes.data(), nullptr, bytes.size(), nullptr, nullptr), SQZ_BAD_ARGUMENTS);
    // With a null output, a nonzero needed is refused; the size query wants it to start at 0.
    EXPECT_EQ(SQZ_decode(bytes.data(), nullptr, bytes.size(), &nonzero, nullptr), SQZ_BAD_ARGUMENTS);
}

// ---- bit-plane decoding ----

// Expected pixels of an 8 × 8 grey one-level picture whose only nonzero coefficient is `value`
// at array element `element`.
std::vector<uint8_t> singleCoefficientPicture(uint32_t element, int16_t value) {
    // The decoder's samples are the inverse-transformed coefficients offset by 128 and clamped. An
    // all-zero plane therefore gives 128 everywhere.
    std::vector<int16_t> plane(64, 0);
    plane[element] = value;
    // The scratch row is one picture width long.
    std::vector<int16_t> scratch(8);
    sqz::inverseWavelet(plane.data(), 8, 8, 1, scratch.data());
    std::vector<uint8_t> out(64);
    for (int i = 0; i < 64; ++i) out[size_t(i)] = uint8_t(std::clamp(plane[size_t(i)] + 128, 0, 255));
    return out;
}

// The stream is built for an 8 × 8 grey picture with one level in raster order. Each '1' or '0'
// becomes one bit, most significant first, and the last byte is padded with zeros.
std::vector<uint8_t> greyStream(const std::string& bits) {
    auto bytes = header(8, 8, 0, 1, 0, false);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        // For example, the bits "101" become 0b10100000.
        for (size_t k = 0; k < 8; ++k) b = uint8_t(b << 1 | (i + k < bits.size() && bits[i + k] == '1'));
        bytes.push_back(b);
    }
    return bytes;
}

TEST(SqzBitPlanes, GammaCountsSelectEntriesAfterTheCursor) {
    // LL band 4 × 4 in raster order; maximum bit-plane 1. Then a sign and a count; then the
    // count that closes the pass (past the remaining entries), and the three other bands' 0.
    struct Case { const char* why; std::string bits; uint32_t element; int16_t value; };
    // Element 2 in an 8-wide plane is column 2 of row 0.
    const Case cases[] = {
        // "1": the cursor's own entry (0, 0), negative.
        {"n = 1", "0001" "1" "1" "0" "000000001" "0000" "0000" "0000", 0, -1},
        // "011": n = 3, the entry 2 after the cursor: (2, 0).
        {"n = 3", "0001" "0" "011" "0" "0101001" "0000" "0000" "0000", 2, 1},
    };
    for (const Case& c : cases) {
        const Result r = decodeSqz(greyStream(c.bits));
        ASSERT_EQ(r.status, SQZ_OK) << c.why;
        EXPECT_TRUE(r.pixels == singleCoefficientPicture(c.element, c.value)) << c.why;
    }
}

TEST(SqzBitPlanes, StreamEndingAfterTheFirstMaximumIsMidGrey) {
    // The upper four bits vary while the rest are zero. Whatever the maximum bit-plane is, the cut
    // stream leaves every coefficient at zero, which reads back as 128.
    for (uint8_t data : {0x00, 0x80, 0xF0}) {
        auto bytes = header(8, 8, 0, 1, 0, false);
        bytes.push_back(data); // maximum bit-plane, then 0000: a sign and a cut count
        const Result r = decodeSqz(bytes);
        ASSERT_EQ(r.status, SQZ_OK);
        EXPECT_EQ(r.pixels, std::vector<uint8_t>(64, 128)) << int(data);
    }
}

TEST(SqzWavelet, ForwardThenInverseIsExactEvenWhenValuesWrap) {
    struct Case { uint32_t w, h; int levels; };
    for (Case c : {Case{8, 8, 1}, Case{9, 13, 1}, Case{37, 23, 2}, Case{33, 65, 3}, Case{256, 40, 3}}) {
        std::vector<int16_t> plane(size_t(c.w) * c.h);
        uint32_t state = 12345;
        // The top 16 bits of a linear congruential generator span the full int16_t range, so the
        // lifting steps' sums wrap.
        for (int16_t& v : plane) state = state * 1664525u + 1013904223u, v = int16_t(state >> 16);
        const auto original = plane;
        std::vector<int16_t> scratch(c.w);
        sqz::forwardWavelet(plane.data(), c.w, c.h, c.levels, scratch.data());
        // This check ensures the transform changed something, so the round trip is not an identity
        // by accident.
        EXPECT_NE(plane, original);
        sqz::inverseWavelet(plane.data(), c.w, c.h, c.levels, scratch.data());
        EXPECT_EQ(plane, original) << c.w << "x" << c.h;
    }
}

// The 5 levels on 64 × 64 and the width 7 mirror the header cases the decoder refuses.
TEST(SqzEncoder, RefusesWhatTheDecoderRefuses) {
    const auto rgb = assets::synthPicture(64, 64, 3, 1);
    SqzOptions tooDeep;
    tooDeep.levels = 5;
    EXPECT_TRUE(assets::encodeSqz(rgb.data(), 64, 64, 3, tooDeep).empty());
    EXPECT_TRUE(assets::encodeSqz(rgb.data(), 7, 64, 3, SqzOptions{}).empty());
    SqzOptions grey;
    grey.colourMode = 0;
    EXPECT_TRUE(assets::encodeSqz(rgb.data(), 64, 64, 3, grey).empty()) << "grey wants one channel";
}

} // namespace
} // namespace ravix
