/*
 * Tests stb__clex_parse_number_literal with a table of inputs, each giving the value, how many
 * characters were consumed up to *end, and whether the error flag was set, with and without floats
 * allowed. Further tests check that the end and error pointers may be null and that short decimal
 * fractions equal the compiler's own literals.
 */
#include "mivra/core/string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace mivra {
namespace {

struct NumberCase {
    const char* text;
    bool allowFloat;
    double expected; // NaN: expect not-a-number
    int consumed;    // characters up to *end
    bool err;
    const char* why;
};

// Without floats, parsing stops before '.' or 'e' and clamps out-of-range values to the int32
// limits; refused inputs expect value 0 and end left at the text's start, even after blanks and a
// sign.
const NumberCase kNumberCases[] = {
    {"1.5e3", true, 1500.0, 5, false, "fraction and exponent"},
    {"0x1p4", true, 16.0, 5, false, "hexadecimal with binary exponent"},
    {"0x1.8p1", true, 3.0, 7, false, "hexadecimal fraction"},
    {"-Infinity", true, -INFINITY, 9, false, "long infinity, any case"},
    {"+inFx", true, INFINITY, 4, false, "short infinity"},
    {"infinite", true, INFINITY, 3, false, "'inite' is not 'inity'"},
    {"NaN", true, NAN, 3, false, "not-a-number"},
    {"1e", true, 1.0, 2, false, "marker without digits is consumed and scales by 1"},
    {"2.5e-2", true, 0.025, 6, false, "negative exponent divides"},
    {" \t\r\n\f-12.25 dB", true, -12.25, 11, false, "blanks and sign before the number"},
    {".5", true, 0.5, 2, false, "fraction without integer part"},
    {"7.", true, 7.0, 2, false, "point without fraction digits"},
    {"0x", true, 0.0, 1, false, "bare 0x is the number 0"},
    {"0xFF", false, 255.0, 4, false, "hexadecimal integer"},
    {"1e10", false, 1.0, 1, false, "no exponent without floats"},
    {"12.7", false, 12.0, 2, false, "no fraction without floats"},
    {"99999999999", false, 2147483647.0, 11, false, "clamped to int32"},
    {"-99999999999", false, -2147483648.0, 12, false, "clamped to int32"},
    {"inf", false, 0.0, 0, true, "no infinity without floats"},
    {"1e99999999999", true, INFINITY, 13, false, "huge exponent saturates instead of wrapping"},
    {"1e-99999999999", true, 0.0, 14, false, "huge negative exponent gives 0"},
    {"abc", true, 0.0, 0, true, "no digits: refused"},
    {"", true, 0.0, 0, true, "empty text: refused"},
    {"  -", true, 0.0, 0, true, "a sign alone: refused, end at the start"},
    {".", true, 0.0, 0, true, "a point alone: refused"},
    {"e5", true, 0.0, 0, true, "an exponent alone: refused"},
};

TEST(NumberLiteral, ReadsTheTableOfCases) {
    for (const NumberCase& c : kNumberCases) {
        const char* end = nullptr;
        // The flag starts opposite to the expected one, so the check proves the parser wrote it
        // rather than leaving it as it was.
        bool err = !c.err;
        double value = stb__clex_parse_number_literal(c.text, &end, &err, c.allowFloat);
        // NaN never compares equal, so it is checked with isnan instead of EXPECT_EQ.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.text << ": " << c.why;
        else
            EXPECT_EQ(value, c.expected) << c.text << ": " << c.why;
        // The pointer difference gives the consumed count; for "+inFx" the parser stops after
        // "inF", four characters in.
        EXPECT_EQ(end - c.text, c.consumed) << c.text << ": " << c.why;
        EXPECT_EQ(err, c.err) << c.text << ": " << c.why;
    }
}

TEST(NumberLiteral, EndAndErrorAreOptional) {
    // Null end and error pointers must both be accepted; the unparsable "x" still returns 0.
    EXPECT_EQ(stb__clex_parse_number_literal("42", nullptr, nullptr, false), 42.0);
    EXPECT_EQ(stb__clex_parse_number_literal("x", nullptr, nullptr, true), 0.0);
}

TEST(NumberLiteral, DecimalFractionsMatchTheirCorrectlyRoundedValues) {
    // A fraction is read as one integer over its power of the base, so short fractions are exact.
    EXPECT_EQ(stb__clex_parse_number_literal("0.1", nullptr, nullptr, true), 0.1);
    EXPECT_EQ(stb__clex_parse_number_literal("123.456", nullptr, nullptr, true), 123.456);
    EXPECT_EQ(stb__clex_parse_number_literal("-0.75", nullptr, nullptr, true), -0.75);
}

} // namespace
} // namespace mivra
