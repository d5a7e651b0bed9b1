// The internal interface the scripting bridge stands on: modules and their variables, classes
// in slots, their shape, instances and foreign objects made without a constructor, and errors
// raised from a foreign method.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/wren/wren_fixture.h"

namespace {

// Base has the field _a, Derived inherits it and adds _b and _c for three in all, Handle is
// foreign with no fields, and answer is a number; the tests run this as the module "shapes".
const char* kShapes =
    "class Base {\n"
    "  construct new() {}\n"
    "  a { _a }\n"
    "}\n"
    "class Derived is Base {\n"
    "  construct new() {}\n"
    "  b { _b }\n"
    "  c { _c }\n"
    "}\n"
    "foreign class Handle {\n"
    "  construct new() {}\n"
    "}\n"
    "var answer = 42\n";

// Only Handle gets an allocator, which places an 8-byte foreign object in slot 0; every other
// class gets zeroed methods.
void bindHandle(WrenConfiguration* config) {
  config->bindForeignClassFn = [](WrenVM*, const char*, const char* className) {
    WrenForeignClassMethods methods{};
    if (std::strcmp(className, "Handle") == 0) methods.allocate = [](WrenVM* vm) { wrenSetSlotNewForeign(vm, 0, 0, 8); };
    return methods;
  };
}

// Leaves the variable in slot 0; gives nullptr when the variable is missing, and also when it
// holds something that is not a class, as the number check below shows.
wren::ObjClass* classNamed(CapturedVM& v, wren::ObjModule* module, const char* name) {
  wrenEnsureSlots(v.vm, 1);
  if (!wrenGetModuleVariable(v.vm, module, name, 0)) return nullptr;
  return wrenGetSlotClass(v.vm, 0);
}

TEST(WrenInternal, FindsModulesAndTheirVariables) {
  CapturedVM v(bindHandle);
  ASSERT_EQ(v.run(kShapes, "shapes"), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(wrenFindModule(v.vm, "nowhere"), nullptr);
  wren::ObjModule* module = wrenFindModule(v.vm, "shapes");
  ASSERT_NE(module, nullptr);

  // Slot 1 is set to 7 first, so the failed lookup can be shown to leave it unchanged.
  wrenEnsureSlots(v.vm, 2);
  wrenSetSlotDouble(v.vm, 1, 7);
  EXPECT_FALSE(wrenGetModuleVariable(v.vm, module, "missing", 1));
  EXPECT_EQ(wrenGetSlotDouble(v.vm, 1), 7);  // untouched
  ASSERT_TRUE(wrenGetModuleVariable(v.vm, module, "answer", 1));
  EXPECT_EQ(wrenGetSlotDouble(v.vm, 1), 42);
  EXPECT_EQ(wrenGetSlotClass(v.vm, 1), nullptr);  // a number is no class
}

TEST(WrenInternal, TellsForeignClassesAndCountsInheritedFields) {
  CapturedVM v(bindHandle);
  ASSERT_EQ(v.run(kShapes, "shapes"), WREN_RESULT_SUCCESS) << v.err;
  wren::ObjModule* module = wrenFindModule(v.vm, "shapes");
  struct Row {
    const char* name;
    bool foreign;
    int fields;
  } rows[] = {{"Base", false, 1}, {"Derived", false, 3}, {"Handle", true, 0}};
  for (const Row& row : rows) {
    wren::ObjClass* cls = classNamed(v, module, row.name);
    ASSERT_NE(cls, nullptr) << row.name;
    EXPECT_EQ(wrenClassIsForeign(cls), row.foreign) << row.name;
    EXPECT_EQ(wrenClassFieldCount(cls), row.fields) << row.name;
  }
}

TEST(WrenInternal, InstancesWithoutAConstructorHaveNullFieldsUntilSet) {
  CapturedVM v(bindHandle);
  ASSERT_EQ(v.run(kShapes, "shapes"), WREN_RESULT_SUCCESS) << v.err;
  wren::ObjModule* module = wrenFindModule(v.vm, "shapes");
  wren::ObjClass* derived = classNamed(v, module, "Derived");
  ASSERT_NE(derived, nullptr);

  // Slot 1 holds the instance and slot 2 the value to store.
  wrenEnsureSlots(v.vm, 3);
  wrenSetSlotNewInstance(v.vm, 1, derived);
  wrenSetSlotString(v.vm, 2, "set");
  // Index 2 is Derived's third field; the script below reads it as c, while a and b stay null.
  EXPECT_TRUE(wrenSetInstanceField(v.vm, 1, 2, 2));
  // With three fields, indices run from 0 to 2, so 3 is refused.
  EXPECT_FALSE(wrenSetInstanceField(v.vm, 1, 3, 2));  // no fourth field
  EXPECT_FALSE(wrenSetInstanceField(v.vm, 2, 0, 2));  // a string is no instance

  // Hand the instance to a script through a module variable and read its fields there.
  ASSERT_EQ(v.run("var Held = null\nclass Probe {\n  static keep(x) { Held = x }\n}\n", "probe"), WREN_RESULT_SUCCESS);
  // The call handle takes its receiver from slot 0 (the Probe class) and its one argument from
  // slot 1.
  WrenHandle* keep = wrenMakeCallHandle(v.vm, "keep(_)");
  wrenEnsureSlots(v.vm, 3);
  wrenGetVariable(v.vm, "probe", "Probe", 0);
  wrenSetSlotNewInstance(v.vm, 1, derived);
  wrenSetSlotString(v.vm, 2, "set");
  ASSERT_TRUE(wrenSetInstanceField(v.vm, 1, 2, 2));
  // keep stores the instance in Held, where the next run can still reach it after the slots are
  // reused.
  ASSERT_EQ(wrenCall(v.vm, keep), WREN_RESULT_SUCCESS) << v.err;
  wrenReleaseHandle(v.vm, keep);
  // The probe module imports Derived from shapes; the fields that were never set read as null.
  ASSERT_EQ(v.run("import \"shapes\" for Derived\nSystem.print([Held is Derived, Held.a, Held.b, Held.c])", "probe"),
            WREN_RESULT_SUCCESS)
      << v.err;
  EXPECT_EQ(v.out, "[true, null, null, set]\n");
}

TEST(WrenInternal, ForeignObjectsOfAGivenClassHaveZeroedPayloads) {
  CapturedVM v(bindHandle);
  ASSERT_EQ(v.run(kShapes, "shapes"), WREN_RESULT_SUCCESS) << v.err;
  wren::ObjClass* handle = classNamed(v, wrenFindModule(v.vm, "shapes"), "Handle");
  ASSERT_NE(handle, nullptr);
  wrenEnsureSlots(v.vm, 2);
  // The payload is 24 bytes, not the 8 that Handle's allocator makes, and each byte is checked to
  // be zero.
  auto* payload = static_cast<unsigned char*>(wrenSetSlotNewForeignOfClass(v.vm, 1, handle, 24));
  ASSERT_NE(payload, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(payload[i], 0) << i;
  EXPECT_EQ(wrenGetSlotType(v.vm, 1), WREN_TYPE_FOREIGN);
  // The slot gives back the same pointer that the call returned.
  EXPECT_EQ(wrenGetSlotForeign(v.vm, 1), payload);
}

TEST(WrenInternal, AFiberErrorSetByTheHostIsARuntimeErrorOfTheScript) {
  // Every foreign method is bound to the same function, which sets the fiber error from 14 bytes,
  // the length of "no widget here".
  auto bind = [](WrenConfiguration* config) {
    config->bindForeignMethodFn = [](WrenVM*, const char*, const char*, bool, const char*) -> WrenForeignMethodFn {
      return [](WrenVM* vm) { wrenSetFiberError(vm, "no widget here", 14); };
    };
  };
  CapturedVM v(bind);
  // Calling the foreign method sets the error, and the host sees it as a runtime error of the
  // script.
  EXPECT_EQ(v.run("class F {\n  foreign static f()\n}\nF.f()\n"), WREN_RESULT_RUNTIME_ERROR);
  EXPECT_EQ(v.err.substr(0, v.err.find('\n')), "no widget here");
}

}  // namespace
