// Range.
#include <cmath>
#include <string>

#include "wren/core/natives.h"
#include "wren/runtime/strings.h"

namespace wren::core {

namespace {

Range* self(const Value* args) { return as<Range>(args[0]); }

Outcome from(WrenVM*, Value* args) { return doneNum(args, self(args)->from); }
Outcome to(WrenVM*, Value* args) { return doneNum(args, self(args)->to); }

// The ends ordered as C's fmin and fmax order them, which not every libm does for zeros: a NaN
// end gives way to the other, and -0 is the lesser zero. Of two NaNs, either will do.
double lesser(double a, double b) {
  if (a < b) return a;
  if (b < a) return b;
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::signbit(a) ? a : b;
}
double greater(double a, double b) {
  if (a > b) return a;
  if (b > a) return b;
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::signbit(a) ? b : a;
}

Outcome min(WrenVM*, Value* args) { return doneNum(args, lesser(self(args)->from, self(args)->to)); }
Outcome max(WrenVM*, Value* args) { return doneNum(args, greater(self(args)->from, self(args)->to)); }
Outcome isInclusive(WrenVM*, Value* args) { return doneBool(args, self(args)->inclusive); }

// From `from` towards `to` by one; false when past the end.
Outcome iterate(WrenVM* vm, Value* args) {
  Range* r = self(args);
  if (r->from == r->to && !r->inclusive) return doneBool(args, false);
  if (args[1].isNull()) return doneNum(args, r->from);
  if (!checkNum(vm, args[1], "Iterator")) return Outcome::Error;
  double i = args[1].asNum();
  if (r->from < r->to) {
    if (++i > r->to) return doneBool(args, false);
  } else {
    if (--i < r->to) return doneBool(args, false);
  }
  if (!r->inclusive && i == r->to) return doneBool(args, false);
  return doneNum(args, i);
}

// The iterator is the value; nothing is checked.
Outcome iteratorValue(WrenVM*, Value* args) { return done(args, args[1]); }

Outcome toString(WrenVM* vm, Value* args) {
  Range* r = self(args);
  std::string text = numberText(r->from) + (r->inclusive ? ".." : "...") + numberText(r->to);
  return done(args, stringValue(vm, text));
}

}  // namespace

void bindRangeNatives(WrenVM* vm) {
  Class* range = vm->rangeClass;
  bindNative(vm, range, "from", from);
  bindNative(vm, range, "to", to);
  bindNative(vm, range, "min", min);
  bindNative(vm, range, "max", max);
  bindNative(vm, range, "isInclusive", isInclusive);
  bindNative(vm, range, "iterate(_)", iterate);
  bindNative(vm, range, "iteratorValue(_)", iteratorValue);
  bindNative(vm, range, "toString", toString);
}

}  // namespace wren::core
