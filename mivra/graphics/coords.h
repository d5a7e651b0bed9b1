#pragma once
// Float-to-int conversions of drawing coordinates that are defined for every finite input.
//
// A plain cast of NaN or of a value beyond the int range is undefined behaviour, and drawing code
// takes its coordinates from layout, scripts and user input. Callers refuse non-finite values
// first (such a shape draws nothing); these helpers then saturate at +-2^30, far outside any
// image, so sums and differences of two results still fit an int.

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace mivra {

inline constexpr float kCoordLimit = 1073741824.0f; // 2^30

// Truncation toward zero, saturated at +-2^30. NaN gives 0.
inline int32_t saturatingTrunc(float v) {
    if (!(v > -kCoordLimit)) return v != v ? 0 : -int32_t(kCoordLimit);
    if (!(v < kCoordLimit)) return int32_t(kCoordLimit);
    return int32_t(v);
}

inline int32_t saturatingFloor(float v) { return saturatingTrunc(std::floor(v)); }
inline int32_t saturatingCeil(float v) { return saturatingTrunc(std::ceil(v)); }

inline bool allFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Clamps to [0, 1]; NaN gives 0.
inline float clampUnit(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

} // namespace mivra
