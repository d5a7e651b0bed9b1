// The embedding API: interpretation results, error reports, slots, handles, calls from the
// host, foreign classes and methods, and module loading.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "tests/wren/wren_fixture.h"

namespace {

TEST(WrenApi, ReportsOutputAndResults) {
  CapturedVM v;
  // Interpolation puts 3 into the string, and System.write adds no line break after 4.5.
  EXPECT_EQ(v.run("System.print(\"a %(1 + 2)\")\nSystem.write(4.5)"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "a 3\n4.5");
  EXPECT_EQ(v.err, "");
}

// A definition's errors are reported where the definition ends (after its initializer), as
// Wren reports them.
TEST(WrenApi, CompileErrorNamesModuleLineAndToken) {
  CapturedVM v;
  EXPECT_EQ(v.run("var a = 1\nvar a = 2", "m"), WREN_RESULT_COMPILE_ERROR);
  EXPECT_EQ(v.err, "[m line 2] Error at '2': Module variable is already defined.\n");
}

// Each source sits in a buffer of exactly its size, so that a read past its end is reported.
TEST(WrenApi, SourceEndingInsideAStringEscapeOrInterpolationIsAnError) {
  for (const char* text : {"System.print(\"abc\\", "System.print(\"%", "var s = \"%(", "\"\\u12"}) {
    // The copy ends at its terminating zero, so the buffer holds nothing past the source.
    std::vector<char> source(text, text + std::strlen(text) + 1);
    CapturedVM v;
    EXPECT_EQ(v.run(source.data()), WREN_RESULT_COMPILE_ERROR) << text;
    EXPECT_NE(v.err.find("[main line 1] Error"), std::string::npos) << text << "\n" << v.err;
  }
}

TEST(WrenApi, RuntimeErrorHasMessageThenStackTraceInnermostFirst) {
  CapturedVM v;
  const char* source =
      "class A {\n"
      "  static f() { g() }\n"
      "  static g() { 1 + null }\n"
      "}\n"
      "A.f()\n";
  EXPECT_EQ(v.run(source, "m"), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err,
            "Right operand must be a number.\n"
            "[m line 3] in g()\n"
            "[m line 2] in f()\n"
            "[m line 5] in (script)\n");
}

TEST(WrenApi, ModuleLevelNamesPersistAcrossInterpretCalls) {
  CapturedVM v;
  ASSERT_EQ(v.run("var x = 41"), WREN_RESULT_SUCCESS);
  // x was defined by the first run in module "main", and the second run uses the same module.
  ASSERT_EQ(v.run("System.print(x + 1)"), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "42\n");
  EXPECT_TRUE(wrenHasModule(v.vm, "main"));
  EXPECT_TRUE(wrenHasVariable(v.vm, "main", "x"));
  EXPECT_FALSE(wrenHasVariable(v.vm, "main", "y"));
}

TEST(WrenApi, SlotsRoundTripEveryPrimitiveType) {
  CapturedVM v;
  wrenEnsureSlots(v.vm, 6);
  EXPECT_GE(wrenGetSlotCount(v.vm), 6);
  wrenSetSlotBool(v.vm, 0, true);
  wrenSetSlotDouble(v.vm, 1, -2.5);
  // The byte string holds a zero inside it; its length, 3, is passed in and returned, so nothing
  // stops at the zero.
  wrenSetSlotBytes(v.vm, 2, "a\0b", 3);
  wrenSetSlotNull(v.vm, 3);
  wrenSetSlotNewList(v.vm, 4);
  wrenSetSlotNewMap(v.vm, 5);
  EXPECT_EQ(wrenGetSlotType(v.vm, 0), WREN_TYPE_BOOL);
  EXPECT_TRUE(wrenGetSlotBool(v.vm, 0));
  EXPECT_EQ(wrenGetSlotType(v.vm, 1), WREN_TYPE_NUM);
  EXPECT_EQ(wrenGetSlotDouble(v.vm, 1), -2.5);
  int length = 0;
  const char* bytes = wrenGetSlotBytes(v.vm, 2, &length);
  EXPECT_EQ(std::string(bytes, length), std::string("a\0b", 3));
  EXPECT_EQ(wrenGetSlotType(v.vm, 3), WREN_TYPE_NULL);
  EXPECT_EQ(wrenGetSlotType(v.vm, 4), WREN_TYPE_LIST);
  EXPECT_EQ(wrenGetSlotType(v.vm, 5), WREN_TYPE_MAP);

  // Lists: -1 appends; elements come back in order.
  wrenInsertInList(v.vm, 4, -1, 1);
  // Slot 1 (-2.5) is appended, then slot 0 (true) is inserted at index 0. The list is [true,
  // -2.5], and element 1, copied into slot 3, is -2.5.
  wrenInsertInList(v.vm, 4, 0, 0);
  EXPECT_EQ(wrenGetListCount(v.vm, 4), 2);
  wrenGetListElement(v.vm, 4, 1, 3);
  EXPECT_EQ(wrenGetSlotDouble(v.vm, 3), -2.5);

  // Maps: string key to number.
  wrenSetMapValue(v.vm, 5, 2, 1);
  EXPECT_EQ(wrenGetMapCount(v.vm, 5), 1);
  EXPECT_TRUE(wrenGetMapContainsKey(v.vm, 5, 2));
  wrenRemoveMapValue(v.vm, 5, 2, 3);
  EXPECT_EQ(wrenGetSlotDouble(v.vm, 3), -2.5);
  EXPECT_EQ(wrenGetMapCount(v.vm, 5), 0);
}

TEST(WrenApi, CallHandlesInvokeMethodsWithArgumentsAndResults) {
  CapturedVM v;
  ASSERT_EQ(v.run("class Calc {\n  static add(a, b) { a + b }\n  static fail() { Fiber.abort(\"no\") }\n}"),
            WREN_RESULT_SUCCESS);
  // Slot 0 holds the receiver and slots 1 and 2 the arguments. After the call, slot 0 holds the
  // result, so the slots are set again before each call; i = 2 gives 2 + 10 = 12.
  wrenEnsureSlots(v.vm, 3);
  wrenGetVariable(v.vm, "main", "Calc", 0);
  WrenHandle* calc = wrenGetSlotHandle(v.vm, 0);
  WrenHandle* add = wrenMakeCallHandle(v.vm, "add(_,_)");
  WrenHandle* fail = wrenMakeCallHandle(v.vm, "fail()");
  for (int i = 0; i < 3; i++) {
    wrenEnsureSlots(v.vm, 3);
    wrenSetSlotHandle(v.vm, 0, calc);
    wrenSetSlotDouble(v.vm, 1, i);
    wrenSetSlotDouble(v.vm, 2, 10);
    ASSERT_EQ(wrenCall(v.vm, add), WREN_RESULT_SUCCESS);
    EXPECT_EQ(wrenGetSlotDouble(v.vm, 0), 10 + i);
  }
  wrenEnsureSlots(v.vm, 1);
  wrenSetSlotHandle(v.vm, 0, calc);
  // Fiber.abort in fail() makes the call a runtime error whose report contains the message "no".
  EXPECT_EQ(wrenCall(v.vm, fail), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_NE(v.err.find("no\n"), std::string::npos);
  wrenReleaseHandle(v.vm, calc);
  wrenReleaseHandle(v.vm, add);
  wrenReleaseHandle(v.vm, fail);
}

// A foreign class holding a counter, with a finalizer that counts the freed instances.
int gFinalized = 0;

void counterAllocate(WrenVM* vm) {
  // The instance's storage is one double in slot 0. Slot 1 is the constructor's argument, and 0 is
  // used when it is not a number.
  auto* value = static_cast<double*>(wrenSetSlotNewForeign(vm, 0, 0, sizeof(double)));
  *value = wrenGetSlotType(vm, 1) == WREN_TYPE_NUM ? wrenGetSlotDouble(vm, 1) : 0;
}
void counterFinalize(void*) { gFinalized++; }
void counterIncrement(WrenVM* vm) {
  auto* value = static_cast<double*>(wrenGetSlotForeign(vm, 0));
  *value += 1;
  // The new count is also the method's return value.
  wrenSetSlotDouble(vm, 0, *value);
}
void counterFail(WrenVM* vm) {
  wrenSetSlotString(vm, 0, "counter broke");
  // Aborting with slot 0 makes its string the error message.
  wrenAbortFiber(vm, 0);
}

void bindCounter(WrenConfiguration* config) {
  config->bindForeignClassFn = [](WrenVM*, const char* module, const char* className) {
    WrenForeignClassMethods methods = {nullptr, nullptr};
    if (std::strcmp(module, "main") == 0 && std::strcmp(className, "Counter") == 0) {
      methods.allocate = counterAllocate;
      methods.finalize = counterFinalize;
    }
    return methods;
  };
  config->bindForeignMethodFn = [](WrenVM*, const char*, const char* className, bool isStatic,
                                   const char* signature) -> WrenForeignMethodFn {
    // Only instance methods of Counter are bound. Any other class, or a static method, gets
    // nullptr.
    if (std::strcmp(className, "Counter") != 0 || isStatic) return nullptr;
    if (std::strcmp(signature, "increment()") == 0) return counterIncrement;
    if (std::strcmp(signature, "fail()") == 0) return counterFail;
    return nullptr;
  };
}

TEST(WrenApi, ForeignClassesAllocateCallAndFinalize) {
  gFinalized = 0;
  {
    CapturedVM v(bindCounter);
    // Counter.new(5) starts at 5, so increment gives 6 and twice gives 7 + 8 = 15. The ten
    // counters made in the loop are not kept, so System.gc frees them and the finalizer runs ten
    // times; c is still held.
    const char* source =
        "foreign class Counter {\n"
        "  construct new(start) {}\n"
        "  foreign increment()\n"
        "  foreign fail()\n"
        "  twice() { increment() + increment() }\n"
        "}\n"
        "var c = Counter.new(5)\n"
        "System.print(c.increment())\n"
        "System.print(c.twice())\n"
        "System.print(c is Counter)\n"
        "for (i in 1..10) Counter.new(0)\n"
        "System.gc()\n";
    ASSERT_EQ(v.run(source), WREN_RESULT_SUCCESS) << v.err;
    EXPECT_EQ(v.out, "6\n15\ntrue\n");
    EXPECT_EQ(gFinalized, 10);
    EXPECT_EQ(v.run("c.fail()"), WREN_RESULT_RUNTIME_ERROR);
    EXPECT_EQ(v.err, "counter broke\n[main line 1] in (script)\n");
  }
  // Freeing the VM finalizes what is left.
  EXPECT_EQ(gFinalized, 11);
}

TEST(WrenApi, UnboundForeignMethodIsARuntimeErrorAtDefinition) {
  // A static method is the metaclass's, and the message names it so.
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"class A {\n  foreign static f(x)\n}", "Could not find foreign method 'f(_)' for class A metaclass in module 'm'."},
      {"class A {\n  foreign f(x)\n}", "Could not find foreign method 'f(_)' for class A in module 'm'."},
  };
  for (const Case& c : cases) {
    CapturedVM v;
    EXPECT_EQ(v.run(c.source, "m"), WREN_RESULT_RUNTIME_ERROR);
    EXPECT_EQ(v.err.substr(0, v.err.find('\n')), c.message) << c.source;
  }
}

// State the callbacks reach through the fixture's extraUserData; completed counts the onComplete
// calls.
struct Loader {
  std::map<std::string, std::string> sources;
  int completed = 0;
};

void withLoader(WrenConfiguration* config) {
  config->loadModuleFn = [](WrenVM* vm, const char* name) {
    auto* loader = static_cast<Loader*>(CapturedVM::self(vm)->extraUserData);
    WrenLoadModuleResult result = {nullptr, nullptr, nullptr};
    auto it = loader->sources.find(name);
    // An unknown name returns a null source, which the VM reports as "Could not load module".
    if (it == loader->sources.end()) return result;
    result.source = it->second.c_str();
    result.onComplete = [](WrenVM* vm, const char*, WrenLoadModuleResult) {
      static_cast<Loader*>(CapturedVM::self(vm)->extraUserData)->completed++;
    };
    return result;
  };
  config->resolveModuleFn = [](WrenVM*, const char* importer, const char* name) -> const char* {
    // "lib/x" imported from anywhere resolves to "x"; the result is freed by the VM.
    if (std::strncmp(name, "lib/", 4) != 0) return name;
    // The extra byte holds the copy's terminating zero.
    char* copy = static_cast<char*>(std::malloc(std::strlen(name + 4) + 1));
    std::strcpy(copy, name + 4);
    return copy;
  };
}

// "lib/shapes" resolves to "shapes", so both imports name one module. Its body runs once, printing
// "loading" once, and onComplete is called once. Circle.area(2) is 3 x 2 x 2 = 12, and Pi is
// imported as P.
TEST(WrenApi, ModulesLoadOnceThroughResolverAndLoader) {
  Loader loader;
  loader.sources["shapes"] = "System.print(\"loading\")\nvar Pi = 3\nclass Circle {\n  static area(r) { Pi * r * r }\n}";
  CapturedVM v(withLoader, &loader);
  const char* source =
      "import \"lib/shapes\" for Circle, Pi as P\n"
      "import \"shapes\"\n"
      "System.print(Circle.area(2))\n"
      "System.print(P)\n";
  ASSERT_EQ(v.run(source), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "loading\n12\n3\n");
  EXPECT_EQ(loader.completed, 1);
  EXPECT_EQ(v.run("import \"missing\""), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), "Could not load module 'missing'.");
}

