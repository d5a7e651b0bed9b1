// The host's slots are roots for the collector, whatever the calling frame holds below them:
// a foreign method that takes more slots than it was given and fills them while it allocates
// finds in them what it stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/wren/wren_fixture.h"

namespace {

struct BuildCase {
  const char* name;
  int entries;
  bool collectAlways;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// What M.build() saw, for the test to check after the run.
struct Built {
  int entries = 0;
  int count = -1;
  std::string lastKey;
  double valueOfFirstKey = -1;
};

Built* built(WrenVM* vm) { return static_cast<Built*>(CapturedVM::self(vm)->extraUserData); }

// Fills a new map of "key 0" -> 0, "key 1" -> 1, ... in slot 3, its keys and values passing
// through slots 1 and 2, all three past the one slot the call brought.
void buildMap(WrenVM* vm) {
  Built* b = built(vm);
  char key[32];
  wrenEnsureSlots(vm, 4);
  wrenSetSlotNewMap(vm, 3);
  for (int i = 0; i < b->entries; i++) {
    std::snprintf(key, sizeof key, "key %d", i);
    wrenSetSlotString(vm, 1, key);
    wrenSetSlotDouble(vm, 2, i);
    wrenSetMapValue(vm, 3, 1, 2);
  }
  b->count = wrenGetMapCount(vm, 3);
  b->lastKey = wrenGetSlotString(vm, 1);
  wrenSetSlotString(vm, 1, "key 0");
  wrenGetMapValue(vm, 3, 1, 2);
  b->valueOfFirstKey = wrenGetSlotDouble(vm, 2);
}

void bindBuild(WrenConfiguration* config) {
  config->bindForeignMethodFn = [](WrenVM*, const char*, const char* className, bool isStatic,
                                   const char* signature) -> WrenForeignMethodFn {
    if (isStatic && std::strcmp(className, "M") == 0 && std::strcmp(signature, "build()") == 0) return buildMap;
    return nullptr;
  };
}

// The call's registers above its receiver belong to locals defined after it: dead at the call.
const char* const kScript =
    "class M {\n"
    "  foreign static build()\n"
    "}\n"
    "var f = Fn.new {\n"
    "  var m = M.build()\n"
    "  var a = 1\n"
    "  var b = 2\n"
    "  var c = 3\n"
    "  var d = 4\n"
    "  return [a, b, c, d]\n"
    "}\n"
    "System.print(f.call())\n";

class WrenHostSlots : public ::testing::TestWithParam<BuildCase> {};

TEST_P(WrenHostSlots, KeepWhatAForeignMethodStoresWhileItAllocates) {
  const BuildCase& c = GetParam();
  Built b;
  b.entries = c.entries;
  CapturedVM v(bindBuild, &b);
  wrenSetCollectOnEveryAllocation(v.vm, c.collectAlways);
  ASSERT_EQ(v.run(kScript), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "[1, 2, 3, 4]\n");
  EXPECT_EQ(b.count, c.entries);
  EXPECT_EQ(b.lastKey, "key " + std::to_string(c.entries - 1));
  EXPECT_EQ(b.valueOfFirstKey, 0);
}

// The program as a host wrote it crashed after about 44,500 entries, at the first collection;
// under a collection at every allocation (where each allocation marks the whole map) a thousand
// entries show the fault as well as a million.
INSTANTIATE_TEST_SUITE_P(Cases, WrenHostSlots,
                         ::testing::Values(BuildCase{"a million entries", 1000000, false},
                                           BuildCase{"a thousand entries, a collection at every allocation", 1000, true}));

}  // namespace
