// Primitives of Num.
#include <cerrno>
#include <cfloat>
#include <cstdlib>

#include "wren/vm/core.h"

namespace wren {

namespace {

// Bitwise operators work on the low 32 bits of the integer part.
uint32_t toUint32(double d) {
  // A NaN fails both comparisons and, like any value at or beyond about ±9.2e18, yields 0. The
  // bound keeps the int64_t conversion inside its range. Negative values wrap through two's
  // complement: -1 becomes 4294967295, and 4294967301 (2^32 + 5) becomes 5.
  if (!(d > -9.2e18 && d < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(d));
}

// The receiver of every Num primitive is in args[0].
double num(Value* args) { return asNum(args[0]); }

}  // namespace

// Defines a binary primitive. The receiver is read as a number directly. The argument must be a
// Num, or the primitive fails with a "Right operand" error. The void casts keep expressions that
// use only one operand free of unused-variable warnings.
#define DEF_NUM_INFIX(name, expr)                                    \
  DEF_PRIMITIVE(num_##name) {                                        \
    if (!validateNum(vm, args[1], "Right operand")) return false;    \
    double a = asNum(args[0]);                                       \
    double b = asNum(args[1]);                                       \
    (void)a;                                                         \
    (void)b;                                                         \
    RETURN_VAL(expr);                                                \
  }
// Arithmetic follows IEEE doubles with no error checks: 1 / 0 gives infinity and 0 / 0 gives NaN.
// fmod takes the dividend's sign, so -7 % 3 is -1.
DEF_NUM_INFIX(plus, numVal(a + b))
DEF_NUM_INFIX(minus, numVal(a - b))
DEF_NUM_INFIX(multiply, numVal(a * b))
DEF_NUM_INFIX(divide, numVal(a / b))
DEF_NUM_INFIX(mod, numVal(std::fmod(a, b)))
DEF_NUM_INFIX(lt, boolVal(a < b))
DEF_NUM_INFIX(gt, boolVal(a > b))
DEF_NUM_INFIX(lte, boolVal(a <= b))
DEF_NUM_INFIX(gte, boolVal(a >= b))
DEF_NUM_INFIX(bitwiseAnd, numVal(toUint32(a) & toUint32(b)))
DEF_NUM_INFIX(bitwiseOr, numVal(toUint32(a) | toUint32(b)))
DEF_NUM_INFIX(bitwiseXor, numVal(toUint32(a) ^ toUint32(b)))
DEF_NUM_INFIX(shiftLeft, numVal(toUint32(b) >= 32 ? 0u : toUint32(a) << toUint32(b)))
DEF_NUM_INFIX(shiftRight, numVal(toUint32(b) >= 32 ? 0u : toUint32(a) >> toUint32(b)))
DEF_NUM_INFIX(atan2, numVal(std::atan2(a, b)))
DEF_NUM_INFIX(pow, numVal(std::pow(a, b)))
DEF_NUM_INFIX(min, numVal(a < b ? a : b))
DEF_NUM_INFIX(max, numVal(a > b ? a : b))
#undef DEF_NUM_INFIX

DEF_PRIMITIVE(num_eqeq) {
  // Comparing with a non-number is not an error; the values are simply unequal. NaN == NaN is
  // false by IEEE rules.
  if (!isNum(args[1])) RETURN_BOOL(false);
  RETURN_BOOL(asNum(args[0]) == asNum(args[1]));
}
DEF_PRIMITIVE(num_bangeq) {
  if (!isNum(args[1])) RETURN_BOOL(true);
  RETURN_BOOL(asNum(args[0]) != asNum(args[1]));
}
// The final argument of newRange marks the range inclusive here, and exclusive in num_dotDotDot.
DEF_PRIMITIVE(num_dotDot) {
  if (!validateNum(vm, args[1], "Right hand side of range")) return false;
  RETURN_VAL(newRange(vm, asNum(args[0]), asNum(args[1]), true));
}
DEF_PRIMITIVE(num_dotDotDot) {
  if (!validateNum(vm, args[1], "Right hand side of range")) return false;
  RETURN_VAL(newRange(vm, asNum(args[0]), asNum(args[1]), false));
}
// The two bounds are not compared with each other, and the lower bound is tested first, so
// 5.clamp(10, 0) gives 10. A NaN receiver fails both tests and comes back unchanged.
DEF_PRIMITIVE(num_clamp) {
  if (!validateNum(vm, args[1], "Min value")) return false;
  if (!validateNum(vm, args[2], "Max value")) return false;
  double value = num(args);
  double lo = asNum(args[1]);
  double hi = asNum(args[2]);
  RETURN_NUM(value < lo ? lo : (value > hi ? hi : value));
}

// Defines a primitive that uses only the receiver, so there is no argument to validate.
#define DEF_NUM_FN(name, expr) \
  DEF_PRIMITIVE(num_##name) {  \
    double x = num(args);      \
    RETURN_VAL(expr);          \
  }
DEF_NUM_FN(abs, numVal(std::fabs(x)))
DEF_NUM_FN(acos, numVal(std::acos(x)))
DEF_NUM_FN(asin, numVal(std::asin(x)))
DEF_NUM_FN(atan, numVal(std::atan(x)))
DEF_NUM_FN(cbrt, numVal(std::cbrt(x)))
DEF_NUM_FN(ceil, numVal(std::ceil(x)))
DEF_NUM_FN(cos, numVal(std::cos(x)))
DEF_NUM_FN(floor, numVal(std::floor(x)))
DEF_NUM_FN(negate, numVal(-x))
DEF_NUM_FN(round, numVal(std::round(x)))
DEF_NUM_FN(sin, numVal(std::sin(x)))
DEF_NUM_FN(sqrt, numVal(std::sqrt(x)))
DEF_NUM_FN(tan, numVal(std::tan(x)))
DEF_NUM_FN(log, numVal(std::log(x)))
DEF_NUM_FN(log2, numVal(std::log2(x)))
DEF_NUM_FN(exp, numVal(std::exp(x)))
DEF_NUM_FN(truncate, numVal(std::trunc(x)))
DEF_NUM_FN(isInfinity, boolVal(std::isinf(x)))
DEF_NUM_FN(isNan, boolVal(std::isnan(x)))
DEF_NUM_FN(isInteger, boolVal(std::isfinite(x) && std::trunc(x) == x))
DEF_NUM_FN(sign, numVal(x > 0 ? 1 : (x < 0 ? -1 : 0)))
DEF_NUM_FN(bitwiseNot, numVal(~toUint32(x)))
#undef DEF_NUM_FN

DEF_PRIMITIVE(num_fraction) {
  // modf keeps the sign on the fraction, so -3.25.fraction is -0.25; the integral part is
  // discarded.
  double integral;
  RETURN_NUM(std::modf(num(args), &integral));
}
DEF_PRIMITIVE(num_toString) { RETURN_VAL(numToString(vm, num(args))); }

// Parses with strtod. The result is null for an empty string, for text strtod cannot read, or for
// anything other than space, tab, CR or LF after the number. It is an error only when strtod
// reports ERANGE.
DEF_PRIMITIVE(num_fromString) {
  if (!validateString(vm, args[1], "Argument")) return false;
  ObjString* string = asString(args[1]);
  if (string->length == 0) RETURN_NULL();
  // errno is cleared first because strtod only sets it and never clears it, so a leftover ERANGE
  // would otherwise be misread as a failure.
  errno = 0;
  char* end;
  double number = std::strtod(string->value, &end);
  // Only whitespace may follow the number.
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') end++;
  // ERANGE is tested before trailing text is checked, so "1e999x" is an error rather than null.
  if (errno == ERANGE) RETURN_ERROR("Number literal is too large.");
  // If end still equals the start, strtod read nothing, as with "abc". If end is short of the
  // length, other text follows, as with "12x", where end stops at the x. "12 " passes, because the
  // loop above moved end over the space.
  if (end < string->value + string->length || end == string->value) RETURN_NULL();
  RETURN_VAL(safeNumVal(number));
}

DEF_PRIMITIVE(num_infinity) { RETURN_NUM(INFINITY); }
DEF_PRIMITIVE(num_nan) { RETURN_VAL(kCanonicalNaN); }
// π, and τ = 2π, written with more digits than a double holds; the compiler rounds each to the
// nearest double.
DEF_PRIMITIVE(num_pi) { RETURN_NUM(3.14159265358979323846264338327950288); }
DEF_PRIMITIVE(num_tau) { RETURN_NUM(6.28318530717958647692528676655900577); }
DEF_PRIMITIVE(num_largest) { RETURN_NUM(DBL_MAX); }
// DBL_MIN is the smallest positive normalized double, not the most negative value, which is
// -DBL_MAX.
DEF_PRIMITIVE(num_smallest) { RETURN_NUM(DBL_MIN); }
// 2^53 - 1: every integer of this magnitude or less is exactly representable as a double.
DEF_PRIMITIVE(num_maxSafeInteger) { RETURN_NUM(9007199254740991.0); }
DEF_PRIMITIVE(num_minSafeInteger) { RETURN_NUM(-9007199254740991.0); }

// Static members are bound on the metaclass, reached through the class object's own class;
// instance members are bound on the Num class itself. In a signature each _ is one argument and a
// bare name is a getter, so "-" (negation) and "-(_)" (subtraction) are separate methods.
void initializeNumCore(WrenVM* vm) {
  ObjClass* n = vm->numClass;
  ObjClass* meta = n->obj.classObj;
  bindPrimitive(vm, meta, "fromString(_)", prim_num_fromString);
  bindPrimitive(vm, meta, "infinity", prim_num_infinity);
  bindPrimitive(vm, meta, "nan", prim_num_nan);
  bindPrimitive(vm, meta, "pi", prim_num_pi);
  bindPrimitive(vm, meta, "tau", prim_num_tau);
  bindPrimitive(vm, meta, "largest", prim_num_largest);
  bindPrimitive(vm, meta, "smallest", prim_num_smallest);
  bindPrimitive(vm, meta, "maxSafeInteger", prim_num_maxSafeInteger);
  bindPrimitive(vm, meta, "minSafeInteger", prim_num_minSafeInteger);
  bindPrimitive(vm, n, "-(_)", prim_num_minus);
  bindPrimitive(vm, n, "+(_)", prim_num_plus);
  bindPrimitive(vm, n, "*(_)", prim_num_multiply);
  bindPrimitive(vm, n, "/(_)", prim_num_divide);
  bindPrimitive(vm, n, "<(_)", prim_num_lt);
  bindPrimitive(vm, n, ">(_)", prim_num_gt);
  bindPrimitive(vm, n, "<=(_)", prim_num_lte);
  bindPrimitive(vm, n, ">=(_)", prim_num_gte);
  bindPrimitive(vm, n, "&(_)", prim_num_bitwiseAnd);
  bindPrimitive(vm, n, "|(_)", prim_num_bitwiseOr);
  bindPrimitive(vm, n, "^(_)", prim_num_bitwiseXor);
  bindPrimitive(vm, n, "<<(_)", prim_num_shiftLeft);
  bindPrimitive(vm, n, ">>(_)", prim_num_shiftRight);
  bindPrimitive(vm, n, "%(_)", prim_num_mod);
  bindPrimitive(vm, n, "==(_)", prim_num_eqeq);
  bindPrimitive(vm, n, "!=(_)", prim_num_bangeq);
  bindPrimitive(vm, n, "..(_)", prim_num_dotDot);
  bindPrimitive(vm, n, "...(_)", prim_num_dotDotDot);
  bindPrimitive(vm, n, "abs", prim_num_abs);
  bindPrimitive(vm, n, "acos", prim_num_acos);
  bindPrimitive(vm, n, "asin", prim_num_asin);
  bindPrimitive(vm, n, "atan", prim_num_atan);
  bindPrimitive(vm, n, "cbrt", prim_num_cbrt);
  bindPrimitive(vm, n, "ceil", prim_num_ceil);
  bindPrimitive(vm, n, "cos", prim_num_cos);
  bindPrimitive(vm, n, "floor", prim_num_floor);
  bindPrimitive(vm, n, "-", prim_num_negate);
  bindPrimitive(vm, n, "round", prim_num_round);
  bindPrimitive(vm, n, "sin", prim_num_sin);
  bindPrimitive(vm, n, "sqrt", prim_num_sqrt);
  bindPrimitive(vm, n, "tan", prim_num_tan);
  bindPrimitive(vm, n, "log", prim_num_log);
  bindPrimitive(vm, n, "log2", prim_num_log2);
  bindPrimitive(vm, n, "exp", prim_num_exp);
  bindPrimitive(vm, n, "fraction", prim_num_fraction);
  bindPrimitive(vm, n, "isInfinity", prim_num_isInfinity);
  bindPrimitive(vm, n, "isInteger", prim_num_isInteger);
  bindPrimitive(vm, n, "isNan", prim_num_isNan);
  bindPrimitive(vm, n, "sign", prim_num_sign);
  bindPrimitive(vm, n, "toString", prim_num_toString);
  bindPrimitive(vm, n, "truncate", prim_num_truncate);
  bindPrimitive(vm, n, "~", prim_num_bitwiseNot);
  // The one-argument atan is atan2 with the receiver as y and the argument as x, so 1.atan(0) is
  // π/2.
  bindPrimitive(vm, n, "atan(_)", prim_num_atan2);
  bindPrimitive(vm, n, "pow(_)", prim_num_pow);
  bindPrimitive(vm, n, "min(_)", prim_num_min);
  bindPrimitive(vm, n, "max(_)", prim_num_max);
  bindPrimitive(vm, n, "clamp(_,_)", prim_num_clamp);
}

}  // namespace wren
