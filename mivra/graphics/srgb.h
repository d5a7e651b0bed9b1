#pragma once
// Conversions between 8-bit sRGB codes and linear light in [0, 1], exact to the nearest code.
//
// Decoding is a table of the 256 linear values. Encoding finds the code whose interval holds the
// value: the linear range from 2^-13 to 1 is cut into buckets by the float's exponent and top 8
// mantissa bits (3328 buckets), fine enough that no bucket holds more than one step between
// codes. A bucket's floats share all but their low 15 bits, so one 32-bit entry tells its code:
// the code past the bucket's step in the high half, and in the low half the low 15 bits of the
// float where that step is (0x8000 when the bucket has none); a value below it is one code less.
// A value below 2^-13 is code 0 (code 1 begins near 1.5e-4); 1 and above is 255; NaN is 0.

#include <smmintrin.h>

#include <cmath>
#include <cstdint>

namespace mivra {

// The sRGB transfer function: an encoded value in [0, 1] to linear light.
inline double srgbToLinear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

struct SRGBTables {
    static constexpr int kBuckets = 13 * 256;
    static constexpr uint32_t kLowestBits = (127 - 13) << 23; // 2^-13
    float toLinear[256];
    float toUnit[256]; // code / 255, for channels that are not sRGB
    uint32_t bucket[kBuckets]; // (code past the step) << 16 | low bits of the step
};

// Built once, on first use, from the sRGB transfer function in double precision.
const SRGBTables& srgbTables();

inline uint8_t linearToSRGB8(const SRGBTables& t, float v) {
    if (!(v > 0x1p-13f)) return 0;
    if (v >= 1.0f) return 255;
    uint32_t bits;
    __builtin_memcpy(&bits, &v, 4);
    const uint32_t entry = t.bucket[(bits - SRGBTables::kLowestBits) >> 15];
    return uint8_t((entry >> 16) - ((bits & 0x7FFF) < (entry & 0xFFFF)));
}

// Four values at once: the codes in the four 32-bit lanes.
inline __m128i linearToSRGB8x4(const SRGBTables& t, __m128 v) {
    // Clamping maps NaN to the low end (maxps answers its second operand), and the top of the range
    // to the last float below 1, whose bucket says 255.
    const __m128i bits =
        _mm_castps_si128(_mm_min_ps(_mm_max_ps(v, _mm_set1_ps(0x1p-13f)), _mm_set1_ps(0x1.fffffep-1f)));
    const __m128i bucket = _mm_srli_epi32(_mm_sub_epi32(bits, _mm_set1_epi32(int32_t(SRGBTables::kLowestBits))), 15);
    const __m128i entry = _mm_setr_epi32(int32_t(t.bucket[uint32_t(_mm_cvtsi128_si32(bucket))]),
                                         int32_t(t.bucket[uint32_t(_mm_extract_epi32(bucket, 1))]),
                                         int32_t(t.bucket[uint32_t(_mm_extract_epi32(bucket, 2))]),
                                         int32_t(t.bucket[uint32_t(_mm_extract_epi32(bucket, 3))]));
    const __m128i below =
        _mm_cmpgt_epi32(_mm_and_si128(entry, _mm_set1_epi32(0xFFFF)), _mm_and_si128(bits, _mm_set1_epi32(0x7FFF)));
    return _mm_add_epi32(_mm_srli_epi32(entry, 16), below); // a true compare is -1
}

} // namespace mivra
