// Behaviours of the language where the first VM of this project differed from Wren 0.4 (found
// by running generated programs through both), and the deliberate differences we keep.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/wren/wren_fixture.h"

namespace {

struct Case {
  const char* name;
  const char* source;
  WrenInterpretResult result;
  const char* out;  // the whole standard output
  const char* err;  // the start of the error output
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WrenLanguage : public ::testing::TestWithParam<Case> {};

TEST_P(WrenLanguage, BehavesAsTheLanguageDoes) {
  const Case& c = GetParam();
  CapturedVM v;
  EXPECT_EQ(v.run(c.source), c.result) << v.err;
  EXPECT_EQ(v.out, c.out);
  EXPECT_EQ(v.err.substr(0, std::string(c.err).size()), c.err) << v.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrenLanguage,
    ::testing::Values(
        Case{"byte order mark", "\xEF\xBB\xBFSystem.print(1)", WREN_RESULT_SUCCESS, "1\n", ""},
        Case{"call chain on the next line",
             "var l = [3, 1, 2]\nvar n = l\n  .count\nSystem.print(l.sort()\n  .count + n)",
             WREN_RESULT_SUCCESS, "6\n", ""},
        Case{"a blank line ends the chain", "var x = [1]\n\n  .count", WREN_RESULT_COMPILE_ERROR, "",
             "[main line 3] Error at '.': Expected expression."},
        Case{"atan argument", "1.atan(\"x\")", WREN_RESULT_RUNTIME_ERROR, "", "x value must be a number."},
        Case{"min argument", "1.min(null)", WREN_RESULT_RUNTIME_ERROR, "", "Other value must be a number."},
        Case{"max argument", "1.max([])", WREN_RESULT_RUNTIME_ERROR, "", "Other value must be a number."},
        Case{"pow argument", "2.pow(\"2\")", WREN_RESULT_RUNTIME_ERROR, "", "Power value must be a number."},
        Case{"a class in a block sees module variables",
             "var X = \"module\"\n{\n  var X = \"local\"\n  class C {\n    static get { X }\n  }\n  System.print(C.get)\n}",
             WREN_RESULT_SUCCESS, "module\n", ""},
        Case{"a method sees no local of the block around its class",
             "{\n  var Y = 1\n  class C {\n    static get { Y }\n  }\n}", WREN_RESULT_COMPILE_ERROR, "",
             "[main line 4] Error at 'Y': Variable is used but not defined."},
        Case{"a NaN key keeps its value", "var m = {}\nvar n = 0/0\nm[n] = 1\nSystem.print(m[n])\nSystem.print(m)",
             WREN_RESULT_SUCCESS, "1\n{nan: 1}\n", ""},
        Case{"0 and -0 are one key", "var m = {}\nm[0] = 1\nm[-0] = 2\nSystem.print(m.count)\nSystem.print(m[0])",
             WREN_RESULT_SUCCESS, "1\n2\n", ""},
        Case{"an error that is no string", "Fiber.abort(42)", WREN_RESULT_RUNTIME_ERROR, "",
             "[error object]\n[main line 1] in (script)\n"},
        Case{"a definition's error where it ends", "{\n  var a = 1\n  var a = Fn.new {\n  }\n}", WREN_RESULT_COMPILE_ERROR,
             "", "[main line 4] Error at '}': Variable is already declared in this scope."},
        Case{"a static method missing", "class Foo {}\nFoo.bar", WREN_RESULT_RUNTIME_ERROR, "",
             "Foo metaclass does not implement 'bar'."},
        // A token longer than 64 characters shows as its first 64 and "...".
        Case{"a long token in a message", "System.print(abbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
             WREN_RESULT_COMPILE_ERROR, "",
             "[main line 1] Error at 'abbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...': Variable is used but not defined."},
        Case{"the value a transfer resumes with",
             "var main = Fiber.current\nvar f = Fiber.new { main.transfer(\"back\") }\nSystem.print(f.transfer())",
             WREN_RESULT_SUCCESS, "back\n", ""},
        // all and any answer the predicate's last result: the deciding one, else the last
        // element's (true or false for none).
        Case{"all answers the deciding result",
             "System.print([1, null, 3].all {|n| n })\nSystem.print([1, 2, 3].all {|n| n })\nSystem.print([].all {|n| n })",
             WREN_RESULT_SUCCESS, "null\n3\ntrue\n", ""},
        Case{"any answers the deciding result",
             "System.print([false, 0, 5].any {|n| n })\nSystem.print([false, null].any {|n| n })\nSystem.print([].any {|n| n })",
             WREN_RESULT_SUCCESS, "0\nnull\nfalse\n", ""},
        // Object.same, and indexOf and remove with it, compare numbers by their bits.
        Case{"same numbers are same bits",
             "System.print(Object.same(0/0, 0/0))\nSystem.print(Object.same(0, -0))\nSystem.print(Object.same(2, 1 + 1))",
             WREN_RESULT_SUCCESS, "true\nfalse\ntrue\n", ""},
        Case{"indexOf and remove find numbers by their bits",
             "System.print([0].indexOf(-0))\nSystem.print([1, 0/0].indexOf(0/0))\nvar l = [0, -0]\n"
             "System.print(l.remove(-0))\nSystem.print(l)",
             WREN_RESULT_SUCCESS, "-1\n1\n-0\n[0]\n", ""},
        Case{"Fiber.abort(null) is the Fiber class", "System.print(Fiber.abort(null))", WREN_RESULT_SUCCESS, "Fiber\n", ""},
        // Of two equal numbers min answers the receiver, max the argument.
        Case{"min and max of 0 and -0",
             "System.print(0.min(-0))\nSystem.print((-0).min(0))\nSystem.print(0.max(-0))\nSystem.print((-0).max(0))",
             WREN_RESULT_SUCCESS, "0\n-0\n-0\n0\n", ""},
        // The prelude's sort swaps by position; a comparer that empties the list meets the
        // subscript's message, not swap's.
        Case{"a sort whose comparer shrinks the list",
             "var l = [3, 1, 2]\nl.sort {|a, b|\n  l.clear()\n  return true\n}", WREN_RESULT_RUNTIME_ERROR, "",
             "Subscript out of bounds."},
        // swap itself names its arguments.
        Case{"swap names its first position", "[1, 2].swap(-3, 0)", WREN_RESULT_RUNTIME_ERROR, "",
             "Index 0 out of bounds."},
        Case{"swap names its second position", "[1, 2].swap(0, 2)", WREN_RESULT_RUNTIME_ERROR, "",
             "Index 1 out of bounds."},
        // Repeat counts are checked before they are converted: infinity is no integer, and a
        // huge count is too large.
        Case{"a list times infinity", "System.print([] * (1/0))", WREN_RESULT_RUNTIME_ERROR, "",
             "Count must be a non-negative integer."},
        Case{"a string times infinity", "System.print(\"\" * (1/0))", WREN_RESULT_RUNTIME_ERROR, "",
             "Count must be a non-negative integer."},
        Case{"a string times a huge count", "System.print(\"ab\" * 1e300)", WREN_RESULT_RUNTIME_ERROR, "",
             "String is too long."},
        // join's separator must be a string whether or not it is used, so an endless sequence
        // fails at once.
        Case{"join of an endless range with a number", "(1..Num.infinity).join(2)", WREN_RESULT_RUNTIME_ERROR, "",
             "Right operand must be a string.\n[main line 1] in (script)\n"},
        Case{"join of one element with a number", "System.print([1].join(2))", WREN_RESULT_RUNTIME_ERROR, "",
             "Right operand must be a string."},
        Case{"join of nothing with a number", "System.print([].join(2))", WREN_RESULT_RUNTIME_ERROR, "",
             "Right operand must be a string."},
        // split and replace keep the string's own bytes between the separators, whatever they
        // encode; trim keeps what is not trimmed, and a byte that starts no code point is
        // trimmed only by the same byte, never by a code point of its number.
        Case{"split keeps bytes that start no code point",
             "System.print(\"\\x80a b\\xFF\".split(\" \").map {|s| s.bytes.toList }.toList)\n"
             "System.print(\"\\xC3\\xA9\".split(\"\\xA9\").map {|s| s.bytes.toList }.toList)",
             WREN_RESULT_SUCCESS, "[[128, 97], [98, 255]]\n[[195], []]\n", ""},
        Case{"replace keeps bytes that start no code point",
             "System.print(\"\\x80a\".replace(\"a\", \"b\").bytes.toList)\n"
             "System.print(\"\\xC3\\xA9\".replace(\"\\xA9\", \"x\").bytes.toList)",
             WREN_RESULT_SUCCESS, "[128, 98]\n[195, 120]\n", ""},
        Case{"trim tells bytes from code points",
             "System.print(\" \\xFF \".trim().bytes.toList)\n"
             "System.print(\"\\xA0x\".trim(\"\\u00A0\").bytes.toList)\n"
             "System.print(\"\\u00A0x\".trim(\"\\xA0\").bytes.toList)\n"
             "System.print(\"\\xFEx\\xFF\".trim(\"\\xFF\").bytes.toList)\n"
             "System.print(\"\\xC3\\xA9\\xA9\".trimEnd(\"\\xA9\").bytes.toList)",
             WREN_RESULT_SUCCESS, "[255]\n[160, 120]\n[194, 160, 120]\n[254, 120]\n[195, 169]\n", ""},
        // A constructor shows as its initializer and, at the constructor's last line, the
        // metaclass method the script called, under that method's name.
        Case{"a constructor in a stack trace",
             "class A {\n  construct make(x) {\n    Fiber.abort(\"no\")\n  }\n}\nA.make(1)", WREN_RESULT_RUNTIME_ERROR, "",
             "no\n[main line 3] in init make(_)\n[main line 4] in make(_)\n[main line 6] in (script)\n"},
        // A fiber that transfers to itself goes on at once with the value it passed.
        Case{"a transfer to the running fiber",
             "System.print(Fiber.current.transfer(\"value\"))\n"
             "var F = Fiber.new {\n  System.print(F.transfer(\"again\"))\n}\nF.call()\nSystem.print(F.isDone)",
             WREN_RESULT_SUCCESS, "value\nagain\ntrue\n", ""}));

// A range's min and max order its ends as C's fmin and fmax do: a NaN end gives the other
// end, and -0 is less than 0.
TEST(WrenLanguage, RangeMinAndMaxOrderTheEndsAsFminAndFmax) {
  struct Row {
    const char* range;
    const char* minAndMax;  // as [r.min, r.max] prints
  };
  const Row rows[] = {
      {"1..5", "[1, 5]"},
      {"5..1", "[1, 5]"},
      {"-2.5...7", "[-2.5, 7]"},
      {"3..3", "[3, 3]"},
      {"0..(0/0)", "[0, 0]"},
      {"(0/0)..0", "[0, 0]"},
      {"-4...(0/0)", "[-4, -4]"},
      {"(0/0)...-4", "[-4, -4]"},
      {"(0/0)..(0/0)", "[nan, nan]"},
      {"(1/0)..(0/0)", "[infinity, infinity]"},
      {"(0/0)..(-1/0)", "[-infinity, -infinity]"},
      {"(-1/0)..(1/0)", "[-infinity, infinity]"},
      {"(1/0)..(-1/0)", "[-infinity, infinity]"},
      {"-0..0", "[-0, 0]"},
      {"0..-0", "[-0, 0]"},
      {"-0..-0", "[-0, -0]"},
      {"0...0", "[0, 0]"},
  };
  for (const Row& row : rows) {
    CapturedVM v;
    std::string source = std::string("var r = ") + row.range + "\nSystem.print([r.min, r.max])";
    ASSERT_EQ(v.run(source.c_str()), WREN_RESULT_SUCCESS) << row.range << ": " << v.err;
    EXPECT_EQ(v.out, std::string(row.minAndMax) + "\n") << row.range;
  }
}

// Classes as map keys hash by name: two sets of classes of the same names, inserted in the
// same order, iterate in the same order wherever the allocator put them, in one VM or two.
TEST(WrenLanguage, MapsKeyedByClassesIterateInTheSameOrderEveryRun) {
  std::string make = "Fn.new {\n  var m = {}\n";
  for (int i = 0; i < 40; i++) {
    std::string n = std::to_string(i);
    make += "  {\n    class K" + n + " {}\n    m[K" + n + "] = " + n + "\n  }\n";
  }
  make += "  return m\n}.call()";
  std::string source = "var first = " + make + "\nvar second = " + make +
                       "\nSystem.print(first.keys.map {|k| k.name }.toList)\n"
                       "System.print(second.keys.map {|k| k.name }.toList)\n"
                       "System.print(first.count)";
  CapturedVM one;
  ASSERT_EQ(one.run(source.c_str()), WREN_RESULT_SUCCESS) << one.err;
  size_t firstEnd = one.out.find('\n');
  size_t secondEnd = one.out.find('\n', firstEnd + 1);
  EXPECT_EQ(one.out.substr(0, firstEnd), one.out.substr(firstEnd + 1, secondEnd - firstEnd - 1));
  EXPECT_EQ(one.out.substr(secondEnd + 1), "40\n");
  // Another VM, whose heap holds other objects first.
  CapturedVM two;
  ASSERT_EQ(two.run("var churn = []\nfor (i in 0...1000) churn.add([i])"), WREN_RESULT_SUCCESS);
  ASSERT_EQ(two.run(source.c_str()), WREN_RESULT_SUCCESS) << two.err;
  EXPECT_EQ(two.out, one.out);
}

TEST(WrenLanguage, ALineBreakMayFollowImport) {
  CapturedVM v;
  ASSERT_EQ(v.run("var X = 7", "lib"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.run("import\n  \"lib\" for X\nSystem.print(X)"), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "7\n");
}

}  // namespace
