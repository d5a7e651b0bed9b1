/*
 * Converts rows between stored samples and interleaved float rows, and filters those rows.
 * decodeRow turns a source row into floats: sRGB goes through the lookup tables and straight alpha
 * is premultiplied. filterRowHorizontally applies an axis's per-pixel weights to reach the output
 * width. filterRowsVertically sums a window of such rows with one weight per row, and encodeRow
 * reverses the decoding with rounding and clamping. RowFormat selects the path in both decodeRow
 * and encodeRow, so a row must be encoded with the format it was decoded with to come back on its
 * own scale.
 */
#include "mivra/graphics/resamplerows.h"

#include <smmintrin.h>

#include <cstring>

namespace mivra {

namespace {

// Added to alpha before it multiplies the colour: a transparent pixel keeps a trace of its
// colour, so a wholly transparent area comes back with its colour instead of black.
constexpr float kAlphaEpsilon = 0x1p-80f;

// Copies the four bytes through memcpy so a pixel at any address can be read, then zero-extends
// each byte to a 32-bit lane and converts it to float: bytes 255, 128, 0, 64 become 255.0, 128.0,
// 0.0, 64.0.
__m128 loadRGBA8(const uint8_t* p) {
    int32_t packed;
    std::memcpy(&packed, p, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
}

// Loads 8 bytes, the four 16-bit channels of one pixel, into the low half of the register before
// widening and converting.
__m128 loadRGBA16(const uint16_t* p) {
    return _mm_cvtepi32_ps(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// (r, g, b, a) -> (r × a', g × a', b × a', a') with a' = a + epsilon.
__m128 premultiply(__m128 v) {
    // Shuffle 0xFF copies lane 3, the alpha, into every lane; the epsilon keeps the multiplier
    // above zero, so alpha 0 still leaves colour 100 as 100 × 2^-80 rather than 0.
    __m128 alpha = _mm_add_ps(_mm_shuffle_ps(v, v, 0xFF), _mm_set1_ps(kAlphaEpsilon));
    // Blend mask 0x8 takes lane 3 from `alpha`, so the stored alpha is a' itself and not a'
    // squared.
    return _mm_blend_ps(_mm_mul_ps(v, alpha), alpha, 0x8);
}

// The inverse: colour divided by alpha, or 0 where alpha is exactly 0.
__m128 unpremultiply(__m128 v) {
    __m128 alpha = _mm_shuffle_ps(v, v, 0xFF);
    // The not-equal mask is all ones where alpha is nonzero; ANDing with it turns the infinite
    // reciprocal of a zero alpha into 0.
    __m128 reciprocal = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1), alpha), _mm_cmpneq_ps(alpha, _mm_setzero_ps()));
    // Lane 3 keeps the original alpha; multiplying it by its own reciprocal would have given 1.
    return _mm_blend_ps(_mm_mul_ps(v, reciprocal), v, 0x8);
}

// Round-half-up of values clamped to [0, maximum]; NaN becomes 0.
__m128i roundClamped(__m128 v, __m128 maximum) {
    // Max with zero comes first because the SSE max returns its second operand when either is NaN,
    // which maps NaN to 0.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), maximum);
    // The value is never negative by now, so truncation after adding 0.5 rounds half up: 2.5 gives
    // 3 and 2.49 gives 2.
    return _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
}

// The low byte of each 32-bit lane, stored as four bytes.
void storeBytes(uint8_t* out, __m128i lanes) {
    // The 32-to-16 pack and then the 16-to-8 pack both saturate, so a lane above 255 becomes 255;
    // the low four bytes hold lanes 0 to 3 in order.
    int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(lanes, lanes), lanes));
    std::memcpy(out, &packed, 4);
}

// Scalar twin for tail loops: a comparison with NaN is false, so NaN falls to 0 as in the SIMD
// version, and the same steps give the same codes.
int roundClamped(float v, float maximum) {
    v = v > 0 ? v : 0; // NaN too
    v = v < maximum ? v : maximum;
    return int(v + 0.5f);
}

