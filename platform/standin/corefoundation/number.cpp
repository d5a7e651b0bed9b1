// CFNumber: a signed 64-bit integer or a double, remembering which. Reading it as another type
// converts as C does and tells whether the conversion was exact; a float that does not fit an
// integer type saturates instead of being undefined.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/standin/corefoundation/object.h"

// Only one of integer and real is meaningful, chosen by isFloat; CFNumberCreate stores zero in the
// other.
struct CFNumberObject : standin::CFObject {
    CFNumberObject(bool isFloat, int64_t integer, double real)
        : CFObject(standin::kTypeNumber), isFloat(isFloat), integer(integer), real(real) {}

    bool equals(const CFObject& other) const override {
        const auto& o = static_cast<const CFNumberObject&>(other);
        // Two integers compare exactly; any pair involving a float compares as doubles, so 3
        // equals 3.0.
        if (!isFloat && !o.isFloat) return integer == o.integer;
        return asDouble() == o.asDouble();
    }

    // Equal numbers hash alike whatever their kind: integral doubles hash as the integer.
    CFHashCode hash() const override {
        if (!isFloat) return CFHashCode(integer);
        // The 9.2e18 bound keeps the conversion inside the int64 range; 3.0 hashes to 3, as the
        // integer 3 does, while 2.5 hashes by its bit pattern.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.2e18) return CFHashCode(int64_t(real));
        uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        return CFHashCode(bits);
    }

    std::string describe() const override {
        char text[40];
        // %.17g prints enough significant digits to read the same double back.
        if (isFloat) std::snprintf(text, sizeof text, "%.17g", real);
        else std::snprintf(text, sizeof text, "%lld", static_cast<long long>(integer));
        return text;
    }

    double asDouble() const { return isFloat ? real : double(integer); }

    const bool isFloat;
    const int64_t integer;
    const double real;
};

namespace {

// The width classes that the many CFNumberType names reduce to; Unknown makes CFNumberCreate
// return null and CFNumberGetValue return false.
enum class Kind { Int8, Int16, Int32, Int64, Float32, Float64, Unknown };

Kind kindOf(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return Kind::Int8;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return Kind::Int16;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return Kind::Int32;
    case kCFNumberSInt64Type:
    // long, CFIndex and NSInteger are all read and written as 64 bits here.
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return Kind::Int64;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return Kind::Float32;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return Kind::Float64;
    default:
        return Kind::Unknown;
    }
}

// Copying through memcpy lets the caller's pointer be unaligned for T without breaking aliasing
// rules.
template <typename T>
T load(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void store(void* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Writes the number as integer type T; true when the value is represented exactly.
template <typename T>
bool storeInteger(const CFNumberObject& n, void* out) {
    using limits = std::numeric_limits<T>;
    if (!n.isFloat) {
        T value = static_cast<T>(n.integer); // wraps, as a C cast does
        store(out, value);
        // Integer 300 read as int8 stores 44 and reports inexact, since 44 differs from 300.
        return int64_t(value) == n.integer;
    }
    // NaN has no integer value: zero is stored and the result is inexact.
    if (std::isnan(n.real)) {
        store(out, T(0));
        return false;
    }
    // Out-of-range floats saturate: -1e20 read as int32 stores -2147483648 and reports inexact.
    double clamped = std::fmax(std::fmin(n.real, double(limits::max())), double(limits::min()));
    // The upper bound of a 64-bit type is not a double: stay below it.
    T value = clamped >= 9.2233720368547758e18 ? limits::max() : static_cast<T>(clamped);
    store(out, value);
    // Fractions report inexact too: 3.5 read as int32 stores 3 and returns false.
    return static_cast<long double>(value) == static_cast<long double>(n.real);
}

// Whether a float holds exactly this integer; x87 extended precision holds both exactly.
bool exactly(double value, int64_t integer) {
    // Compared as plain doubles, the integer 9007199254740993 would round to 9007199254740992 and
    // match it.
    return static_cast<long double>(value) == static_cast<long double>(integer);
}

} // namespace

CFTypeID CFNumberGetTypeID(void) {
    return standin::kTypeNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    // A null value pointer or an unknown type gives null rather than failing.
    if (valuePtr == nullptr) return nullptr;
    switch (kindOf(theType)) {
    case Kind::Int8:
        // Integers widen to int64 keeping their sign; a float widens to double exactly.
        return new CFNumberObject(false, load<int8_t>(valuePtr), 0);
    case Kind::Int16:
        return new CFNumberObject(false, load<int16_t>(valuePtr), 0);
    case Kind::Int32:
        return new CFNumberObject(false, load<int32_t>(valuePtr), 0);
    case Kind::Int64:
        return new CFNumberObject(false, load<int64_t>(valuePtr), 0);
    case Kind::Float32:
        return new CFNumberObject(true, 0, load<float>(valuePtr));
    case Kind::Float64:
        return new CFNumberObject(true, 0, load<double>(valuePtr));
    case Kind::Unknown:
        break;
    }
    return nullptr;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    const auto& n = standin::objectAs<CFNumberObject>(number, standin::kTypeNumber, "CFNumberGetValue");
    // Unlike CFNumberCreate, a null pointer here is a failure, not a null result.
    if (valuePtr == nullptr) standin::fail("CFNumberGetValue: null value pointer");
    switch (kindOf(theType)) {
    case Kind::Int8:
        return storeInteger<int8_t>(n, valuePtr);
    case Kind::Int16:
        return storeInteger<int16_t>(n, valuePtr);
    case Kind::Int32:
        return storeInteger<int32_t>(n, valuePtr);
    case Kind::Int64:
        return storeInteger<int64_t>(n, valuePtr);
    case Kind::Float32: {
        float value = float(n.asDouble());
        store(valuePtr, value);
        // A float source is exact when it survives the round trip through float, with NaN counted
        // as exact since NaN never compares equal; the integer 16777217 stores 16777216 and
        // reports inexact.
        return n.isFloat ? (double(value) == n.real || std::isnan(n.real)) : exactly(value, n.integer);
    }
    case Kind::Float64: {
        double value = n.asDouble();
        store(valuePtr, value);
        // A float source is always exact as a double; an integer is exact only if the double holds
        // it.
        return n.isFloat || exactly(value, n.integer);
    }
    case Kind::Unknown:
        break;
    }
    return false;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    // Reports the kind fixed at creation: a number made from a double holding 3.0 still answers
    // true.
    return standin::objectAs<CFNumberObject>(number, standin::kTypeNumber, "CFNumberIsFloatType").isFloat;
}
