// Fibers and their callers: a call or try may never close a loop of callers (a fiber entered by
// transfer has no caller, so only the chain above the running fiber tells), and a fiber whose
// caller has ended since goes back to the host instead of resuming it. Every outcome here was
// worked by hand from the language's rules; without the checks each of these programs crashed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/wren/wren_fixture.h"

namespace {

struct CallerCase {
  std::string name;
  std::string source;
  WrenInterpretResult result;
  std::string out;  // the whole standard output
  std::string err;  // the first line of the error output
  std::string then = "";  // run next in the same module; its output follows
};

void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }

class WrenFiberCallers : public ::testing::TestWithParam<CallerCase> {};

TEST_P(WrenFiberCallers, RunAsTheRulesSay) {
  const CallerCase& c = GetParam();
  CapturedVM v;
  EXPECT_EQ(v.run(c.source.c_str()), c.result) << v.err;
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), c.err) << v.err;
  if (!c.then.empty()) {
    EXPECT_EQ(v.run(c.then.c_str()), WREN_RESULT_SUCCESS) << v.err;
  }
  EXPECT_EQ(v.out, c.out);
}

constexpr const char* kAlreadyCalled = "Fiber has already been called.";

// A loop of `length` fibers: each prints its number and calls the next; the last one closes the
// loop with `close` ("call" or "try") of the first, which main entered by `entry`.
CallerCase loop(int length, const std::string& entry, const std::string& close) {
  CallerCase c;
  c.name = "loop of " + std::to_string(length) + " entered by " + entry + " closed by " + close;
  c.source = "var F = []\n";
  for (int i = 0; i < length; i++) {
    bool last = i == length - 1;
    std::string next = last ? "F[0]." + close + "()" : "F[" + std::to_string(i + 1) + "].call()";
    c.source += "F.add(Fiber.new {\n  System.print(" + std::to_string(i) + ")\n  System.print(" + next +
                ")\n  System.print(\"back in " + std::to_string(i) + "\")\n})\n";
    c.out += std::to_string(i) + "\n";
  }
  if (entry == "try") {
    // The error ends every fiber of the loop and reaches main as the try's result.
    c.source += "System.print(F[0].try())\nSystem.print(\"main\")\n";
    c.result = WREN_RESULT_SUCCESS;
    c.out += std::string(kAlreadyCalled) + "\nmain\n";
  } else {
    c.source += "F[0]." + entry + "()\nSystem.print(\"main\")\n";
    c.result = WREN_RESULT_RUNTIME_ERROR;
    c.err = kAlreadyCalled;
  }
  return c;
}

std::vector<CallerCase> loops() {
  std::vector<CallerCase> cases;
  for (int length : {1, 2, 3}) {
    for (const char* entry : {"transfer", "call", "try"}) {
      for (const char* close : {"call", "try"}) cases.push_back(loop(length, entry, close));
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Loops, WrenFiberCallers, ::testing::ValuesIn(loops()));

// b's caller a is resumed by a transfer and runs to its end (or fails) while b still waits on
// nothing: what b does next goes back to the host.
INSTANTIATE_TEST_SUITE_P(
    EndedCallers, WrenFiberCallers,
    ::testing::Values(
        CallerCase{"a yield whose caller has ended",
             "var b\nvar a = Fiber.new {\n  System.print(b.call())\n  System.print(\"a ends\")\n}\n"
             "b = Fiber.new {\n  System.print(a.transfer(\"to a\"))\n  Fiber.yield(\"from b\")\n  System.print(\"b again\")\n}\n"
             "a.call()\nSystem.print(\"main\")\nSystem.print(b.transfer(\"to b\"))\nSystem.print(\"main again\")\n",
             WREN_RESULT_SUCCESS, "to a\na ends\nmain\nto b\n", ""},
        CallerCase{"an end whose caller has ended",
             "var b\nvar a = Fiber.new {\n  System.print(b.call())\n  System.print(\"a ends\")\n}\n"
             "b = Fiber.new {\n  System.print(a.transfer(\"to a\"))\n  System.print(\"b ends\")\n}\n"
             "a.call()\nSystem.print(\"main\")\nSystem.print(b.transfer(\"to b\"))\nSystem.print(\"main again\")\n",
             WREN_RESULT_SUCCESS, "to a\na ends\nmain\nto b\nb ends\n", ""},
        CallerCase{"an error whose caller has ended",
             "var b\nvar a = Fiber.new {\n  System.print(b.call())\n  System.print(\"a ends\")\n}\n"
             "b = Fiber.new {\n  System.print(a.transfer(\"to a\"))\n  Fiber.abort(\"b fails\")\n}\n"
             "a.call()\nSystem.print(\"main\")\nb.transfer(\"to b\")\nSystem.print(\"main again\")\n",
             WREN_RESULT_RUNTIME_ERROR, "to a\na ends\nmain\nto b\nnull\n", "b fails",
             // The error stops at b: a ended well and stays so.
             "System.print(a.error)\n"},
        // The try that entered b was a's: with a ended, nothing catches b's error.
        CallerCase{"a try whose caller has ended",
             "var b\nvar a = Fiber.new {\n  System.print(b.try())\n  System.print(\"a ends\")\n}\n"
             "b = Fiber.new {\n  a.transfer(\"to a\")\n  Fiber.abort(\"b fails\")\n}\n"
             "a.call()\nSystem.print(\"main\")\nb.transfer()\nSystem.print(\"main again\")\n",
             WREN_RESULT_RUNTIME_ERROR, "to a\na ends\nmain\n", "b fails"},
        CallerCase{"a yield whose caller has failed",
             "var b\nvar a = Fiber.new {\n  b.call()\n  Fiber.abort(\"a fails\")\n}\n"
             "b = Fiber.new {\n  a.transfer()\n  Fiber.yield(\"from b\")\n  System.print(\"b again\")\n}\n"
             "System.print(a.try())\nSystem.print(b.transfer())\nSystem.print(\"main again\")\n",
             WREN_RESULT_SUCCESS, "a fails\n", ""}));

// What stays allowed: calling a fiber that waits on another but is not above the running one,
// and the main fiber's own message.
INSTANTIATE_TEST_SUITE_P(
    NoLoop, WrenFiberCallers,
    ::testing::Values(
        // x waits on y, y transferred to z; z is not below x, so z may call x, which goes on
        // with the value as its call's result and, at its end, goes back to z.
        CallerCase{"a call of a caller from outside its chain",
             "var y\nvar z\nvar x = Fiber.new {\n  System.print(\"x got %(y.call())\")\n  System.print(\"x ends\")\n}\n"
             "y = Fiber.new {\n  z.transfer()\n}\n"
             "z = Fiber.new {\n  System.print(\"z got %(x.call(\"from z\"))\")\n}\n"
             "x.transfer()\n",
             WREN_RESULT_SUCCESS, "x got from z\nx ends\nz got null\n", ""},
        CallerCase{"a call of main from a fiber main called",
             "var main = Fiber.current\nvar f = Fiber.new { main.call() }\nf.call()\n", WREN_RESULT_RUNTIME_ERROR, "",
             "Cannot call root fiber."},
        CallerCase{"a call of main from a fiber main transferred to",
             "var main = Fiber.current\nvar f = Fiber.new { main.call() }\nf.transfer()\n", WREN_RESULT_RUNTIME_ERROR,
             "", "Cannot call root fiber."}));

}  // namespace