// Four sRGB pixels whose alpha is linear, channel by channel: one division serves four alphas and
// the codes are gathered four at a time. The same arithmetic as a pixel at a time, so the same
// bytes.
void encodeSRGBLinearAlpha4(const SRGBTables& tables, const float* in, bool alphaWeighted, uint8_t* out) {
    __m128 r = _mm_loadu_ps(in), g = _mm_loadu_ps(in + 4), b = _mm_loadu_ps(in + 8), a = _mm_loadu_ps(in + 12);
    // After the transpose r holds the four reds, g the four greens, and so on, so each colour
    // channel is converted for four pixels in one call.
    _MM_TRANSPOSE4_PS(r, g, b, a);
    if (alphaWeighted) { // as unpremultiply
        const __m128 reciprocal = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1), a), _mm_cmpneq_ps(a, _mm_setzero_ps()));
        r = _mm_mul_ps(r, reciprocal);
        g = _mm_mul_ps(g, reciprocal);
        b = _mm_mul_ps(b, reciprocal);
    }
    const __m128 maximum = _mm_set1_ps(255);
    // Alpha here is linear in [0, 1]: 0.5 scales to 127.5 and rounds to 128.
    const __m128i alpha = roundClamped(_mm_mul_ps(a, maximum), maximum);
    const __m128i rg = _mm_or_si128(linearToSRGB8x4(tables, r), _mm_slli_epi32(linearToSRGB8x4(tables, g), 8));
    const __m128i ba = _mm_or_si128(_mm_slli_epi32(linearToSRGB8x4(tables, b), 16), _mm_slli_epi32(alpha, 24));
    // Each lane packs r | g << 8 | b << 16 | a << 24; on little-endian x86 the stored bytes come
    // out r, g, b, a.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(rg, ba));
}

// Sixteen bytes per step, with each quarter moved down by a 4-byte shift before widening; values
// keep their 0 to 255 scale.
void decodeLinear8(const uint8_t* in, int count, float* out) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(bytes)));
        _mm_storeu_ps(out + i + 4, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4))));
        _mm_storeu_ps(out + i + 8, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
        _mm_storeu_ps(out + i + 12, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12))));
    }
    for (; i < count; ++i) out[i] = float(in[i]);
}

// Eight 16-bit samples per step, the upper four shifted down by 8 bytes; values stay 0 to 65535.
void decodeLinear16(const uint16_t* in, int count, float* out) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_cvtepu16_epi32(words)));
        _mm_storeu_ps(out + i + 4, _mm_cvtepi32_ps(_mm_cvtepu16_epi32(_mm_srli_si128(words, 8))));
    }
    for (; i < count; ++i) out[i] = float(in[i]);
}

// Sixteen values per step; they are already clamped, so the saturating packs only narrow them.
void encodeLinear8(const float* in, int count, uint8_t* out) {
    const __m128 maximum = _mm_set1_ps(255);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_packus_epi32(roundClamped(_mm_loadu_ps(in + i), maximum),
                                     roundClamped(_mm_loadu_ps(in + i + 4), maximum));
        __m128i b = _mm_packus_epi32(roundClamped(_mm_loadu_ps(in + i + 8), maximum),
                                     roundClamped(_mm_loadu_ps(in + i + 12), maximum));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    for (; i < count; ++i) out[i] = uint8_t(roundClamped(in[i], 255));
}

void encodeLinear16(const float* in, int count, uint16_t* out) {
    const __m128 maximum = _mm_set1_ps(65535);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i words = _mm_packus_epi32(roundClamped(_mm_loadu_ps(in + i), maximum),
                                         roundClamped(_mm_loadu_ps(in + i + 4), maximum));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), words);
    }
    for (; i < count; ++i) out[i] = uint16_t(roundClamped(in[i], 65535));
}

} // namespace

