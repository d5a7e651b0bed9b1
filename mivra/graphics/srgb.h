#pragma once
// Conversions between 8-bit sRGB codes and linear light in [0, 1], exact to the nearest code.
//
// Decoding is a table of the 256 linear values. Encoding finds the code whose interval holds the
// value: the linear range from 2^-13 to 1 is cut into buckets by the float's exponent and top 8
// mantissa bits (3328 buckets), fine enough that no bucket holds more than one step between
// codes, so each bucket stores its lowest code and the linear value where the next code begins.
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

// Four values at once: the codes in the four 32-bit lanes.
inline __m128i linearToSRGB8x4(const SRGBTables& t, __m128 v) {
    // Clamping maps NaN to the low end (maxps answers its second operand), and the top of the range
    // to the last float below 1, whose bucket says 255.
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(0x1p-13f)), _mm_set1_ps(0x1.fffffep-1f));
    __m128i bucket =
        _mm_srli_epi32(_mm_sub_epi32(_mm_castps_si128(v), _mm_set1_epi32(int32_t(SRGBTables::kLowestBits))), 15);
    uint32_t b0 = uint32_t(_mm_cvtsi128_si32(bucket)), b1 = uint32_t(_mm_extract_epi32(bucket, 1)),
             b2 = uint32_t(_mm_extract_epi32(bucket, 2)), b3 = uint32_t(_mm_extract_epi32(bucket, 3));
    __m128 next = _mm_setr_ps(t.bucketNext[b0], t.bucketNext[b1], t.bucketNext[b2], t.bucketNext[b3]);
    __m128i code = _mm_setr_epi32(t.bucketCode[b0], t.bucketCode[b1], t.bucketCode[b2], t.bucketCode[b3]);
    return _mm_sub_epi32(code, _mm_castps_si128(_mm_cmpge_ps(v, next))); // a true compare is -1
}

} // namespace mivra
