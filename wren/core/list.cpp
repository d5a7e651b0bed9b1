// List: the methods that need no call back into scripts (the rest are in the prelude).
#include <cmath>
#include <cstring>
#include <string>

#include "wren/core/natives.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/lists.h"
#include "wren/runtime/strings.h"

namespace wren::core {

namespace {

List* self(const Value* args) { return as<List>(args[0]); }

Outcome listNew(WrenVM* vm, Value* args) { return done(args, objectValue(newList(vm, 0))); }

// The size passes checkInt even when infinite, because trunc leaves infinity unchanged; the
// negative check then catches -infinity and the kMaxListSize check catches +infinity. NaN already
// fails checkInt. After these checks the cast to uint32_t is in range.
Outcome filled(WrenVM* vm, Value* args) {
  if (!checkInt(vm, args[1], "Size")) return Outcome::Error;
  double size = args[1].asNum();
  if (size < 0) return failText(vm, "Size cannot be negative.");
  if (size > kMaxListSize) return failText(vm, "Size is too large.");
  auto n = static_cast<uint32_t>(size);
  List* list = newList(vm, n);
  for (uint32_t i = 0; i < n; i++) list->items[i] = args[2];
  // The count is set only once every slot holds args[2].
  list->count = n;
  return done(args, objectValue(list));
}

Outcome add(WrenVM* vm, Value* args) {
  listAppend(vm, self(args), args[1]);
  return done(args, args[1]);
}

Outcome clear(WrenVM* vm, Value* args) {
  List* list = self(args);
  // This releases the storage as well as emptying the list, so the list holds no buffer until it
  // next grows.
  freeArray(vm, list->items, list->capacity);
  list->items = nullptr;
  list->count = list->capacity = 0;
  return doneNull(args);
}

Outcome count(WrenVM*, Value* args) { return doneNum(args, self(args)->count); }

Outcome insert(WrenVM* vm, Value* args) {
  List* list = self(args);
  uint32_t index;
  // One past the end inserts at the end.
  if (!checkIndex(vm, args[1], list->count + 1, "Index", &index)) return Outcome::Error;
  // The index is checked before the size limit, so a bad index is reported first. Counting back is
  // from count+1: in a list of 3, index -1 becomes 3 and appends.
  if (list->count >= kMaxListSize) return failText(vm, "Size is too large.");
  listInsert(vm, list, index, args[2]);
  return done(args, args[2]);
}

Outcome iterate(WrenVM* vm, Value* args) {
  List* list = self(args);
  // A null iterator starts the loop. An empty list ends it at once; any other list starts at
  // position 0.
  if (args[1].isNull()) return list->count == 0 ? doneBool(args, false) : doneNum(args, 0);
  if (!checkInt(vm, args[1], "Iterator")) return Outcome::Error;
  double i = args[1].asNum();
  // Iterators that are negative or at the last position end the loop instead of raising an error.
  // With 3 items the sequence is 0, 1, 2, then false.
  if (i < 0 || i >= static_cast<double>(list->count) - 1) return doneBool(args, false);
  return doneNum(args, i + 1);
}

Outcome iteratorValue(WrenVM* vm, Value* args) {
  uint32_t index;
  // The iterator goes through checkIndex, so a negative one counts back from the end, and -1 reads
  // the last item.
  if (!checkIndex(vm, args[1], self(args)->count, "Iterator", &index)) return Outcome::Error;
  return done(args, self(args)->items[index]);
}

Outcome removeAt(WrenVM* vm, Value* args) {
  uint32_t index;
  if (!checkIndex(vm, args[1], self(args)->count, "Index", &index)) return Outcome::Error;
  return done(args, listRemoveAt(vm, self(args), index));
}

// This is a linear scan that returns the first index whose item is valuesEqual to v, or -1 when
// there is none. int64_t holds both -1 and every uint32_t index.
int64_t find(const List* list, Value v) {
  for (uint32_t i = 0; i < list->count; i++) {
    if (valuesEqual(list->items[i], v)) return i;
  }
  return -1;
}

Outcome remove(WrenVM* vm, Value* args) {
  // Only the first match is removed. The result is the removed item, or null when nothing matched.
  int64_t at = find(self(args), args[1]);
  if (at < 0) return doneNull(args);
  return done(args, listRemoveAt(vm, self(args), static_cast<uint32_t>(at)));
}

Outcome indexOf(WrenVM*, Value* args) { return doneNum(args, static_cast<double>(find(self(args), args[1]))); }

// Swaps the elements at args[1] and args[2], each position checked under its own name.
Outcome swapNamed(WrenVM* vm, Value* args, const char* first, const char* second) {
  List* list = self(args);
  uint32_t a, b;
  // Both positions are checked before anything is written, so a failure leaves the list unchanged.
  if (!checkIndex(vm, args[1], list->count, first, &a)) return Outcome::Error;
  if (!checkIndex(vm, args[2], list->count, second, &b)) return Outcome::Error;
  Value t = list->items[a];
  list->items[a] = list->items[b];
  list->items[b] = t;
  return doneNull(args);
}

Outcome swap(WrenVM* vm, Value* args) { return swapNamed(vm, args, "Index 0", "Index 1"); }

// The prelude's sort swaps through this: the script called no swap, so a comparer that shrinks
// the list meets the error of a subscript out of bounds, as it does in Wren.
Outcome sortSwap(WrenVM* vm, Value* args) { return swapNamed(vm, args, "Subscript", "Subscript"); }

Outcome subscript(WrenVM* vm, Value* args) {
  List* list = self(args);
  if (args[1].isNum()) {
    uint32_t index;
    if (!checkIndex(vm, args[1], list->count, "Subscript", &index)) return Outcome::Error;
    return done(args, list->items[index]);
  }
  if (!isKind(args[1], Kind::Range)) return failText(vm, "Subscript must be a number or a range.");
  Slice range;
  // rangeSlice gives a start, a step of +1 or -1 and a length. With 5 items, 1..3 takes items 1,
  // 2, 3 and 3..1 takes 3, 2, 1. The sum is done in int64_t because the step can be negative.
  if (!rangeSlice(vm, as<Range>(args[1]), list->count, &range)) return Outcome::Error;
  List* slice = newList(vm, range.length);
  for (uint32_t i = 0; i < range.length; i++) {
    slice->items[i] = list->items[static_cast<int64_t>(range.start) + int64_t{i} * range.step];
  }
  slice->count = range.length;
  return done(args, objectValue(slice));
}

Outcome subscriptSet(WrenVM* vm, Value* args) {
  uint32_t index;
  // Only numbers are accepted here; a range as the target fails in checkNum.
  if (!checkIndex(vm, args[1], self(args)->count, "Subscript", &index)) return Outcome::Error;
  self(args)->items[index] = args[2];
  return done(args, args[2]);
}

Outcome times(WrenVM* vm, Value* args) {
  // isCount rejects negative, fractional, infinite and NaN counts.
  if (!isCount(args[1])) return failText(vm, "Count must be a non-negative integer.");
  List* list = self(args);
  // An empty list times any count is empty; otherwise the product bounds the count before
  // any conversion.
  double total = list->count == 0 ? 0 : args[1].asNum() * list->count;
  if (total > kMaxListSize) return failText(vm, "Size is too large.");
  auto size = static_cast<uint32_t>(total);
  List* out = newList(vm, size);
  // Items repeat by cycling through the source. For a list [a, b] times 3, the total is 6 and the
  // result is a, b, a, b, a, b. The modulo never divides by zero, because a size above 0 means the
  // list is not empty.
  for (uint32_t i = 0; i < size; i++) out->items[i] = list->items[i % list->count];
  out->count = size;
  return done(args, objectValue(out));
}

// Joins a list of strings (what `join` made of a sequence) with the separator `join` checked.
Outcome joinStrings(WrenVM* vm, Value* args) {
  List* parts = self(args);
  std::string out;
  for (uint32_t i = 0; i < parts->count; i++) {
    // The separator's type is checked only when a second part exists, so an empty list or a
    // single-item list joins without looking at it.
    if (i > 0) {
      if (!isKind(args[1], Kind::String)) return failText(vm, "Right operand must be a string.");
      out += view(as<String>(args[1]));
    }
    if (!isKind(parts->items[i], Kind::String)) return failText(vm, "Right operand must be a string.");
    out += view(as<String>(parts->items[i]));
    // The length is checked after each part, so the error is raised as soon as the limit is
    // passed.
    if (out.size() > kMaxStringLength) return failText(vm, "String is too long.");
  }
  return done(args, stringValue(vm, out));
}

}  // namespace

void bindListNatives(WrenVM* vm) {
  Class* list = vm->listClass;
  bindNative(vm, list->cls, "new()", listNew);
  bindNative(vm, list->cls, "filled(_,_)", filled);
  bindNative(vm, list, "add(_)", add);
  bindNative(vm, list, "clear()", clear);
  bindNative(vm, list, "count", count);
  bindNative(vm, list, "insert(_,_)", insert);
  bindNative(vm, list, "iterate(_)", iterate);
  bindNative(vm, list, "iteratorValue(_)", iteratorValue);
  bindNative(vm, list, "removeAt(_)", removeAt);
  bindNative(vm, list, "remove(_)", remove);
  bindNative(vm, list, "indexOf(_)", indexOf);
  bindNative(vm, list, "swap(_,_)", swap);
  // sortSwap_ and joinStrings_ are the helpers that the prelude's sort and join call.
  bindNative(vm, list, "sortSwap_(_,_)", sortSwap);
  bindNative(vm, list, "[_]", subscript);
  bindNative(vm, list, "[_]=(_)", subscriptSet);
  bindNative(vm, list, "*(_)", times);
  bindNative(vm, list, "joinStrings_(_)", joinStrings);
}

}  // namespace wren::core
