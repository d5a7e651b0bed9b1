// Strings holding bytes that are not UTF-8, through every method that reads code points or
// keeps bytes. A four-byte form of a value past U+10FFFF is malformed: its bytes are code point
// -1 and are trimmed one at a time. Overlong forms and surrogates decode to their values, as
// Wren's do. Expected values are worked by hand from these rules and the byte strings.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/wren/wren_fixture.h"

namespace {

struct TextCase {
  const char* name;
  const char* expression;  // its value is printed
  const char* printed;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class WrenMalformedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WrenMalformedText, GivesTheWorkedValue) {
  const TextCase& c = GetParam();
  CapturedVM v;
  std::string source = std::string("System.print(") + c.expression + ")";
  EXPECT_EQ(v.run(source.c_str()), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, std::string(c.printed) + "\n");
}

// "a\xF4\x90\x80\x80b": 'a', the four-byte form of 0x110000, 'b'.
INSTANTIATE_TEST_SUITE_P(
    OverRange, WrenMalformedText,
    ::testing::Values(
        TextCase{"trim by an over-range form", R"("a".trim("\xF4\x90\x80\x80"))", "a"},
        TextCase{"trim by the highest four-byte lead", R"("a".trim("\xF7\xBF\xBF\xBF"))", "a"},
        TextCase{"trim by an F5 lead", R"("a".trim("\xF5\x80\x80\x80"))", "a"},
        TextCase{"trim of the form from both ends", R"("\xF4\x90\x80\x80a\xF4\x90\x80\x80".trim("\xF4\x90\x80\x80").bytes.toList)",
             "[97]"},
        TextCase{"trimStart of the form", R"("\xF4\x90\x80\x80a\xF4\x90\x80\x80".trimStart("\xF4\x90\x80\x80").bytes.toList)",
             "[97, 244, 144, 128, 128]"},
        TextCase{"trimEnd of the form", R"("\xF4\x90\x80\x80a\xF4\x90\x80\x80".trimEnd("\xF4\x90\x80\x80").bytes.toList)",
             "[244, 144, 128, 128, 97]"},
        // One byte at a time: only the bytes among the characters go.
        TextCase{"trimStart by one of its bytes", R"("\x80\xF4\x90\x80\x80a".trimStart("\x80").bytes.toList)",
             "[244, 144, 128, 128, 97]"},
        TextCase{"trimEnd by one of its bytes", R"("a\xF4\x90\x80\x80".trimEnd("\x80").bytes.toList)", "[97, 244, 144]"},
        TextCase{"trim by default keeps it", R"(" \xF4\x90\x80\x80 ".trim().bytes.toList)", "[244, 144, 128, 128]"},
        // 0xFF is malformed; 0x1100FF would be F4 90 83 BF: a byte never matches a code point.
        TextCase{"a malformed byte is no code point past the range", R"("\xFF".trim("\xF4\x90\x83\xBF").bytes.toList)", "[255]"},
        TextCase{"a whole slice keeps every byte", R"("a\xF4\x90\x80\x80b"[0..-1].bytes.toList)", "[97, 244, 144, 128, 128, 98]"},
        TextCase{"a slice of its tail bytes", R"("a\xF4\x90\x80\x80b"[2..3].bytes.toList)", "[144, 128]"},
        TextCase{"a backward slice", R"("a\xF4\x90\x80\x80b"[-1..0].bytes.toList)", "[98, 128, 128, 144, 244, 97]"},
        TextCase{"a subscript is its lead byte", R"("a\xF4\x90\x80\x80b"[1].bytes.toList)", "[244]"},
        TextCase{"split at one of its bytes", R"("a\xF4\x90\x80\x80b".split("\x80").map {|s| s.bytes.toList }.toList)",
             "[[97, 244, 144], [], [98]]"},
        TextCase{"split at the form", R"("x\xF4\x90\x80\x80y".split("\xF4\x90\x80\x80"))", "[x, y]"},
        TextCase{"replace of one of its bytes", R"("a\xF4\x90\x80\x80b".replace("\x90", "-").bytes.toList)",
             "[97, 244, 45, 128, 128, 98]"},
        TextCase{"indexOf after it", R"("a\xF4\x90\x80\x80b".indexOf("b"))", "5"},
        TextCase{"indexOf inside it", R"("a\xF4\x90\x80\x80b".indexOf("\x80\x80"))", "3"},
        // Iteration steps over continuation bytes, as it does after any malformed lead.
        TextCase{"codePoints", R"("a\xF4\x90\x80\x80b".codePoints.toList)", "[97, -1, 98]"},
        TextCase{"codePoints of an F7 lead", R"("\xF7\xBF\xBF\xBF".codePoints.toList)", "[-1]"},
        TextCase{"count", R"("a\xF4\x90\x80\x80b".count)", "3"},
        TextCase{"bytes", R"("a\xF4\x90\x80\x80b".bytes.toList)", "[97, 244, 144, 128, 128, 98]"},
        // The largest code point is still one.
        TextCase{"U+10FFFF decodes", R"("\xF4\x8F\xBF\xBF".codePoints.toList)", "[1114111]"},
        TextCase{"U+10FFFF trims", R"("\xF4\x8F\xBF\xBFa".trim("\U0010FFFF").bytes.toList)", "[97]"}));

// Overlong forms and surrogates decode to their values; a sequence is as wide as its bytes.
INSTANTIATE_TEST_SUITE_P(
    OverlongAndSurrogate, WrenMalformedText,
    ::testing::Values(
        TextCase{"codePoints of overlong forms", R"("\xC0\x80\xE0\x80\xAF\xF0\x80\x80\x80".codePoints.toList)", "[0, 47, 0]"},
        TextCase{"trimStart of an overlong NUL", R"("\xC0\x80a".trimStart("\0").bytes.toList)", "[97]"},
        TextCase{"trim by an overlong NUL", R"("\0a\0".trim("\xC0\x80").bytes.toList)", "[97]"},
        TextCase{"trimEnd of an overlong slash", R"("a\xE0\x80\xAF".trimEnd("/").bytes.toList)", "[97]"},
        TextCase{"trim of a four-byte overlong", R"("\xF0\x80\x80\x80a\xF0\x80\x80\x80".trim("\0").bytes.toList)", "[97]"},
        // A slice re-encodes the code point that starts in it.
        TextCase{"a slice of an overlong form", R"("\xC0\x80"[0..-1].bytes.toList)", "[0]"},
        TextCase{"split at an overlong form's tail", R"("\xC0\x80x".split("\x80").map {|s| s.bytes.toList }.toList)",
             "[[192], [120]]"},
        TextCase{"replace inside an overlong form", R"("\xE0\x80\xAF".replace("\x80", "").bytes.toList)", "[224, 175]"},
        TextCase{"indexOf an overlong form's tail", R"("\xE0\x80\xAF".indexOf("\xAF"))", "2"},
        TextCase{"bytes of an overlong form", R"("\xE0\x80\xAF".bytes.toList)", "[224, 128, 175]"},
        TextCase{"codePoints of surrogates", R"("\xED\xA0\x80\xED\xBF\xBF".codePoints.toList)", "[55296, 57343]"},
        TextCase{"trimStart of a surrogate", R"("\xED\xA0\x80x".trimStart("\xED\xA0\x80").bytes.toList)", "[120]"},
        TextCase{"trimEnd of a surrogate", R"("x\xED\xA0\x80".trimEnd("\xED\xA0\x80").bytes.toList)", "[120]"},
        TextCase{"trim by another surrogate keeps it", R"("\xED\xA0\x80".trim("\xED\xBF\xBF").bytes.toList)", "[237, 160, 128]"},
        TextCase{"a slice of a surrogate", R"("\xED\xA0\x80"[0..-1].bytes.toList)", "[237, 160, 128]"},
        TextCase{"a slice inside a surrogate", R"("\xED\xA0\x80"[1..2].bytes.toList)", "[]"},
        TextCase{"split at a surrogate", R"("a\xED\xA0\x80b".split("\xED\xA0\x80"))", "[a, b]"},
        TextCase{"replace of a surrogate", R"("a\xED\xA0\x80b".replace("\xED\xA0\x80", "-"))", "a-b"},
        TextCase{"indexOf a surrogate", R"("ab\xED\xA0\x80".indexOf("\xED\xA0\x80"))", "2"},
        TextCase{"bytes of a surrogate", R"("\xED\xA0\x80".bytes.toList)", "[237, 160, 128]"}));

// A sequence cut short: its lead and the bytes after it are malformed, one at a time.
INSTANTIATE_TEST_SUITE_P(
    Truncated, WrenMalformedText,
    ::testing::Values(
        TextCase{"codePoints", R"("a\xE2\x82".codePoints.toList)", "[97, -1]"},
        TextCase{"codePoints before a letter", R"("\xF0\x9F\x98a".codePoints.toList)", "[-1, 97]"},
        TextCase{"count", R"("\xF0\x9F\x98a".count)", "2"},
        TextCase{"trimEnd by its bytes", R"("a\xE2\x82".trimEnd("\xE2\x82").bytes.toList)", "[97]"},
        TextCase{"trimEnd by the whole code point keeps it", R"("a\xE2\x82".trimEnd("\u20AC").bytes.toList)", "[97, 226, 130]"},
        TextCase{"trimStart by its lead", R"("\xF0\x9F\x98a".trimStart("\xF0").bytes.toList)", "[159, 152, 97]"},
        TextCase{"trim by its bytes", R"("\xE2\x82a\xE2\x82".trim("\x82\xE2").bytes.toList)", "[97]"},
        TextCase{"a whole slice keeps every byte", R"("a\xE2\x82"[0..-1].bytes.toList)", "[97, 226, 130]"},
        TextCase{"a slice of a stray continuation byte", R"("\x80"[0..-1].bytes.toList)", "[128]"},
        TextCase{"a lone lead at the end", R"("a\xC3"[0..-1].bytes.toList)", "[97, 195]"},
        TextCase{"split at its tail", R"("a\xE2\x82b".split("\x82").map {|s| s.bytes.toList }.toList)", "[[97, 226], [98]]"},
        TextCase{"replace of its lead", R"("a\xE2\x82".replace("\xE2", "e").bytes.toList)", "[97, 101, 130]"},
        TextCase{"indexOf its tail", R"("a\xE2\x82".indexOf("\x82"))", "2"},
        TextCase{"bytes", R"("a\xE2\x82".bytes.toList)", "[97, 226, 130]"}));

// Trimming looks back at most one sequence's length from the end: a long run of continuation
// bytes trims in linear time.
TEST(WrenMalformedText, ALongRunOfContinuationBytesTrims) {
  CapturedVM v;
  EXPECT_EQ(v.run("System.print((\"\\x80\" * 1000000 + \"a\" + \"\\x80\" * 1000000).trim(\"\\x80\"))"), WREN_RESULT_SUCCESS)
      << v.err;
  EXPECT_EQ(v.out, "a\n");
}

}  // namespace
