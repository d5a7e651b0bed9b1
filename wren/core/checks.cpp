// Argument checks and the other helpers every part of the core library shares.
#include <cmath>

#include "wren/core/natives.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"
#include "wren/runtime/table.h"

namespace wren::core {

bool checkNum(WrenVM* vm, Value v, const char* what) {
  if (v.isNum()) return true;
  failFormat(vm, "%s must be a number.", what);
  return false;
}

bool checkInt(WrenVM* vm, Value v, const char* what) {
  if (!checkNum(vm, v, what)) return false;
  double d = v.asNum();
  if (std::trunc(d) == d) return true;
  failFormat(vm, "%s must be an integer.", what);
  return false;
}

bool checkString(WrenVM* vm, Value v, const char* what) {
  if (isKind(v, Kind::String)) return true;
  failFormat(vm, "%s must be a string.", what);
  return false;
}

namespace {

// An integral position (already checked to be a number) among `count`.
bool positionOf(WrenVM* vm, double d, uint32_t count, const char* what, uint32_t* index) {
  if (std::trunc(d) != d) {
    failFormat(vm, "%s must be an integer.", what);
    return false;
  }
  if (d < 0) d += count;
  if (d >= 0 && d < count) {
    *index = static_cast<uint32_t>(d);
    return true;
  }
  failFormat(vm, "%s out of bounds.", what);
  return false;
}

}  // namespace

bool checkIndex(WrenVM* vm, Value v, uint32_t count, const char* what, uint32_t* index) {
  if (!checkNum(vm, v, what)) return false;
  return positionOf(vm, v.asNum(), count, what, index);
}

bool rangeSlice(WrenVM* vm, const Range* range, uint32_t count, uint32_t* start, uint32_t* length, int* step) {
  *step = 0;
  // An empty range right after the end is allowed, so that [0..-1] and [0...count] copy an
  // empty sequence too.
  if (range->from == count && range->to == (range->inclusive ? -1.0 : static_cast<double>(count))) {
    *start = 0;
    *length = 0;
    return true;
  }
  uint32_t first;
  if (!positionOf(vm, range->from, count, "Range start", &first)) return false;
  double last = range->to;
  if (std::trunc(last) != last) {
    failText(vm, "Range end must be an integer.");
    return false;
  }
  if (last < 0) last += count;
  if (!range->inclusive) {
    // An exclusive range that ends where it starts selects nothing.
    if (last == first) {
      *start = first;
      *length = 0;
      return true;
    }
    last += last >= first ? -1 : 1;
  }
  if (last < 0 || last >= count) {
    failText(vm, "Range end out of bounds.");
    return false;
  }
  auto end = static_cast<uint32_t>(last);
  *start = first;
  *length = (first < end ? end - first : first - end) + 1;
  *step = first < end ? 1 : -1;
  return true;
}

bool valuesEqual(Value a, Value b) {
  // Equal values are equal map keys, except a NaN: it is a key of its own, but no value equals it.
  if (a.isNum() && b.isNum()) return a.asNum() == b.asNum();
  return keysEqual(a, b);
}

Range* newRange(WrenVM* vm, double from, double to, bool inclusive) {
  auto* r = newObject<Range>(vm, Kind::Range, vm->rangeClass);
  r->from = from;
  r->to = to;
  r->inclusive = inclusive;
  return r;
}

}  // namespace wren::core
