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

bool isCount(Value v) {
  if (!v.isNum()) return false;
  double d = v.asNum();
  return d >= 0 && std::isfinite(d) && std::trunc(d) == d;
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

namespace {

// A whole-number end of a range as a position among `count` (a negative one counts back from
// the end); false with the error set.
bool endPosition(WrenVM* vm, double end, uint32_t count, const char* which, double* position) {
  if (std::trunc(end) != end) {
    failFormat(vm, "%s must be an integer.", which);
    return false;
  }
  *position = end < 0 ? end + count : end;
  return true;
}

bool inside(double position, uint32_t count) { return position >= 0 && position < count; }

}  // namespace

bool rangeSlice(WrenVM* vm, const Range* range, uint32_t count, Slice* slice) {
  *slice = Slice{0, 0, 1};
  double first;
  if (!endPosition(vm, range->from, count, "Range start", &first)) return false;
  // Right past the end, [count..-1] and [count...count] select nothing, so that [0..-1] of
  // an empty sequence is empty too.
  if (range->from == count && range->to == (range->inclusive ? -1.0 : static_cast<double>(count))) return true;
  if (!inside(first, count)) {
    failText(vm, "Range start out of bounds.");
    return false;
  }
  double end;
  if (!endPosition(vm, range->to, count, "Range end", &end)) return false;
  // Walk from the first position towards the end one, onto it when the range includes it.
  slice->start = static_cast<uint32_t>(first);
  slice->step = end < first ? -1 : 1;
  double taken = std::fabs(end - first) + (range->inclusive ? 1 : 0);
  if (taken == 0) return true;
  if (!inside(first + slice->step * (taken - 1), count)) {
    failText(vm, "Range end out of bounds.");
    return false;
  }
  slice->length = static_cast<uint32_t>(taken);
  return true;
}

bool valuesEqual(Value a, Value b) {
  // Map keys compare numbers by value instead (0 and -0 are one key there).
  if (a.isNum() || b.isNum()) return a.same(b);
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
