// A script value in 64 bits.
//
// Numbers are stored as their IEEE doubles. Every other value lives in the top of the
// negative quiet-NaN space, which arithmetic never produces: bit patterns from kTagBase up
// are not numbers. Below kObjectTag sit the few singletons (null, false, true and the
// internal "undefined" marker of module variables that are used before their definition);
// from kObjectTag up, the low 48 bits are the address of a heap object. So a number test is
// one unsigned compare, a number needs no decoding, and an object pointer is one mask away.
//
// false and null differ only in their lowest bit, so a truth test is one OR and one compare.
// The one NaN the hardware makes (0/0) is 0xFFF8..., below the tags; NaNs handed in by a host
// could carry any payload and go through fromHostDouble, which folds them onto that one.
#pragma once

#include <cstdint>
#include <cstring>

namespace wren {

struct GcObject;

class Value {
public:
  static constexpr uint64_t kTagBase = 0xFFF9'0000'0000'0000ull;
  static constexpr uint64_t kObjectTag = 0xFFFC'0000'0000'0000ull;
  static constexpr uint64_t kAddressMask = 0x0000'FFFF'FFFF'FFFFull;
  static constexpr uint64_t kUndefinedBits = kTagBase | 1;
  static constexpr uint64_t kFalseBits = kTagBase | 2;
  static constexpr uint64_t kNullBits = kTagBase | 3;
  static constexpr uint64_t kTrueBits = kTagBase | 4;
  static constexpr uint64_t kCanonicalNaN = 0xFFF8'0000'0000'0000ull;

  constexpr Value() : bits_(kNullBits) {}

  static constexpr Value fromBits(uint64_t bits) { return Value(bits); }
  static Value num(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Value(bits);
  }
  // A double from outside the VM: a NaN whose payload would read as a tag becomes the
  // canonical NaN.
  static Value fromHostDouble(double d) {
    Value v = num(d);
    return v.bits_ >= kTagBase ? Value(kCanonicalNaN) : v;
  }
  static constexpr Value null() { return Value(kNullBits); }
  static constexpr Value undefined() { return Value(kUndefinedBits); }
  static constexpr Value boolean(bool b) { return Value(b ? kTrueBits : kFalseBits); }
  static constexpr Value falseValue() { return Value(kFalseBits); }
  static constexpr Value trueValue() { return Value(kTrueBits); }
  static Value object(const GcObject* o) {
    return Value(kObjectTag | static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o)));
  }

  constexpr uint64_t bits() const { return bits_; }
  constexpr bool isNum() const { return bits_ < kTagBase; }
  constexpr bool isObject() const { return bits_ >= kObjectTag; }
  constexpr bool isNull() const { return bits_ == kNullBits; }
  constexpr bool isUndefined() const { return bits_ == kUndefinedBits; }
  constexpr bool isBool() const { return bits_ == kTrueBits || bits_ == kFalseBits; }
  constexpr bool isTrue() const { return bits_ == kTrueBits; }
  // false and null are the only falsy values.
  constexpr bool isFalsy() const { return (bits_ | 1) == kNullBits; }
  constexpr bool isTruthy() const { return (bits_ | 1) != kNullBits; }

  double asNum() const {
    double d;
    std::memcpy(&d, &bits_, sizeof d);
    return d;
  }
  GcObject* asObject() const { return reinterpret_cast<GcObject*>(static_cast<uintptr_t>(bits_ & kAddressMask)); }

  // Same bits: identity for objects, exact equality for numbers (a NaN is itself).
  constexpr bool same(Value other) const { return bits_ == other.bits_; }

private:
  constexpr explicit Value(uint64_t bits) : bits_(bits) {}
  uint64_t bits_;
};

}  // namespace wren
