#pragma once
// The 32-bit form in which an FL Studio host reads and writes parameter values (ProcessParam and
// the parameter-changed notice): the integer value of a switch (0 or 1) or of an integer or
// choice parameter, and the bits of a 32-bit float holding the plain value (not normalised) of a
// continuous one. Both directions of the adapter use this one encoding.

#include <cstdint>

#include "mivra/client/params.h"

namespace mivra {

enum class FLValueKind { boolean, integer, continuous };

FLValueKind flValueKind(const Parameter& parameter);

// The encoding of a normalised value.
int32_t flValueOfNormalized(Parameter& parameter, double normalized);

// The encoding of the current value, read under the parameter's lock.
int32_t flCurrentValue(Parameter& parameter);

int32_t floatBits(float value);
float bitsToFloat(int32_t bits);

} // namespace mivra