void decodeRow(const RowFormat& format, const void* source, int width, float* out) {
    const int count = width * format.channels;
    // count is samples, not pixels: 10 RGBA pixels give 40.
    if (format.type == ResizeSampleType::uint8SRGB) {
        const uint8_t* in = static_cast<const uint8_t*>(source);
        const float* toLinear = format.srgb->toLinear;
        // Without linear alpha every channel goes through the sRGB table, including channel 3 of a
        // four-channel row.
        if (!format.linearAlpha) {
            for (int i = 0; i < count; ++i) out[i] = toLinear[in[i]];
            return;
        }
        const float* toUnit = format.srgb->toUnit; // alpha stays linear
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + 4 * x;
            // The colour channels go through the sRGB table and the alpha through the plain table,
            // giving [0, 1] for both.
            __m128 v = _mm_setr_ps(toLinear[p[0]], toLinear[p[1]], toLinear[p[2]], toUnit[p[3]]);
            _mm_storeu_ps(out + 4 * x, format.alphaWeighted ? premultiply(v) : v);
        }
        return;
    }
    // Here samples keep their own scale, so alpha 128 multiplies colour 200 by about 128 to give
    // 25600; unpremultiply on the way back divides by the filtered alpha.
    if (format.alphaWeighted) {
        if (format.type == ResizeSampleType::uint8) {
            const uint8_t* in = static_cast<const uint8_t*>(source);
            for (int x = 0; x < width; ++x) _mm_storeu_ps(out + 4 * x, premultiply(loadRGBA8(in + 4 * x)));
        } else {
            const uint16_t* in = static_cast<const uint16_t*>(source);
            for (int x = 0; x < width; ++x) _mm_storeu_ps(out + 4 * x, premultiply(loadRGBA16(in + 4 * x)));
        }
        return;
    }
    if (format.type == ResizeSampleType::uint8)
        decodeLinear8(static_cast<const uint8_t*>(source), count, out);
    else
        decodeLinear16(static_cast<const uint16_t*>(source), count, out);
}

void filterRowHorizontally(const float* in, int channels, const AxisWeights& axis, int outputWidth, float* out) {
    // Weights for output x start at x × stride; only the first `taps` are read by the four-channel
    // path.
    const int32_t taps = axis.taps, stride = axis.stride;
    if (channels == 4) {
        // Two output pixels at a time: their sums are independent chains the processor overlaps.
        int x = 0;
        for (; x + 2 <= outputWidth; x += 2) {
            const float* w0 = axis.weights + size_t(x) * stride;
            const float* w1 = w0 + stride;
            // start is a pixel index, and each pixel is 4 floats.
            const float* p0 = in + 4 * axis.start[x];
            const float* p1 = in + 4 * axis.start[x + 1];
            __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
            for (int32_t t = 0; t < taps; ++t) {
                // Each weight is broadcast to all four lanes and scales a whole pixel.
                s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(p0 + 4 * t), _mm_set1_ps(w0[t])));
                s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(p1 + 4 * t), _mm_set1_ps(w1[t])));
            }
            _mm_storeu_ps(out + 4 * x, s0);
            _mm_storeu_ps(out + 4 * x + 4, s1);
        }
        for (; x < outputWidth; ++x) {
            const float* w = axis.weights + size_t(x) * stride;
            const float* p = in + 4 * axis.start[x];
            __m128 s = _mm_setzero_ps();
            for (int32_t t = 0; t < taps; ++t) s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(p + 4 * t), _mm_set1_ps(w[t])));
            _mm_storeu_ps(out + 4 * x, s);
        }
        return;
    }
    // One channel: four taps per step (the weights are zero-padded to the stride and the row has
    // four zero pixels past its end), then the four lanes summed.
    for (int x = 0; x < outputWidth; ++x) {
        const float* w = axis.weights + size_t(x) * stride;
        // The loop reads in steps of four past `taps`, up to stride, where the extra weights are
        // zero; the pixels it reaches past start + taps lie within the row's four zero pixels.
        const float* p = in + axis.start[x];
        __m128 s = _mm_setzero_ps();
        for (int32_t t = 0; t < taps; t += 4) s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(p + t), _mm_loadu_ps(w + t)));
        // Adds lanes 2 and 3 onto lanes 0 and 1; the next step adds lane 1 into lane 0, leaving
        // the total in lane 0.
        s = _mm_add_ps(s, _mm_movehl_ps(s, s));
        s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 0x55));
        out[x] = _mm_cvtss_f32(s);
    }
}

