// Num: arithmetic (the interpreter has its own fast paths; these are for calls that reach
// the class, such as an operand that is no number), mathematics and parsing.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "wren/core/natives.h"
#include "wren/runtime/strings.h"

namespace wren::core {

namespace {

// Used by Num.pi and, doubled, by Num.tau; the literal has more digits than a double holds, so it
// rounds to the nearest double.
constexpr double kPi = 3.14159265358979323846264338327950288;

// The receiver in args[0]; only natives bound on Num instances call it, and there the receiver is
// a number.
double self(const Value* args) { return args[0].asNum(); }

// Bitwise operators work on the low 32 bits of the integer part; numbers far outside the
// 64-bit range (and NaN, infinities) count as 0.
uint32_t bits32(double d) {
  // Casting a double outside int64_t's range is undefined, so the bounds stay just inside it, and
  // NaN fails both comparisons and lands here too. Through the int64_t a negative value wraps: -1
  // gives 4294967295, and 2^32 + 5 gives 5.
  if (!(d > -9.2e18 && d < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(d));
}

// One table row per infix method: its signature, what the right operand is called in the
// error, and the result.
struct Infix {
  const char* signature;
  const char* operand;
  Value (*apply)(double a, double b);
};

// The row is a template parameter by reference, so each constexpr row yields its own native with
// no state. A right operand that is no number fails with the row's operand name, so 1 + "a" gives
// "Right operand must be a number."
template <const Infix& row>
Outcome infix(WrenVM* vm, Value* args) {
  if (!checkNum(vm, args[1], row.operand)) return Outcome::Error;
  return done(args, row.apply(self(args), args[1].asNum()));
}

constexpr const char* kRight = "Right operand";

constexpr Infix kAdd{"+(_)", kRight, [](double a, double b) { return Value::num(a + b); }};
constexpr Infix kSub{"-(_)", kRight, [](double a, double b) { return Value::num(a - b); }};
constexpr Infix kMul{"*(_)", kRight, [](double a, double b) { return Value::num(a * b); }};
constexpr Infix kDiv{"/(_)", kRight, [](double a, double b) { return Value::num(a / b); }};
// fmod keeps the dividend's sign: -7 % 3 is -1, and 7 % -3 is 1.
constexpr Infix kMod{"%(_)", kRight, [](double a, double b) { return Value::num(std::fmod(a, b)); }};
constexpr Infix kLt{"<(_)", kRight, [](double a, double b) { return Value::boolean(a < b); }};
constexpr Infix kLe{"<=(_)", kRight, [](double a, double b) { return Value::boolean(a <= b); }};
constexpr Infix kGt{">(_)", kRight, [](double a, double b) { return Value::boolean(a > b); }};
constexpr Infix kGe{">=(_)", kRight, [](double a, double b) { return Value::boolean(a >= b); }};
// Both operands go through bits32, so 1.9 & 3 works on 1 and 3 and gives 1.
constexpr Infix kAnd{"&(_)", kRight, [](double a, double b) { return Value::num(bits32(a) & bits32(b)); }};
constexpr Infix kOr{"|(_)", kRight, [](double a, double b) { return Value::num(bits32(a) | bits32(b)); }};
constexpr Infix kXor{"^(_)", kRight, [](double a, double b) { return Value::num(bits32(a) ^ bits32(b)); }};
// Shifting a 32-bit value by 32 or more is undefined in C++, so such counts give 0. A negative
// count also ends up there, since bits32(-1) is 4294967295. 1 << 31 gives 2147483648, because the
// result is unsigned.
constexpr Infix kShl{"<<(_)", kRight, [](double a, double b) {
  return Value::num(bits32(b) >= 32 ? 0u : bits32(a) << bits32(b));
}};
constexpr Infix kShr{">>(_)", kRight, [](double a, double b) {
  return Value::num(bits32(b) >= 32 ? 0u : bits32(a) >> bits32(b));
}};
constexpr Infix kAtan2{"atan(_)", "x value", [](double a, double b) { return Value::num(std::atan2(a, b)); }};
constexpr Infix kPow{"pow(_)", "Power value", [](double a, double b) { return Value::num(std::pow(a, b)); }};
// Of two equal numbers (0 and -0) min answers the receiver, max the argument.
constexpr Infix kMin{"min(_)", "Other value", [](double a, double b) { return Value::num(a <= b ? a : b); }};
// With a NaN, a > b fails and the argument wins: 1.max(NaN) is NaN and NaN.max(1) is 1. min
// behaves the same way.
constexpr Infix kMax{"max(_)", "Other value", [](double a, double b) { return Value::num(a > b ? a : b); }};

// Methods of one number and no argument.
struct Unary {
  const char* signature;
  Value (*apply)(double x);
};

// A row's position is its identity, because unary<i> reads row i. "~" complements the low 32 bits
// and stays unsigned, so ~0 is 4294967295. round sends halves away from zero (2.5 to 3, -2.5 to
// -3), and sign gives 0 for 0, -0 and NaN.
constexpr Unary kUnary[] = {
    {"-", [](double x) { return Value::num(-x); }},
    {"~", [](double x) { return Value::num(~bits32(x)); }},
    {"abs", [](double x) { return Value::num(std::fabs(x)); }},
    {"acos", [](double x) { return Value::num(std::acos(x)); }},
    {"asin", [](double x) { return Value::num(std::asin(x)); }},
    {"atan", [](double x) { return Value::num(std::atan(x)); }},
    {"cbrt", [](double x) { return Value::num(std::cbrt(x)); }},
    {"ceil", [](double x) { return Value::num(std::ceil(x)); }},
    {"cos", [](double x) { return Value::num(std::cos(x)); }},
    {"floor", [](double x) { return Value::num(std::floor(x)); }},
    {"round", [](double x) { return Value::num(std::round(x)); }},
    {"sin", [](double x) { return Value::num(std::sin(x)); }},
    {"sqrt", [](double x) { return Value::num(std::sqrt(x)); }},
    {"tan", [](double x) { return Value::num(std::tan(x)); }},
    {"log", [](double x) { return Value::num(std::log(x)); }},
    {"log2", [](double x) { return Value::num(std::log2(x)); }},
    {"exp", [](double x) { return Value::num(std::exp(x)); }},
    {"truncate", [](double x) { return Value::num(std::trunc(x)); }},
    {"fraction", [](double x) {
       double whole;
       // modf keeps the sign in the fraction, so -3.5 gives -0.5; the whole part is discarded.
       return Value::num(std::modf(x, &whole));
     }},
    {"sign", [](double x) { return Value::num(x > 0 ? 1 : (x < 0 ? -1 : 0)); }},
    {"isInfinity", [](double x) { return Value::boolean(std::isinf(x)); }},
    {"isNan", [](double x) { return Value::boolean(std::isnan(x)); }},
    {"isInteger", [](double x) { return Value::boolean(std::isfinite(x) && std::trunc(x) == x); }},
};

template <size_t i>
Outcome unary(WrenVM*, Value* args) {
  return done(args, kUnary[i].apply(self(args)));
}

template <size_t... i>
void bindUnary(WrenVM* vm, std::index_sequence<i...>) {
  (bindNative(vm, vm->numClass, kUnary[i].signature, unary<i>), ...);
}

// This is a plain IEEE comparison, unlike valuesEqual: here 0 == -0 is true and NaN == NaN is
// false. A right operand that is no number gives false, not an error.
Outcome numEquals(WrenVM*, Value* args) { return doneBool(args, args[1].isNum() && self(args) == args[1].asNum()); }
Outcome numNotEquals(WrenVM*, Value* args) { return doneBool(args, !args[1].isNum() || self(args) != args[1].asNum()); }

Outcome numRange(WrenVM* vm, Value* args, bool inclusive) {
  // The ends need no order, so 3..1 is passed on as it is.
  if (!checkNum(vm, args[1], "Right hand side of range")) return Outcome::Error;
  return done(args, objectValue(newRange(vm, self(args), args[1].asNum(), inclusive)));
}
Outcome numInclusive(WrenVM* vm, Value* args) { return numRange(vm, args, true); }
Outcome numExclusive(WrenVM* vm, Value* args) { return numRange(vm, args, false); }

// The bounds are not checked against each other, and the lower test runs first, so 5.clamp(10, 0)
// gives 10. A NaN receiver fails both tests and comes back unchanged.
Outcome numClamp(WrenVM* vm, Value* args) {
  if (!checkNum(vm, args[1], "Min value") || !checkNum(vm, args[2], "Max value")) return Outcome::Error;
  double x = self(args);
  double lo = args[1].asNum();
  double hi = args[2].asNum();
  return doneNum(args, x < lo ? lo : (x > hi ? hi : x));
}

Outcome numToString(WrenVM* vm, Value* args) { return done(args, numberString(vm, self(args))); }

Outcome numFromString(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  String* text = as<String>(args[1]);
  // An empty string returns null here. strtod would consume nothing, which leaves end at stop, and
  // the leftover check below would then pass with 0.
  if (text->length == 0) return doneNull(args);
  // strtod only sets errno on failure, so a value left by an earlier call must be cleared first.
  errno = 0;
  char* end;
  // strtod skips leading whitespace itself. The loop that follows skips trailing spaces and the
  // control characters from tab through carriage return.
  double d = std::strtod(text->bytes(), &end);
  const char* stop = text->bytes() + text->length;
  while (end < stop && (*end == ' ' || (*end >= '\t' && *end <= '\r'))) end++;
  // The range error is tested before the leftover text, so it wins even when trailing text
  // follows.
  if (errno == ERANGE) return failText(vm, "Number literal is too large.");
  // Anything left over means it was not a number after all.
  if (end < stop) return doneNull(args);
  return done(args, Value::fromHostDouble(d));
}

Outcome numInfinity(WrenVM*, Value* args) { return doneNum(args, INFINITY); }
Outcome numNan(WrenVM*, Value* args) { return done(args, Value::fromHostDouble(NAN)); }
Outcome numPi(WrenVM*, Value* args) { return doneNum(args, kPi); }
Outcome numTau(WrenVM*, Value* args) { return doneNum(args, 2 * kPi); }
Outcome numLargest(WrenVM*, Value* args) { return doneNum(args, DBL_MAX); }
// DBL_MIN is the smallest positive normal double, not the most negative number.
Outcome numSmallest(WrenVM*, Value* args) { return doneNum(args, DBL_MIN); }
// This is 2^53 - 1: every integer up to this magnitude is exactly representable.
Outcome numMaxSafe(WrenVM*, Value* args) { return doneNum(args, 9007199254740991.0); }
Outcome numMinSafe(WrenVM*, Value* args) { return doneNum(args, -9007199254740991.0); }

}  // namespace

// Instance methods go on the Num class and statics on its metaclass below. Each signature is the
// name the method is looked up by, with one _ per argument.
void bindNumNatives(WrenVM* vm) {
  Class* num = vm->numClass;
  bindNative(vm, num, kAdd.signature, infix<kAdd>);
  bindNative(vm, num, kSub.signature, infix<kSub>);
  bindNative(vm, num, kMul.signature, infix<kMul>);
  bindNative(vm, num, kDiv.signature, infix<kDiv>);
  bindNative(vm, num, kMod.signature, infix<kMod>);
  bindNative(vm, num, kLt.signature, infix<kLt>);
  bindNative(vm, num, kLe.signature, infix<kLe>);
  bindNative(vm, num, kGt.signature, infix<kGt>);
  bindNative(vm, num, kGe.signature, infix<kGe>);
  bindNative(vm, num, kAnd.signature, infix<kAnd>);
  bindNative(vm, num, kOr.signature, infix<kOr>);
  bindNative(vm, num, kXor.signature, infix<kXor>);
  bindNative(vm, num, kShl.signature, infix<kShl>);
  bindNative(vm, num, kShr.signature, infix<kShr>);
  bindNative(vm, num, kAtan2.signature, infix<kAtan2>);
  bindNative(vm, num, kPow.signature, infix<kPow>);
  bindNative(vm, num, kMin.signature, infix<kMin>);
  bindNative(vm, num, kMax.signature, infix<kMax>);
  // The array's byte size divided by one row's gives the row count, so a row added to kUnary is
  // bound with no change here.
  bindUnary(vm, std::make_index_sequence<sizeof kUnary / sizeof kUnary[0]>());
  bindNative(vm, num, "==(_)", numEquals);
  bindNative(vm, num, "!=(_)", numNotEquals);
  bindNative(vm, num, "..(_)", numInclusive);
  bindNative(vm, num, "...(_)", numExclusive);
  bindNative(vm, num, "clamp(_,_)", numClamp);
  bindNative(vm, num, "toString", numToString);

  Class* meta = num->cls;
  bindNative(vm, meta, "fromString(_)", numFromString);
  bindNative(vm, meta, "infinity", numInfinity);
  bindNative(vm, meta, "nan", numNan);
  bindNative(vm, meta, "pi", numPi);
  bindNative(vm, meta, "tau", numTau);
  bindNative(vm, meta, "largest", numLargest);
  bindNative(vm, meta, "smallest", numSmallest);
  bindNative(vm, meta, "maxSafeInteger", numMaxSafe);
  bindNative(vm, meta, "minSafeInteger", numMinSafe);
}

}  // namespace wren::core
