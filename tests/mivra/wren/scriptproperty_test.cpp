// The ten property kinds: what a script write stores, what a read gives back, and which writes
// count as a change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "mivra/wren/scriptproperty.h"

namespace mivra {
namespace {

// Quiet NaN and infinity feed the rows that no integer can hold and the floating-kind test further
// down.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One case: writeScriptNumber of `written` into an eight-byte field that starts as all zero bytes,
// then readScriptNumber of the same kind from that field.
struct NumberRow {
    const char* why;
    ScriptPropertyKind kind;
    double written;
    ScriptWrite result; // against a field holding zero
    double readBack;    // ignored unless the write was stored
};

// Integer kinds truncate toward zero and then wrap to their width: ubyte 300 keeps 300 - 256 = 44,
// short 40000 reads 40000 - 65536 = -25536, and uint 2^32 + 5 keeps 5.
TEST(ScriptPropertyKinds, NumbersAreTruncatedAndKeepTheirLowBits) {
    using K = ScriptPropertyKind;
    // A stored value equal to the zero already in the field reports unchanged, not changed. Int
    // -0.9 truncates to 0. Uint -2^63, as a 64-bit integer, has all of its low 32 bits zero, so it
    // is taken yet leaves the field as it was.
    const NumberRow rows[] = {
        {"ubyte 300 keeps the low byte", K::uint8, 300, ScriptWrite::changed, 44},
        {"ubyte -1 reads 255", K::uint8, -1, ScriptWrite::changed, 255},
        {"byte 200 reads -56", K::int8, 200, ScriptWrite::changed, -56},
        {"short 40000 reads -25536", K::int16, 40000, ScriptWrite::changed, -25536},
        {"ushort -1 reads 65535", K::uint16, -1, ScriptWrite::changed, 65535},
        {"int 2.7 stores 2", K::int32, 2.7, ScriptWrite::changed, 2},
        {"int -2.7 stores -2", K::int32, -2.7, ScriptWrite::changed, -2},
        {"int -0.9 stores 0: no change", K::int32, -0.9, ScriptWrite::unchanged, 0},
        {"int at its top", K::int32, 2147483647.9, ScriptWrite::changed, 2147483647},
        {"int at its bottom", K::int32, -2147483648.9, ScriptWrite::changed, -2147483648.0},
        {"uint -1 reads 4294967295", K::uint32, -1, ScriptWrite::changed, 4294967295.0},
        {"uint 2^32 + 5 keeps the low 32 bits", K::uint32, 4294967301.0, ScriptWrite::changed, 5},
        {"float rounds to single", K::float32, 0.1, ScriptWrite::changed, double(0.1f)},
        {"float beyond its range is an infinity", K::float32, 1e300, ScriptWrite::changed, kInf},
        {"double keeps the value", K::float64, 0.1, ScriptWrite::changed, 0.1},
        // Numbers without a truncation change nothing in an integer field.
        {"int NaN ignored", K::int32, kNaN, ScriptWrite::ignored, 0},
        {"int 1e300 ignored", K::int32, 1e300, ScriptWrite::ignored, 0},
        {"int 2^31 ignored", K::int32, 2147483648.0, ScriptWrite::ignored, 0},
        {"ubyte -infinity ignored", K::uint8, -kInf, ScriptWrite::ignored, 0},
        {"short -2^31 - 1 ignored", K::int16, -2147483649.0, ScriptWrite::ignored, 0},
        {"uint NaN ignored", K::uint32, kNaN, ScriptWrite::ignored, 0},
        {"uint 1e300 ignored", K::uint32, 1e300, ScriptWrite::ignored, 0},
        {"uint 2^63 ignored", K::uint32, 9223372036854775808.0, ScriptWrite::ignored, 0},
        {"uint -2^63 taken", K::uint32, -9223372036854775808.0, ScriptWrite::unchanged, 0},
    };
    // Each row gets a fresh zeroed field, so no row sees what an earlier row stored. alignas(8)
    // lets the same buffer hold a double.
    for (const NumberRow& row : rows) {
        SCOPED_TRACE(row.why);
        alignas(8) unsigned char field[8] = {};
        EXPECT_EQ(writeScriptNumber(row.kind, field, row.written), row.result);
        const double read = readScriptNumber(row.kind, field);
        // An ignored write must leave all eight bytes zero. A read of a narrow kind would not see
        // bytes past its width, so this check is stronger than reading back.
        if (row.result == ScriptWrite::ignored) {
            const unsigned char zero[8] = {};
            EXPECT_EQ(std::memcmp(field, zero, 8), 0);
        } else {
            // Rows reporting unchanged are checked here too, so their readBack must match what the
            // field still holds.
            EXPECT_EQ(read, row.readBack);
        }
    }
}

// NaN never compares equal, not even to a stored NaN, so each NaN write reports changed. A
// repeated ordinary number reports unchanged.
TEST(ScriptPropertyKinds, FloatingKindsCountNotANumberAsAChange) {
    float f = 0.5f;
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float32, &f, 0.5), ScriptWrite::unchanged);
    // Unlike the integer kinds, the floating kinds store NaN instead of ignoring it.
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float32, &f, kNaN), ScriptWrite::changed);
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float32, &f, kNaN), ScriptWrite::changed);
    double d = 1;
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float64, &d, kNaN), ScriptWrite::changed);
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float64, &d, kNaN), ScriptWrite::changed);
    // Replacing the stored NaN with 2 is a change. Only the second write of 2 finds an equal
    // value.
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float64, &d, 2), ScriptWrite::changed);
    EXPECT_EQ(writeScriptNumber(ScriptPropertyKind::float64, &d, 2), ScriptWrite::unchanged);
}

