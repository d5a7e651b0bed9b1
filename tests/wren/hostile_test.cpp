// Programs built to break the VM, each compiled and run on a thread with a 512 KB stack (the
// default of a secondary thread on macOS): chains of 100,000 links of every kind, nesting
// 100,000 levels deep of every construct of the grammar, and recursion in one fiber and
// through fibers. Each one runs as the language says or stops with an error; none may crash.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/wren/wren_fixture.h"

namespace {

// Every program is compiled and run within this many bytes of stack, so any C++ recursion in the
// compiler or VM that grows with the depth of the input has to stop before it runs out.
constexpr size_t kThreadStack = 512 * 1024;
// The number of times a chain repeats its link: "1" followed by 100,000 copies of " + 1" has the
// value 100001.
constexpr int kLinks = 100000;
// The depth of every nested program: "(" 100,000 times, then "1", then ")" 100,000 times.
constexpr int kLevels = 100000;

// Reserving once avoids regrowing the string on each append; for "[0]" at kLinks the result is
// 300,000 characters.
std::string times(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; i++) out += text;
  return out;
}

// `open` count times, then `inner`, then `close` count times.
std::string nested(const std::string& open, const std::string& inner, const std::string& close) {
  // The opens and closes come in equal numbers, so with balanced pieces such as "(" and ")" the
  // text is well formed: at three levels, "(((1)))".
  return times(open, kLevels) + inner + times(close, kLevels);
}

// The interpreter's result, its whole standard output, and only the first line of its error
// output.
struct Outcome {
  WrenInterpretResult result;
  std::string out;
  std::string err;
};

// Runs `work` on a thread of its own with a small stack.
void onSmallStack(const std::function<void()>& work) {
  // A failing ASSERT here returns from onSmallStack without running `work`, so the test then fails
  // on the default Outcome instead.
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kThreadStack), 0);
  pthread_t thread;
  // A lambda with no captures converts to the plain function pointer that pthread_create needs;
  // `arg` is the std::function passed below.
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // pthread_create takes a void*, hence the const_cast; body only calls `work` and never changes
  // it.
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
  // Joining blocks until `work` has finished, so everything `work` captures by reference stays
  // alive and is fully written before the caller reads it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// The VM is built, run and destroyed inside the thread, so compiling, running and freeing all
// happen on the small stack.
Outcome runOnSmallStack(const std::string& source) {
  Outcome o{};
  onSmallStack([&] {
    CapturedVM v;
    o.result = v.run(source.c_str());
    o.out = v.out;
    // If there is no newline, find gives npos and substr keeps the whole error text.
    o.err = v.err.substr(0, v.err.find('\n'));
  });
  return o;
}

// The source is made when its test runs: the programs are large, and every test process of the
// program lists them all.
struct Program {
  // Shown by PrintTo as the name of the parameterised case.
  const char* name;
  // Called only inside the test body, so each large source exists just while its own test runs.
  std::function<std::string()> source;
  WrenInterpretResult result;
  // For a failure the text only has to occur in the first error line, which lets "Interpolation
  // may only nest" match a longer message.
  const char* expected;  // the output, or the start of the first error line
};

// Without this, gtest would print each parameter as raw bytes instead of its name.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class WrenHostile : public ::testing::TestWithParam<Program> {};

// A compile error or a runtime error both pass when the result matches and the expected text
// appears in the first error line.
TEST_P(WrenHostile, RunsOrStopsWithAnErrorOnASmallStack) {
  const Program& p = GetParam();
  Outcome o = runOnSmallStack(p.source());
  EXPECT_EQ(o.result, p.result) << o.err;
  // Output is compared in full only on success; on failure it is not checked.
  if (p.result == WREN_RESULT_SUCCESS) {
    EXPECT_EQ(o.out, p.expected);
  } else {
    EXPECT_NE(o.err.find(p.expected), std::string::npos) << o.err;
  }
}

// A chain: `first`, then `link` 100,000 times, its value printed.
Program chain(const char* name, const std::string& first, const std::string& link, WrenInterpretResult result,
              const char* expected) {
  // first and link are captured by value, so the Program keeps its own copies after chain returns.
  return {name, [first, link] { return "var x = " + first + times(link, kLinks) + "\nSystem.print(x)"; }, result,
          expected};
}

