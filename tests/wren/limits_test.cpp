// Limits a script meets and what the VM does at them: compile errors naming the limit where an
// operand width would overflow, the stack limit a host sets for recursion in one fiber or
// through many, the stack trace of a runaway recursion, and the collector letting go of what
// a finished fiber or a yield to the host left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wren/wren_fixture.h"

namespace {

// `count` copies of `text`, each with its number in place of every '#'.
std::string repeat(const char* text, int count) {
  std::string out;
  for (int i = 0; i < count; i++) {
    for (const char* c = text; *c != '\0'; c++) {
      if (*c == '#') {
        out += std::to_string(i);
      } else {
        out += *c;
      }
    }
  }
  return out;
}

// Sources are made when their test runs: they are large, and every test process of the program
// lists them all.
struct CompileCase {
  std::string name;
  std::function<std::string()> source;
  const char* message;  // the first error's text after "Error ...: "; empty: compiles and prints "ok"
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

class WrenCompileLimits : public ::testing::TestWithParam<CompileCase> {};

TEST_P(WrenCompileLimits, ReportTheLimitOrRunAsWritten) {
  const CompileCase& c = GetParam();
  CapturedVM v;
  WrenInterpretResult result = v.run(c.source().c_str());
  if (c.message[0] == '\0') {
    EXPECT_EQ(result, WREN_RESULT_SUCCESS) << v.err.substr(0, 200);
    EXPECT_EQ(v.out, "ok\n");
    return;
  }
  EXPECT_EQ(result, WREN_RESULT_COMPILE_ERROR);
  std::string first = v.err.substr(0, v.err.find('\n'));
  EXPECT_NE(first.find(c.message), std::string::npos) << first;
}

// A limit of 65536 items, all alike but the last, which the program runs.
struct WidthLimit {
  const char* items;
  const char* head;
  const char* item;  // '#' stands for its number
  const char* last;  // prints "ok"
  const char* tail;
  const char* message;
};

// Each limit at its value (it runs: the last item works as written) and one past it (the
// message): a check moved by one either way fails one of the two.
std::vector<CompileCase> atAndPast(const std::vector<WidthLimit>& limits) {
  std::vector<CompileCase> cases;
  for (const WidthLimit& l : limits) {
    for (int copies : {65535, 65536}) {
      cases.push_back({std::to_string(copies + 1) + " " + l.items,
                       [l, copies] { return l.head + repeat(l.item, copies) + l.last + l.tail; },
                       copies == 65535 ? "" : l.message});
    }
  }
  return cases;
}

// A line of 1+1+...+1 (43 ones), as in Wren's own jump limit tests.
const std::string kOnes = "  " + repeat("1+", 42) + "1\n";

INSTANTIATE_TEST_SUITE_P(
    Widths, WrenCompileLimits,
    ::testing::ValuesIn(atAndPast({
        {"functions in one", "Fn.new {\n", "Fn.new {}\n", "Fn.new { System.print(\"ok\") }.call()\n", "}.call()",
         "A function may only contain 65536 functions and methods."},
        {"classes in one function", "Fn.new {\n", "{\n  class A {}\n}\n",
         "{\n  class B {\n    static ok { System.print(\"ok\") }\n  }\n  B.ok\n}\n", "}.call()",
         "A function may only define 65536 classes."},
        // print(_) is the last distinct method called.
        {"distinct methods called in one function", "Fn.new {\n", "  if (false) 1.m#\n", "  System.print(\"ok\")\n",
         "}.call()", "A function may only call 65536 distinct methods."},
        // "ok" is the last constant.
        {"constants in one function", "Fn.new {\n", "  #\n", "  System.print(\"ok\")\n", "}.call()",
         "A function may only contain 65536 unique constants."},
        {"methods in one class", "class A {\n", "  m#() {}\n", "  static ok { System.print(\"ok\") }\n", "}\nA.ok",
         "A class may only define 65536 methods."},
    })));

INSTANTIATE_TEST_SUITE_P(
    Cases, WrenCompileLimits,
    ::testing::Values(
        // Call sites past the operand width share one per method, so each call still finds its
        // own method (the last call would otherwise find one of another name).
        CompileCase{
            "70000 calls in one function",
            [] { return std::string("Fn.new {\n" + repeat("1.abs\n", 70000) + "System.print(\"ok\")\n}.call()"); }, ""},
        CompileCase{"70000 distinct methods called in one function",
                    [] { return std::string("Fn.new {\n" + repeat("1.m#\n", 70000) + "}"); },
                    "A function may only call 65536 distinct methods."},
        CompileCase{"70000 parts interpolated", [] { return std::string("var s = \"" + repeat("%(1)", 70000) + "\""); },
                    "A function may only use 65531 registers."},
        CompileCase{"70000 functions in one",
                    [] { return std::string("Fn.new {\n" + repeat("Fn.new {}\n", 70000) + "}"); },
                    "A function may only contain 65536 functions and methods."},
        CompileCase{"70000 classes in one function",
                    [] { return std::string("Fn.new {\n" + repeat("{\n  class A {}\n}\n", 70000) + "}"); },
                    "A function may only define 65536 classes."},
        CompileCase{"70000 methods in one class",
                    [] { return std::string("class A {\n" + repeat("  foreign m#()\n", 70000) + "}"); },
                    "A class may only define 65536 methods."},
        CompileCase{"257 locals in one function",
                    [] { return std::string("Fn.new {\n" + repeat("  var a# = #\n", 257) + "}"); },
                    "Cannot declare more than 256 variables in one scope."},
        CompileCase{"70000 locals one after the other",
                    [] {
                      return std::string("Fn.new {\n" + repeat("  {\n    var a = 1\n  }\n", 70000) +
                                         "}.call()\nSystem.print(\"ok\")");
                    },
                    ""},
        // Jumps reach as far as in Wren: over 255 lines of ones, not over 256.
        CompileCase{
            "a jump over 255 lines",
            [] { return std::string("if (false) {\n" + repeat(kOnes.c_str(), 255) + "}\nSystem.print(\"ok\")"); }, ""},
        CompileCase{"a jump over 256 lines",
                    [] { return std::string("if (false) {\n" + repeat(kOnes.c_str(), 256) + "} else {\n}"); },
                    "Too much code to jump over."},
        CompileCase{"a loop of 255 lines",
                    [] {
                      return std::string("var i = 0\nwhile (i < 1) {\n  i = i + 1\n" + repeat(kOnes.c_str(), 255) +
                                         "}\nSystem.print(\"ok\")");
                    },
                    ""},
        CompileCase{"a loop of 256 lines",
                    [] { return std::string("while (false) {\n" + repeat(kOnes.c_str(), 256) + "}"); },
                    "Loop body too large."}));

struct OnceCase {
  const char* name;
  std::function<std::string()> source;
  const char* errors;  // the whole error output
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class WrenLimitErrors : public ::testing::TestWithParam<OnceCase> {};

// Past a limit every further item would break it again; the first is reported, and what the
// items past it go on to do (be captured, use registers) raises nothing more.
TEST_P(WrenLimitErrors, AreReportedOnceWhereTheLimitIsPassed) {
  const OnceCase& c = GetParam();
  CapturedVM v;
  EXPECT_EQ(v.run(c.source().c_str()), WREN_RESULT_COMPILE_ERROR);
  EXPECT_EQ(v.err, c.errors);
}

// Slot 0 of a function holds the function or receiver; a class at the top level keeps its
// static fields in the module's function, beside it. So the 256th static field or local of a
// function is the 257th variable.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrenLimitErrors,
    ::testing::Values(
        OnceCase{
            "70000 static fields",
            [] { return std::string("class A {\n  static f() {\n" + repeat("    __s# = 0\n", 70000) + "  }\n}\n"); },
            "[main line 258] Error at '__s255': Cannot declare more than 256 variables in one scope.\n"},
        OnceCase{"7000 static fields each in a method of its own",
                 [] { return std::string("class A {\n" + repeat("  static m#() { __s# }\n", 7000) + "}\n"); },
                 "[main line 257] Error at '__s255': Cannot declare more than 256 variables in one scope.\n"},
        OnceCase{"1000 locals", [] { return std::string("Fn.new {\n" + repeat("  var a# = 0\n", 1000) + "}\n"); },
                 "[main line 257] Error at '0': Cannot declare more than 256 variables in one scope.\n"},
        // The innermost function captures the 200 locals of the outermost and 100 of the middle
        // one: b56 is its 257th.
        OnceCase{"300 captures",
                 [] {
                   return std::string("Fn.new {\n" + repeat("  var a# = 0\n", 200) + "  Fn.new {\n" +
                                      repeat("    var b# = 0\n", 100) + "    Fn.new {\n" + repeat("      a#\n", 200) +
                                      repeat("      b#\n", 100) + "    }\n  }\n}\n");
                 },
                 "[main line 560] Error at 'b56': Cannot capture more than 256 upvalues.\n"},
        OnceCase{"70000 constants", [] { return std::string("Fn.new {\n" + repeat("  #\n", 70000) + "}\n"); },
                 "[main line 65538] Error at '65536': A function may only contain 65536 unique constants.\n"},
        OnceCase{"1000 fields",
                 [] { return std::string("class A {\n  f() {\n" + repeat("    _f# = 0\n", 1000) + "  }\n}\n"); },
                 "[main line 258] Error at '_f255': A class can only have 255 fields.\n"}));

// Module variables: the core's names come first, so only the message is pinned.
TEST(WrenModuleVariables, PastTheLimitAreReportedOnce) {
  CapturedVM v;
  std::string source = repeat("var v# = 0\n", 70000);
  EXPECT_EQ(v.run(source.c_str()), WREN_RESULT_COMPILE_ERROR);
  EXPECT_EQ(v.err.find('\n'), v.err.size() - 1) << v.err.substr(0, 300);
  EXPECT_NE(v.err.find("Too many module variables defined."), std::string::npos) << v.err.substr(0, 300);
}

// The depth a recursion reached when it overflowed the stack limit, and the error output.
struct Overflow {
  int depth = -1;
  std::string out;
  std::string err;
};

// R.down(n) recurses without end, keeping its depth in Depth.
const std::string kRecursor =
    "var Depth = 0\n"
    "class R {\n"
    "  static down(n) {\n"
    "    Depth = n\n"
    "    down(n + 1)\n"
    "  }\n"
    "}\n";
const std::string kRecursion = kRecursor + "R.down(0)\n";

// Each level calls a new fiber; past 100000 levels it stops on its own.
const char* const kFiberRecursion =
    "var Depth = 0\n"
    "var f\n"
    "f = Fn.new {|n|\n"
    "  Depth = n\n"
    "  if (n < 100000) Fiber.new { f.call(n + 1) }.call()\n"
    "}\n"
    "f.call(0)\n";

// The same, each level's fiber first transferring to itself.
const char* const kFiberRecursionThroughTransfers =
    "var Depth = 0\n"
    "var f\n"
    "f = Fn.new {|n|\n"
    "  Depth = n\n"
    "  if (n < 100000) Fiber.new {\n"
    "    Fiber.current.transfer()\n"
    "    f.call(n + 1)\n"
    "  }.call()\n"
    "}\n"
    "f.call(0)\n";

Overflow overflow(const char* source, size_t stackLimit) {
  CapturedVM v;
  if (stackLimit > 0) wrenSetStackLimit(v.vm, stackLimit);
  Overflow o;
  EXPECT_EQ(v.run(source), WREN_RESULT_RUNTIME_ERROR);
  o.out = v.out;
  o.err = v.err;
  wrenEnsureSlots(v.vm, 1);
  wrenGetVariable(v.vm, "main", "Depth", 0);
  o.depth = static_cast<int>(wrenGetSlotDouble(v.vm, 0));
  return o;
}

TEST(WrenStackLimit, RecursionInOneFiberStopsAtTheHostsLimit) {
  Overflow small = overflow(kRecursion.c_str(), 20000);
  Overflow large = overflow(kRecursion.c_str(), 200000);
  EXPECT_EQ(small.err.substr(0, small.err.find('\n')), "Stack overflow.");
  // A frame takes at least two values; the depth grows with the limit.
  EXPECT_GT(small.depth, 1000);
  EXPECT_LE(small.depth, 10000);
  EXPECT_GE(large.depth, 9 * small.depth);
}

TEST(WrenStackLimit, RecursionThroughFibersCountsEveryCallersStack) {
  Overflow small = overflow(kFiberRecursion, 20000);
  Overflow large = overflow(kFiberRecursion, 200000);
  EXPECT_EQ(small.err.substr(0, small.err.find('\n')), "Stack overflow.");
  // Each fiber's stack holds at least 16 values.
  EXPECT_GT(small.depth, 100);
  EXPECT_LE(small.depth, 20000 / 16);
  EXPECT_GE(large.depth, 9 * small.depth);
}

// A fiber's transfer to itself keeps its callers, and their stacks still count.
TEST(WrenStackLimit, ATransferToItselfKeepsTheCallersStackCounted) {
  Overflow o = overflow(kFiberRecursionThroughTransfers, 20000);
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "Stack overflow.");
  EXPECT_GT(o.depth, 100);
  EXPECT_LE(o.depth, 20000 / 16);
}

// Fiber g is called through `levels` fibers, each calling the next, and yields; once they have
// all ended, main transfers to g, which recurses until the stack overflows.
std::string calledDeepThenTransferred(long levels) {
  return kRecursor +
         "var g = Fiber.new {\n"
         "  Fiber.yield()\n"
         "  R.down(0)\n"
         "}\n"
         "var chain\n"
         "chain = Fn.new {|n|\n"
         "  Depth = n\n"
         "  if (n == " + std::to_string(levels) + ") return g.call()\n"
         "  Fiber.new { chain.call(n + 1) }.call()\n"
         "}\n"
         "chain.call(0)\n"
         "System.print(\"unwound\")\n"
         "g.transfer()\n";
}

// A transfer to a fiber without a caller counts its stack afresh: what its callers held when
// it was last called is gone with them.
TEST(WrenStackLimit, ATransferToAFiberWithoutCallerCountsItsStackAfresh) {
  // How many fibers deep the chain goes before the stack overflows.
  Overflow chainOnly = overflow(calledDeepThenTransferred(1000000000).c_str(), 20000);
  EXPECT_EQ(chainOnly.out, "");
  Overflow fresh = overflow(calledDeepThenTransferred(0).c_str(), 20000);
  EXPECT_EQ(fresh.out, "unwound\n");
  EXPECT_EQ(fresh.err.substr(0, fresh.err.find('\n')), "Stack overflow.");
  // Called from two thirds of that depth: its callers then held about two thirds of the limit.
  Overflow again = overflow(calledDeepThenTransferred(chainOnly.depth * 2 / 3).c_str(), 20000);
  EXPECT_EQ(again.out, "unwound\n");
  EXPECT_GT(chainOnly.depth, 100);
  EXPECT_EQ(again.depth, fresh.depth);
}

TEST(WrenStackLimit, ALongTraceShowsItsEndsAndCountsTheRest) {
  Overflow o = overflow(kRecursion.c_str(), 20000);
  // Frames: R.down(0) to R.down(depth), and the module's.
  int frames = o.depth + 2;
  std::string expected = "Stack overflow.\n" + repeat("[main line 5] in down(_)\n", 10) + "[main line 5] in (" +
                         std::to_string(frames - 20) + " frames left out)\n" + repeat("[main line 5] in down(_)\n", 9) +
                         "[main line 8] in (script)\n";
  EXPECT_EQ(o.err, expected);
}

TEST(WrenStackLimit, AShortTraceIsWhole) {
  CapturedVM v;
  EXPECT_EQ(v.run("class R {\n  static down(n) {\n    if (n == 0) Fiber.abort(\"bottom\")\n    down(n - 1)\n  }\n}\nR.down(19)"),
            WREN_RESULT_RUNTIME_ERROR);
  // 21 frames: R.down(19) to R.down(0), and the module's.
  EXPECT_EQ(v.err, "bottom\n[main line 3] in down(_)\n" + repeat("[main line 4] in down(_)\n", 19) + "[main line 7] in (script)\n");
}

// A foreign class whose finalizer counts the objects freed.
int gFreed = 0;

void bindTally(WrenConfiguration* config) {
  config->bindForeignClassFn = [](WrenVM*, const char*, const char* className) {
    WrenForeignClassMethods methods = {nullptr, nullptr};
    if (std::strcmp(className, "Tally") == 0) {
      methods.allocate = [](WrenVM* vm) { wrenSetSlotNewForeign(vm, 0, 0, 1); };
      methods.finalize = [](void*) { gFreed++; };
    }
    return methods;
  };
}

struct GarbageCase {
  const char* name;
  const char* source;  // after the class Tally; leaves one Tally unreachable
};

void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.name; }

class WrenUnreachable : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(WrenUnreachable, IsFreedByTheHostsCollection) {
  const GarbageCase& c = GetParam();
  gFreed = 0;
  CapturedVM v(bindTally);
  std::string source = std::string("foreign class Tally {\n  construct new() {}\n}\n") + c.source;
  ASSERT_EQ(v.run(source.c_str()), WREN_RESULT_SUCCESS) << v.err;
  wrenCollectGarbage(v.vm);
  EXPECT_EQ(gFreed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrenUnreachable,
    ::testing::Values(GarbageCase{"a value yielded to the host", "Fiber.yield(Tally.new())\n"},
                      GarbageCase{"a temporary of the finished module fiber, kept in a variable",
                                  "var main = Fiber.current\nTally.new()\n"},
                      GarbageCase{"a finished fiber's local", "var f = Fiber.new {\n  var t = Tally.new()\n}\nf.call()\n"},
                      GarbageCase{"a failed fiber's local",
                                  "var f = Fiber.new {\n  var t = Tally.new()\n  Fiber.abort(\"no\")\n}\nf.try()\n"}));

}  // namespace