TEST(ScriptPropertyKinds, BooleansStoreOneOrZero) {
    uint8_t field = 0;
    // true stores the byte 1, so a second true finds the same byte and reports unchanged.
    EXPECT_EQ(writeScriptBool(&field, true), ScriptWrite::changed);
    EXPECT_EQ(field, 1);
    EXPECT_TRUE(readScriptBool(&field));
    EXPECT_EQ(writeScriptBool(&field, true), ScriptWrite::unchanged);
    EXPECT_EQ(writeScriptBool(&field, false), ScriptWrite::changed);
    EXPECT_FALSE(readScriptBool(&field));
    // Set directly, not through writeScriptBool, to show that reads test for nonzero rather than
    // for 1.
    field = 7; // any nonzero byte reads as true
    EXPECT_TRUE(readScriptBool(&field));
}

// Each channel is clamped to 0..255 and then truncated: 241.5 gives 241, 300 gives 255 and -5
// gives 0.
TEST(ScriptPropertyKinds, ColoursAreClampedAndTruncatedPerChannel) {
    RGBA field{};
    const double written[4] = {241.5, 300, -5, 128};
    EXPECT_EQ(writeScriptRGBA(&field, written), ScriptWrite::changed);
    EXPECT_EQ(field, (RGBA{241, 255, 0, 128}));
    // The comparison is made after conversion, so the same four doubles find the same bytes and
    // report unchanged.
    EXPECT_EQ(writeScriptRGBA(&field, written), ScriptWrite::unchanged);
    const double whitened[4] = {177.5, 202.5, 227.5, 80};
    EXPECT_EQ(writeScriptRGBA(&field, whitened), ScriptWrite::changed);
    EXPECT_EQ(field, (RGBA{177, 202, 227, 80}));
    // Infinities clamp like any other out-of-range value: +inf gives 255 and -inf gives 0.
    const double infinite[4] = {kInf, -kInf, 0, 255};
    EXPECT_EQ(writeScriptRGBA(&field, infinite), ScriptWrite::changed);
    EXPECT_EQ(field, (RGBA{255, 0, 0, 255}));
    const double withNaN[4] = {1, 2, kNaN, 4};
    // A single NaN channel rejects the whole colour. The three valid channels are not stored
    // either, so the field keeps its previous bytes.
    EXPECT_EQ(writeScriptRGBA(&field, withNaN), ScriptWrite::ignored);
    EXPECT_EQ(field, (RGBA{255, 0, 0, 255}));
    // readScriptRGBAChannel takes a channel index from 0 to 3 and returns that byte as a double.
    const double channels[4] = {readScriptRGBAChannel(&field, 0), readScriptRGBAChannel(&field, 1),
                                readScriptRGBAChannel(&field, 2), readScriptRGBAChannel(&field, 3)};
    EXPECT_EQ(channels[0], 255);
    EXPECT_EQ(channels[1], 0);
    EXPECT_EQ(channels[3], 255);
}

// Script-facing names differ from the enumerator names: uint8 is "ubyte" and float64 is "double".
TEST(ScriptPropertyKinds, KindsKeepTheirScriptNames) {
    EXPECT_STREQ(scriptPropertyKindName(ScriptPropertyKind::uint8), "ubyte");
    EXPECT_STREQ(scriptPropertyKindName(ScriptPropertyKind::rgba), "RGBA");
    EXPECT_STREQ(scriptPropertyKindName(ScriptPropertyKind::float64), "double");
}

} // namespace
} // namespace mivra