TEST(WrenApi, SuspendedFiberResumesFromTheHost) {
  CapturedVM v;
  const char* source =
      "var Waiting = Fiber.new {\n"
      "  System.print(\"before\")\n"
      "  var got = Fiber.suspend()\n"
      "  System.print(\"after %(got)\")\n"
      "}\n"
      "Waiting.call()\n"
      "System.print(\"not reached\")\n";
  // Fiber.suspend stops the interpreter, so run returns success after "before", and the module's
  // last line is not reached.
  ASSERT_EQ(v.run(source), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "before\n");
  wrenEnsureSlots(v.vm, 2);
  wrenGetVariable(v.vm, "main", "Waiting", 0);
  wrenSetSlotString(v.vm, 1, "value");
  WrenHandle* call = wrenMakeCallHandle(v.vm, "call(_)");
  // call(_) on the fiber resumes it, and suspend returns the passed "value".
  EXPECT_EQ(wrenCall(v.vm, call), WREN_RESULT_SUCCESS);
  EXPECT_EQ(v.out, "before\nafter value\n");
  wrenReleaseHandle(v.vm, call);
}

TEST(WrenApi, UserDataIsTheConfiguredPointer) {
  CapturedVM v;
  EXPECT_EQ(wrenGetUserData(v.vm), &v);
  int other = 0;
  wrenSetUserData(v.vm, &other);
  EXPECT_EQ(wrenGetUserData(v.vm), &other);
  // The user data is set back to the fixture object the VM was configured with.
  wrenSetUserData(v.vm, &v);
  EXPECT_EQ(wrenGetVersionNumber(), 4000);
}

}  // namespace

namespace {

TEST(WrenApi, StepLimitEndsEndlessLoopsAndDeepRecursionIsAnError) {
  CapturedVM v;
  // After 1000 steps the loop is stopped with a runtime error that names the loop's line.
  wrenSetStepLimit(v.vm, 1000);
  EXPECT_EQ(v.run("var i = 0\nwhile (true) { i = i + 1 }"), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err, "Step limit exceeded.\n[main line 2] in (script)\n");
  // With the limit at 0, the recursion is not cut off by steps and ends in a stack overflow
  // instead.
  wrenSetStepLimit(v.vm, 0);
  v.err.clear();
  EXPECT_EQ(v.run("class R {\n  static down(n) { down(n + 1) }\n}\nR.down(0)"), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), "Stack overflow.");
}

}  // namespace
