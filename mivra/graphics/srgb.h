#pragma once
// Conversions between 8-bit sRGB codes and linear light in [0, 1], exact to the nearest code.
//
// Decoding is a table of the 256 linear values. Encoding finds the code whose interval holds the
// value: the linear range from 2^-13 to 1 is cut into buckets by the float's exponent and top 8
// mantissa bits (3328 buckets), fine enough that no bucket holds more than one step between
// codes, so each bucket stores its lowest code and the linear value where the next code begins.
// A value below 2^-13 is code 0 (code 1 begins near 1.5e-4); 1 and above is 255; NaN is 0.

#include <cstdint>

namespace mivra {

struct SRGBTables {
    static constexpr int kBuckets = 13 * 256;
    static constexpr uint32_t kLowestBits = (127 - 13) << 23; // 2^-13
    float toLinear[256];
    uint8_t bucketCode[kBuckets];
    float bucketNext[kBuckets]; // the value from which bucketCode + 1 applies (infinity if none)
};

// Built once, on first use, from the sRGB transfer function in double precision.
const SRGBTables& srgbTables();

inline uint8_t linearToSRGB8(const SRGBTables& t, float v) {
    if (!(v > 0x1p-13f)) return 0;
    if (v >= 1.0f) return 255;
    uint32_t bits;
    __builtin_memcpy(&bits, &v, 4);
    uint32_t bucket = (bits - SRGBTables::kLowestBits) >> 15;
    return uint8_t(t.bucketCode[bucket] + (v >= t.bucketNext[bucket]));
}

} // namespace mivra