// rows holds one pointer per tap, so a caller's ring of rows can be passed in window order without
// copying.
void filterRowsVertically(const float* const* rows, const float* weights, int taps, int count, float* out) {
    int k = 0;
    // Sixteen floats a step: four independent sums share each weight's broadcast and row pointer.
    for (; k + 16 <= count; k += 16) {
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t) {
            const __m128 w = _mm_set1_ps(weights[t]);
            const float* row = rows[t] + k;
            s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(row), w));
            s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(row + 4), w));
            s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(row + 8), w));
            s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(row + 12), w));
        }
        _mm_storeu_ps(out + k, s0);
        _mm_storeu_ps(out + k + 4, s1);
        _mm_storeu_ps(out + k + 8, s2);
        _mm_storeu_ps(out + k + 12, s3);
    }
    // The tail works in steps of 8 and may pass count: for count 21, the main loop covers 0 to 15
    // and this loop covers 16 to 23.
    for (; k < count; k += 8) {
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t) {
            __m128 w = _mm_set1_ps(weights[t]);
            s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(rows[t] + k), w));
            s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(rows[t] + k + 4), w));
        }
        _mm_storeu_ps(out + k, s0);
        _mm_storeu_ps(out + k + 4, s1);
    }
}

void encodeRow(const RowFormat& format, const float* in, int width, void* destination) {
    const int count = width * format.channels;
    if (format.type == ResizeSampleType::uint8SRGB) {
        uint8_t* out = static_cast<uint8_t*>(destination);
        const SRGBTables& tables = *format.srgb;
        if (!format.linearAlpha) {
            int i = 0;
            // With no separate alpha every sample is an sRGB code, so four samples are converted
            // per step regardless of pixel boundaries.
            for (; i + 4 <= count; i += 4) storeBytes(out + i, linearToSRGB8x4(tables, _mm_loadu_ps(in + i)));
            for (; i < count; ++i) out[i] = linearToSRGB8(tables, in[i]);
            return;
        }
        const __m128 maximum = _mm_set1_ps(255);
        int x = 0;
        // Groups of four pixels use the transposed helper; the per-pixel loop below handles the
        // rest with the same arithmetic.
        for (; x + 4 <= width; x += 4) encodeSRGBLinearAlpha4(tables, in + 4 * x, format.alphaWeighted, out + 4 * x);
        for (; x < width; ++x) {
            __m128 pixel = _mm_loadu_ps(in + 4 * x);
            if (format.alphaWeighted) pixel = unpremultiply(pixel);
            __m128i colour = linearToSRGB8x4(tables, pixel);
            // All four lanes are scaled, but only lane 3, the alpha, is kept by the blend.
            __m128i alpha = roundClamped(_mm_mul_ps(pixel, maximum), maximum); // alpha stays linear
            // Mask 0xC0 selects 16-bit words 6 and 7, which make up 32-bit lane 3, from the alpha
            // vector.
            storeBytes(out + 4 * x, _mm_blend_epi16(colour, alpha, 0xC0));
        }
        return;
    }
    if (format.alphaWeighted) {
        if (format.type == ResizeSampleType::uint8) {
            uint8_t* out = static_cast<uint8_t*>(destination);
            const __m128 maximum = _mm_set1_ps(255);
            for (int x = 0; x < width; ++x) {
                // The colour is divided back by alpha on the 0 to 255 scale, then each lane is
                // rounded and clamped before being stored as a byte.
                storeBytes(out + 4 * x, roundClamped(unpremultiply(_mm_loadu_ps(in + 4 * x)), maximum));
            }
        } else {
            uint16_t* out = static_cast<uint16_t*>(destination);
            const __m128 maximum = _mm_set1_ps(65535);
            for (int x = 0; x < width; ++x) {
                __m128i v = roundClamped(unpremultiply(_mm_loadu_ps(in + 4 * x)), maximum);
                // The saturating pack narrows the lanes to 16 bits; the 8-byte store writes the
                // pixel's four channels.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi32(v, v));
            }
        }
        return;
    }
    if (format.type == ResizeSampleType::uint8)
        encodeLinear8(in, count, static_cast<uint8_t*>(destination));
    else
        encodeLinear16(in, count, static_cast<uint16_t*>(destination));
}

} // namespace mivra
