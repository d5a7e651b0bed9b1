// The collector under small heaps and in stress mode: garbage is freed, live objects stay.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/wren/wren_fixture.h"

namespace {

struct Accounting {
  long long live = 0;
  long long peak = 0;
};
Accounting gAccounting;

// Keeps a size header in front of each block to count the live bytes.
void* countingReallocate(void* memory, size_t newSize, void*) {
  size_t* block = memory != nullptr ? static_cast<size_t*>(memory) - 1 : nullptr;
  if (block != nullptr) gAccounting.live -= static_cast<long long>(*block);
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  block = static_cast<size_t*>(std::realloc(block, newSize + sizeof(size_t)));
  *block = newSize;
  gAccounting.live += static_cast<long long>(newSize);
  if (gAccounting.live > gAccounting.peak) gAccounting.peak = gAccounting.live;
  return block + 1;
}

void tinyHeap(WrenConfiguration* config) {
  config->reallocateFn = countingReallocate;
  config->initialHeapSize = 64 * 1024;
  config->minHeapSize = 16 * 1024;
  config->heapGrowthPercent = 20;
}

const char* kChurn =
    "class Tree {\n"
    "  construct new(d) {\n"
    "    if (d > 0) {\n"
    "      _l = Tree.new(d - 1)\n"
    "      _r = Tree.new(d - 1)\n"
    "    }\n"
    "  }\n"
    "  count { _l == null ? 1 : 1 + _l.count + _r.count }\n"
    "}\n"
    "var keep = Tree.new(6)\n"
    "var total = 0\n"
    "for (i in 1..300) {\n"
    "  total = total + Tree.new(5).count\n"
    "  var m = {\"k%(i)\": [i, i.toString * 3]}\n"
    "  total = total + m[\"k%(i)\"][1].count - m[\"k%(i)\"][1].count\n"
    "}\n"
    "System.print(total)\n"
    "System.print(keep.count)\n";

TEST(WrenHeap, TinyHeapCollectsGarbageAndKeepsLiveObjects) {
  gAccounting = Accounting{};
  {
    CapturedVM v(tinyHeap);
    long long afterStart = gAccounting.live;
    ASSERT_EQ(v.run(kChurn), WREN_RESULT_SUCCESS) << v.err;
    EXPECT_EQ(v.out, "18900\n127\n");
    // About 300 trees of 63 nodes were made; with a heap this small, most were freed early.
    EXPECT_LT(gAccounting.peak - afterStart, 1024 * 1024);
  }
  // Freeing the VM returns every byte.
  EXPECT_EQ(gAccounting.live, 0);
}

void largeFirstHeap(WrenConfiguration* config) {
  config->reallocateFn = countingReallocate;
  config->initialHeapSize = 100 * 1024 * 1024;
}

// With a first heap as large as wren_test's, a program whose objects die young still runs in
// little memory: about 20 MB of trees are made, one at a time.
TEST(WrenHeap, GarbageDiesYoungUnderALargeFirstHeap) {
  gAccounting = Accounting{};
  CapturedVM v(largeFirstHeap);
  long long afterStart = gAccounting.live;
  const char* source =
      "class Node {\n"
      "  construct new(d) {\n"
      "    if (d > 0) {\n"
      "      _l = Node.new(d - 1)\n"
      "      _r = Node.new(d - 1)\n"
      "    }\n"
      "  }\n"
      "  count { _l == null ? 1 : 1 + _l.count + _r.count }\n"
      "}\n"
      "var keep = []\n"
      "var total = 0\n"
      "for (i in 1..250) {\n"
      "  var t = Node.new(10)\n"
      "  total = total + t.count\n"
      "  if (i % 50 == 0) keep.add(t)\n"
      "}\n"
      "System.print(total)\n"
      "System.print(keep.reduce(0) {|sum, t| sum + t.count })\n";
  ASSERT_EQ(v.run(source), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "511750\n10235\n");
  EXPECT_LT(gAccounting.peak - afterStart, 10 * 1024 * 1024);
}

TEST(WrenHeap, StressModeCollectsAtEveryAllocation) {
  CapturedVM v;
  wrenSetCollectOnEveryAllocation(v.vm, true);
  ASSERT_EQ(v.run(kChurn), WREN_RESULT_SUCCESS) << v.err;
  EXPECT_EQ(v.out, "18900\n127\n");
}

}  // namespace
