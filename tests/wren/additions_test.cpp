// The language additions of our VM: the prefix operator "$" handed to the host, optional
// semicolons, and System.isDebugBuild.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>

#include "tests/wren/wren_fixture.h"

namespace {

// Upper-cases a string receiver; "fail" sets a fiber error; "boom" fails without one.
bool dollarHook(WrenVM* vm) {
  // The receiver of $ is in slot 0, and the hook writes its result there; returning false makes
  // the operator fail.
  const char* text = wrenGetSlotString(vm, 0);
  if (std::strcmp(text, "fail") == 0) {
    // 14 is the message's length. The string becomes the fiber's error, which Fiber.try returns.
    wrenSetFiberError(vm, "no such widget", 14);
    return false;
  }
  // With no fiber error set, the failure is reported as "The $ operator failed.", as a test below
  // shows.
  if (std::strcmp(text, "boom") == 0) return false;
  std::string upper = text;
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
  // which it does not accept.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  wrenSetSlotString(vm, 0, upper.c_str());
  return true;
}

void withDollar(WrenConfiguration* config) { config->dollarOperatorFn = dollarHook; }
void withSemicolons(WrenConfiguration* config) { config->allowSemicolons = 1; }

// With no dollarOperatorFn configured, $ on a string yields null.
TEST(WrenDollar, WithoutHookIsNull) {
  CapturedVM v;
  ASSERT_EQ(v.run("System.print($\"_knob\")"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "null\n");
}

TEST(WrenDollar, HookResultIsTheOperatorsValue) {
  CapturedVM v(withDollar);
  const char* source =
      "System.print($\"knob\")\n"
      "System.print($\n  \"split\")\n"       // a line break after $ is skipped
      "System.print(($\"ab\").count)\n"      // parentheses: the call applies to the result
      "System.print($\"ab\" + \"c\")\n";     // $ binds tighter than +
  ASSERT_EQ(v.run(source), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "KNOB\nSPLIT\n2\nABc\n");
}

// The member call binds before $, so $ is applied to 2, the count, and the error names Num.
TEST(WrenDollar, AppliesToTheResultOfACallOnItsOperand) {
  CapturedVM v(withDollar);
  EXPECT_EQ(v.run("$\"ab\".count"), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), "Num does not implement '$'.");
}

TEST(WrenDollar, HookFailureIsARuntimeErrorOfTheCaller) {
  CapturedVM v(withDollar);
  // Inside the fiber, try catches the error "no such widget", which is then printed. "boom" at top
  // level fails with no error set and ends the run with the generic message.
  EXPECT_EQ(v.run("var f = Fiber.new { $\"fail\" }\nSystem.print(f.try())\n$\"boom\""),
            WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.out, "no such widget\n");
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), "The $ operator failed.");
}

// The class's own $ method gives the value: "mine" prints as written, not upper-cased.
TEST(WrenDollar, ClassesMayDefineThePrefixOperator) {
  CapturedVM v(withDollar);
  ASSERT_EQ(v.run("class W {\n  construct new() {}\n  $ { \"mine\" }\n}\nSystem.print($W.new())"),
            WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "mine\n");
}

struct SemicolonCase {
  const char* source;
  bool allowed;           // allowSemicolons
  WrenInterpretResult result;
  const char* error;      // expected start of the first error line, or ""
};

// Test listings show the case by its source rather than as raw bytes, which hold pointers and so
// differ from run to run.
void PrintTo(const SemicolonCase& t, std::ostream* os) {
  *os << (t.allowed ? "allowed: " : "not allowed: ");
  // Line breaks print as \n, so each case's source stays on one line of the listing.
  for (const char* c = t.source; *c != '\0'; ++c) {
    if (*c == '\n') *os << "\\n";
    else *os << *c;
  }
}

class WrenSemicolons : public ::testing::TestWithParam<SemicolonCase> {};

TEST_P(WrenSemicolons, AcceptedOnlyAfterStatementsWhenEnabled) {
  const SemicolonCase& t = GetParam();
  CapturedVM v(t.allowed ? withSemicolons : nullptr);
  EXPECT_EQ(v.run(t.source), t.result) << t.source << "\n" << v.err;
  // An empty expected error is a zero-length prefix, which matches any output, so those cases
  // check only the result.
  EXPECT_EQ(v.err.substr(0, std::strlen(t.error)), t.error) << t.source;
}

// Without allowSemicolons, ';' is an invalid character. With it, one ';' may end a statement, but
// two may not, nor may a ';' followed by another statement on the line. A ';' at a block's end or
// where an expression should start is also rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrenSemicolons,
    ::testing::Values(
        SemicolonCase{"var a = 1;\nSystem.print(a);\n", true, WREN_RESULT_SUCCESS, ""},
        SemicolonCase{"var a = 1;", false, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error: Invalid character ';'."},
        SemicolonCase{"var a = 1;;\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error at ';': Expect end of file."},
        SemicolonCase{"var a = 1; var b = 2\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error at 'var': Expect end of file."},
        SemicolonCase{"{\n  var a = 1; a = 2\n}\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 2] Error at 'a': Expect newline after statement."},
        SemicolonCase{"Fn.new { 1; }\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error at ';': Expect '}' at end of block."},
        SemicolonCase{";\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error at ';': Expected expression."},
        SemicolonCase{"if (true) { System.print(1) };\nwhile (false) {};\nfor (i in []) {};\n", true,
                      WREN_RESULT_SUCCESS, ""},
        // A ';' where an expression should start, even after `return`.
        SemicolonCase{"Fn.new {\n  return;\n}.call();\n", true, WREN_RESULT_COMPILE_ERROR,
                      "[main line 2] Error at ';': Expected expression."},
        SemicolonCase{"Fn.new {\n  return\n}.call();\n", true, WREN_RESULT_SUCCESS, ""},
        SemicolonCase{"Fn.new {\n  return 1;\n}.call();\n", true, WREN_RESULT_SUCCESS, ""},
        SemicolonCase{"class A {};\n", true, WREN_RESULT_COMPILE_ERROR, "[main line 1] Error at ';': Expect end of file."}));

TEST(WrenSemicolons, AfterAnImportWithItsForList) {
  CapturedVM v(withSemicolons);
  // The module "lib" is run first, so the import finds it already loaded.
  ASSERT_EQ(v.run("var X = 1", "lib"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.run("import \"lib\" for X;\nimport \"lib\";\nSystem.print(X);\n"), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "1\n");
}

TEST(WrenSystem, IsDebugBuildIsFalse) {
  CapturedVM v;
  ASSERT_EQ(v.run("System.print(System.isDebugBuild)"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "false\n");
}

}  // namespace
