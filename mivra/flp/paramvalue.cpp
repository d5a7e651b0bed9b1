/*
 * Converts between client parameters and the host's 32-bit values. The kind comes from the
 * parameter's dynamic type, and continuous parameters travel as the float bits of their plain
 * value.
 */
#include "mivra/flp/paramvalue.h"

#include <cstring>

namespace mivra {

FLValueKind flValueKind(const Parameter& parameter) {
    // The boolean test comes first, so it decides for a type that would match both.
    if (dynamic_cast<const BoolParameter*>(&parameter) != nullptr) return FLValueKind::boolean;
    if (dynamic_cast<const IntegerParameter*>(&parameter) != nullptr) return FLValueKind::integer;
    return FLValueKind::continuous;
}

int32_t flValueOfNormalized(Parameter& parameter, double normalized) {
    const double typed = parameter.typedFromNormalized(normalized);
    // Switch and integer values are truncated toward zero by the cast; 3.7 becomes 3.
    return flValueKind(parameter) == FLValueKind::continuous ? floatBits(float(typed)) : int32_t(typed);
}

int32_t flCurrentValue(Parameter& parameter) {
    // The lock is held across the kind test and the read, and released after the switch.
    parameter.lock();
    int32_t encoded = 0;
    switch (flValueKind(parameter)) {
    case FLValueKind::boolean:
        encoded = static_cast<BoolParameter&>(parameter).value() ? 1 : 0;
        break;
    case FLValueKind::integer:
        encoded = static_cast<IntegerParameter&>(parameter).value();
        break;
    case FLValueKind::continuous:
        encoded = floatBits(float(static_cast<FloatParameter&>(parameter).value()));
        break;
    }
    parameter.unlock();
    return encoded;
}

// memcpy copies the bits without an aliasing cast; 1.0f gives 1065353216 (0x3F800000).
int32_t floatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsToFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace mivra
