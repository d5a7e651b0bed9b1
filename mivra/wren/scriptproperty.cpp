/*
 * Converts between script values and the raw bytes of exported fields. Each write copies the old
 * bytes out and stores the new value with memcpy. It then reports ignored, unchanged or changed by
 * comparing old with new. Integer kinds first pass a truncation range check, 32-bit for most and
 * 64-bit for uint32. Reads widen the stored value to a double, which holds every 32-bit integer
 * and every float exactly. A non-numeric kind given to the number functions stops the program.
 */
#include "mivra/wren/scriptproperty.h"

#include <cmath>
#include <cstring>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

// The truncation ranges: a number has a 32-bit (64-bit) truncation toward zero when it lies
// strictly between these bounds. Not-a-number lies in no range.
constexpr double kInt32Below = -2147483649.0;
// Both bounds are exact doubles; -2147483648.9 still truncates to INT32_MIN, which is why the
// lower bound sits one below it.
constexpr double kInt32Above = 2147483648.0;
constexpr double kInt64From = -9223372036854775808.0; // -2^63, itself included
// 2^63 itself is excluded because it has no int64_t value.
constexpr double kInt64Above = 9223372036854775808.0;

template <typename T>
ScriptWrite store(void* field, T value) {
    T old;
    std::memcpy(&old, field, sizeof(T));
    std::memcpy(field, &value, sizeof(T));
    // Compared as bytes: writing 200 over a uint8 field already holding 200 reports unchanged.
    return std::memcmp(&old, &value, sizeof(T)) == 0 ? ScriptWrite::unchanged : ScriptWrite::changed;
}

// Floating kinds compare as numbers, and a not-a-number on either side is a change.
template <typename T>
ScriptWrite storeFloating(void* field, T value) {
    T old;
    std::memcpy(&old, field, sizeof(T));
    std::memcpy(field, &value, sizeof(T));
    // Comparing as numbers makes 0.0 written over -0.0 unchanged, although their bytes differ.
    return old == value ? ScriptWrite::unchanged : ScriptWrite::changed;
}

// The low bits of the 32-bit truncation, stored as T.
template <typename T>
ScriptWrite storeLowBits(void* field, double value) {
    int32_t truncated;
    if (!truncateScriptNumber(value, &truncated)) return ScriptWrite::ignored;
    // Example: 300.7 truncates to 300, and as uint8 that is 300 mod 256 = 44; -1 as uint8 becomes
    // 255.
    return store(field, T(uint32_t(truncated))); // narrowing keeps the low bits (modulo 2^N)
}

template <typename T>
T load(const void* field) {
    T value;
    std::memcpy(&value, field, sizeof(T));
    return value;
}

} // namespace

bool truncateScriptNumber(double value, int32_t* out) {
    // The negated conjunction makes NaN, which fails every comparison, return false; infinities
    // fail one of the bounds.
    if (!(value > kInt32Below && value < kInt32Above)) return false;
    *out = int32_t(value);
    return true;
}

const char* scriptPropertyKindName(ScriptPropertyKind kind) {
    static const char* const names[kScriptPropertyKindCount] = {"bool", "byte", "ubyte", "short", "ushort",
                                                                 "int",  "uint", "float", "double", "RGBA"};
    const int code = int(kind);
    return code >= 0 && code < kScriptPropertyKindCount ? names[code] : "?";
}

ScriptWrite writeScriptBool(void* field, bool value) { return store(field, value); }

ScriptWrite writeScriptNumber(ScriptPropertyKind kind, void* field, double value) {
    switch (kind) {
    case ScriptPropertyKind::int8: return storeLowBits<int8_t>(field, value);
    case ScriptPropertyKind::uint8: return storeLowBits<uint8_t>(field, value);
    case ScriptPropertyKind::int16: return storeLowBits<int16_t>(field, value);
    case ScriptPropertyKind::uint16: return storeLowBits<uint16_t>(field, value);
    case ScriptPropertyKind::int32: return storeLowBits<int32_t>(field, value);
    case ScriptPropertyKind::uint32:
        // Any number with a 64-bit truncation is accepted and its low 32 bits are kept:
        // 4294967296.5 truncates to 2^32 and stores 0, and -1 stores 4294967295.
        if (!(value >= kInt64From && value < kInt64Above)) return ScriptWrite::ignored;
        return store(field, uint32_t(uint64_t(int64_t(value))));
    // Beyond the float range a number rounds to an infinity, as IEEE rounding has it.
    case ScriptPropertyKind::float32: return storeFloating(field, float(value));
    case ScriptPropertyKind::float64: return storeFloating(field, value);
    case ScriptPropertyKind::boolean:
    case ScriptPropertyKind::rgba: break;
    }
    // Reached for boolean, RGBA and any value outside the enumeration, since only the numeric
    // cases return.
    fatalStop("writeScriptNumber: not a numeric kind");
}

ScriptWrite writeScriptRGBA(void* field, const double components[4]) {
    uint8_t channels[4];
    for (int i = 0; i < 4; ++i) {
        const double c = components[i];
        if (std::isnan(c)) return ScriptWrite::ignored;
        // Clamping before the conversion keeps int(c) in range and catches infinities: -3 gives 0,
        // 300 gives 255, and 12.9 truncates to 12.
        channels[i] = uint8_t(c <= 0 ? 0 : c >= 255 ? 255 : int(c));
    }
    return store(field, RGBA{channels[0], channels[1], channels[2], channels[3]});
}

// Any nonzero byte reads as true.
bool readScriptBool(const void* field) { return load<uint8_t>(field) != 0; }

double readScriptNumber(ScriptPropertyKind kind, const void* field) {
    switch (kind) {
    case ScriptPropertyKind::int8: return load<int8_t>(field);
    case ScriptPropertyKind::uint8: return load<uint8_t>(field);
    case ScriptPropertyKind::int16: return load<int16_t>(field);
    case ScriptPropertyKind::uint16: return load<uint16_t>(field);
    case ScriptPropertyKind::int32: return load<int32_t>(field);
    case ScriptPropertyKind::uint32: return load<uint32_t>(field);
    case ScriptPropertyKind::float32: return load<float>(field);
    case ScriptPropertyKind::float64: return load<double>(field);
    case ScriptPropertyKind::boolean:
    case ScriptPropertyKind::rgba: break;
    }
    fatalStop("readScriptNumber: not a numeric kind");
}

double readScriptRGBAChannel(const void* field, int channel) {
    fatalUnless(channel >= 0 && channel < 4, "readScriptRGBAChannel: channel out of range");
    // Channel n is byte n of the four-byte field.
    return static_cast<const uint8_t*>(field)[channel];
}

} // namespace mivra