// Short names for the three outcomes the cases expect.
constexpr WrenInterpretResult kRuns = WREN_RESULT_SUCCESS;
constexpr WrenInterpretResult kFails = WREN_RESULT_RUNTIME_ERROR;
// Compile errors: the Nesting cases must end here, before anything runs.
constexpr WrenInterpretResult kRejected = WREN_RESULT_COMPILE_ERROR;

// Left-associative chains compile at any length, as in Wren; the values are worked by hand.
INSTANTIATE_TEST_SUITE_P(
    Chains, WrenHostile,
    ::testing::Values(
        chain("sum", "1", " + 1", kRuns, "100001\n"), chain("difference", "1", " - 1", kRuns, "-99999\n"),
        chain("product", "1", " * 1", kRuns, "1\n"), chain("quotient", "1", " / 1", kRuns, "1\n"),
        chain("remainder", "1", " % 1", kRuns, "0\n"),
        chain("less", "1", " < 1", kFails, "Bool does not implement '<(_)'."),
        chain("at most", "1", " <= 1", kFails, "Bool does not implement '<=(_)'."),
        chain("greater", "1", " > 1", kFails, "Bool does not implement '>(_)'."),
        chain("at least", "1", " >= 1", kFails, "Bool does not implement '>=(_)'."),
        // true == 1 is false, and so on.
        chain("equal", "1", " == 1", kRuns, "false\n"), chain("not equal", "1", " != 1", kRuns, "true\n"),
        chain("and bits", "1", " & 1", kRuns, "1\n"), chain("or bits", "1", " | 1", kRuns, "1\n"),
        chain("xor bits", "1", " ^ 1", kRuns, "1\n"), chain("shift left", "1", " << 1", kRuns, "0\n"),
        chain("shift right", "1", " >> 1", kRuns, "0\n"),
        chain("range", "1", "..1", kFails, "Range does not implement '..(_)'."),
        chain("exclusive range", "1", "...1", kFails, "Range does not implement '...(_)'."),
        chain("and", "1", " && 1", kRuns, "1\n"), chain("or", "false", " || 1", kRuns, "1\n"),
        chain("is", "1", " is Num", kRuns, "false\n"), chain("getter", "(-1)", ".abs", kRuns, "1\n"),
        chain("method", "1", ".max(2)", kRuns, "2\n"), chain("unary on a call", "(-1)", ".abs.abs", kRuns, "1\n"),
        Program{"subscript",
                [] {
                  // a[0] = a makes a list that holds itself, so any number of [0] subscripts still
                  // gives back a, whose count is 1.
                  return std::string("var a = [0]\na[0] = a\nvar x = a" + times("[0]", kLinks) +
                                     "\nSystem.print(x.count)");
                },
                kRuns, "1\n"},
        Program{"attributes of a class",
                [] { return std::string(times("#a\n", kLinks) + "class A {}\nSystem.print(\"ok\")"); }, kRuns, "ok\n"},
        Program{
            "attributes of a method",
            [] { return std::string("class A {\n" + times("  #a\n", kLinks) + "  foo() {}\n}\nSystem.print(\"ok\")"); },
            kRuns, "ok\n"},
        Program{"setter at the end",
                [] {
                  // Each .c getter returns this, so all 100,000 calls land on the same C instance
                  // and the setter then prints 7.
                  return std::string("class C {\n  construct new() {}\n  c { this }\n  v=(x) { System.print(x) }\n}\n"
                                     "C.new()" +
                                     times(".c", kLinks) + ".v = 7");
                },
                kRuns, "7\n"}));

// Nesting ends in a compile error wherever the C++ stack would end.
INSTANTIATE_TEST_SUITE_P(
    Nesting, WrenHostile,
    ::testing::Values(
        Program{"parentheses", [] { return std::string("var x = " + nested("(", "1", ")")); }, kRejected,
                "Code is nested too deeply."},
        Program{"lists", [] { return std::string("var x = " + nested("[", "1", "]")); }, kRejected,
                "Code is nested too deeply."},
        Program{"map values", [] { return std::string("var x = " + nested("{1: ", "1", "}")); }, kRejected,
                "Code is nested too deeply."},
        Program{"map keys", [] { return std::string("var x = " + nested("{", "1", ": 1}")); }, kRejected,
                "Code is nested too deeply."},
        Program{"negation", [] { return std::string("var x = " + times("-", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        Program{"not", [] { return std::string("var x = " + times("!", kLevels) + "true"); }, kRejected,
                "Code is nested too deeply."},
        Program{"complement", [] { return std::string("var x = " + times("~", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        Program{"arguments", [] { return std::string("var x = " + nested("1.max(", "1", ")")); }, kRejected,
                "Code is nested too deeply."},
        Program{"subscripts", [] { return std::string("var a = [0]\nvar x = " + nested("a[", "0", "]")); }, kRejected,
                "Code is nested too deeply."},
        Program{"conditional else", [] { return std::string("var x = " + times("true ? 1 : ", kLevels) + "1"); },
                kRejected, "Code is nested too deeply."},
        Program{"conditional then", [] { return std::string("var x = " + nested("true ? (", "1", ") : 1")); },
                kRejected, "Code is nested too deeply."},
        Program{"assignment", [] { return std::string("var a = 0\n" + times("a = ", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        Program{"interpolation", [] { return std::string("var x = " + nested("\"%(", "1", ")\"")); }, kRejected,
                "Interpolation may only nest"},
        Program{"functions", [] { return std::string(nested("Fn.new {\n", "1\n", "}\n")); }, kRejected,
                "Code is nested too deeply."},
        Program{"one-line functions", [] { return std::string(nested("Fn.new { ", "1", " }")); }, kRejected,
                "Code is nested too deeply."},
        Program{"blocks", [] { return std::string(nested("{\n", "1\n", "}\n")); }, kRejected,
                "Code is nested too deeply."},
        Program{"if", [] { return std::string(nested("if (true) {\n", "1\n", "}\n")); }, kRejected,
                "Code is nested too deeply."},
        Program{"if without braces", [] { return std::string(times("if (true) ", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        Program{"else if", [] { return std::string(times("if (false) 1 else ", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        Program{"while", [] { return std::string(times("while (false) ", kLevels) + "1"); }, kRejected,
                "Code is nested too deeply."},
        // Each loop has two hidden variables: the locals run out first.
        Program{"for", [] { return std::string(times("for (i in []) ", kLevels) + "1"); }, kRejected,
                "Cannot declare more than 256 variables"},
        Program{"classes in methods", [] { return std::string(nested("class A {\nfoo() {\n", "1\n", "}\n}\n")); },
                kRejected, "Code is nested too deeply."},
        Program{"classes in functions",
                [] { return std::string(nested("Fn.new {\nclass A {\nfoo() {\n", "1\n", "}\n}\n}\n")); }, kRejected,
                "Code is nested too deeply."},
        Program{"return values", [] { return std::string("Fn.new {\n  return " + nested("(", "1", ")") + "\n}"); },
                kRejected, "Code is nested too deeply."}));

// Recursion ends at the stack limit, through fibers too; data nested deeply runs.
INSTANTIATE_TEST_SUITE_P(
    Recursion, WrenHostile,
    ::testing::Values(
        Program{"a function", [] { return std::string("var f\nf = Fn.new {|n| f.call(n + 1) }\nf.call(0)"); }, kFails,
                "Stack overflow."},
        Program{"fibers",
                [] { return std::string("var f\nf = Fn.new {|n| Fiber.new { f.call(n + 1) }.call() }\nf.call(0)"); },
                kFails, "Stack overflow."},
        Program{"fibers tried",
                [] {
                  // The stack overflow that ends the deepest fiber becomes the result of the try
                  // above it, so every level returns normally and main reaches its print.
                  return std::string(
                      "var f\nf = Fn.new {|n| Fiber.new { f.call(n + 1) }.try() }\nf.call(0)\nSystem.print(\"out\")");
                },
                kRuns, "out\n"},
        // Its text takes quadratic time to build: 10,000 levels of recursion suffice.
        Program{"lists nested 10000 deep",
                [] { return std::string("var a = []\nfor (i in 1..10000) a = [a]\nSystem.print(a.toString.count)"); },
                kRuns, "20002\n"},
        Program{"a linked list of a million",
                [] {
                  // Each step wraps the previous head in a one-element list, so head.count is 1;
                  // System.gc() then has to reach every one of the million lists through a single
                  // chain of references while on the small stack.
                  return std::string("var head = null\nfor (i in 1..1000000) head = [head]\nSystem.gc()\n"
                                     "System.print(head.count)");
                },
                kRuns, "1\n"}));

}  // namespace
