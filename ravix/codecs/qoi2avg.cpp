// The `qoix` codec: 8-bit RGB and RGBA, one op per byte (see qoix_ops.h for the op table).
// Prediction per channel: the previous pixel in the top row, the pixel above in the first column,
// the median edge predictor elsewhere; it is only computed for the difference ops. A ring of the
// last 64 colour-coded pixels serves index ops. The last 4 bytes are never read as ops (an op's
// own operand bytes may reach into them); when they are reached every remaining pixel repeats the
// previous one. An end-of-row op leaves the rest of its row 0.
//
// The pixel being built is kept as one 32-bit value (R in the low byte) so that the left
// neighbour never goes through memory, and the predictor works on the three channels at once.

#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

using namespace qoix;

namespace {

inline uint32_t load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The median edge predictor on the bytes of a, b (left, above) and d (above-left) at once, without
// branches: it equals the median of a, b and a + b - d, here a + b - d clamped to [min, max] of
// a and b in 16-bit lanes. b - d does not depend on the left pixel, which keeps the chain from one
// pixel to the next short.
inline uint32_t medianPredict4(uint32_t a, uint32_t b, uint32_t d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), zero);
    const __m128i vb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), zero);
    const __m128i gradient = _mm_sub_epi16(vb, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero));
    const __m128i plane = _mm_add_epi16(va, gradient);
    const __m128i lo = _mm_min_epi16(va, vb), hi = _mm_max_epi16(va, vb);
    const __m128i median = _mm_min_epi16(_mm_max_epi16(plane, lo), hi);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(median, zero)));
}

// Adds per-byte deltas to R, G, B (wrapping) and keeps alpha from `alphaFrom`.
inline uint32_t addColour(uint32_t pred, int dr, int dg, int db, uint32_t alphaFrom) {
    const uint32_t delta = uint32_t(uint8_t(dr)) | uint32_t(uint8_t(dg)) << 8 | uint32_t(uint8_t(db)) << 16;
    const uint32_t sum = uint32_t(_mm_cvtsi128_si32(_mm_add_epi8(_mm_cvtsi32_si128(int(pred)), _mm_cvtsi32_si128(int(delta)))));
    return (sum & 0x00FFFFFFu) | (alphaFrom & 0xFF000000u);
}

// Decodes into rows of `Out` channels (3 or 4). Four-byte loads of 3-byte pixels stay inside the
// buffer: the byte after one is the next pixel's, or for the last of the row above, this row's first.
template <int Out>
void decodeRows(const uint8_t* bytes, int size, uint32_t width, uint32_t height, uint8_t* pixels) {
    const size_t rowBytes = size_t(width) * Out;
    uint32_t ring[kRingSize] = {};
    uint32_t ringCounter = 0;
    uint32_t px = 0xFF000000u; // R, G, B = 0, A = 255
    uint32_t run = 0;
    const int end = size - kQoixPadding;
    int pos = kHeaderSize;

    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* dst = row + x * Out;
            if (run > 0 || pos >= end) {
                run -= run > 0;
                std::memcpy(dst, &px, Out);
                continue;
            }
            uint8_t op = bytes[pos++];
            // An index op is settled first (it needs no prediction), then the rare ops from the
            // alpha difference up; every other op is a difference op, decoded below.
            if (op >= kOpIndex && op < kOpMediumDiff) {
                px = ring[op & 0x3F];
                std::memcpy(dst, &px, Out);
                continue;
            }
            if (op >= kOpAlphaDiff) [[unlikely]] {
                while ((op & 0xF8) == kOpAlphaDiff) { // alpha first, then the pixel's own op
                    px = (px & 0x00FFFFFFu) | uint32_t(uint8_t((px >> 24) + (op & 7) - 4)) << 24;
                    if (pos >= end) break;
                    op = bytes[pos++];
                }
                if ((op & 0xF8) == kOpAlphaDiff) { // padding reached: the colour stays
                    std::memcpy(dst, &px, Out);
                    continue;
                }
                if (op >= kOpIndex && op < kOpMediumDiff) {
                    px = ring[op & 0x3F];
                    std::memcpy(dst, &px, Out);
                    continue;
                }
                if (op >= kOpShortRun) {
                    if (op == kOpEndOfRow) { // the rest of the row stays 0
                    std::memset(dst, 0, rowBytes - x * Out);
                    break;
                }
                    if (op < kOpLongRun) {
                        run = op & 7;
                    } else if (op < kOpGrey) {
                        run = uint32_t(op & 3) << 8 | bytes[pos++];
                    } else {
                        if (op == kOpGrey) {
                            px = (px & 0xFF000000u) | bytes[pos] * 0x010101u;
                            pos += 1;
                        } else {
                            px = (px & 0xFF000000u) | (load4(bytes + pos) & 0x00FFFFFFu);
                            pos += 3;
                            if (op == kOpRgba) px = (px & 0x00FFFFFFu) | uint32_t(bytes[pos++]) << 24;
                        }
                        ring[ringCounter++ % kRingSize] = px;
                    }
                    std::memcpy(dst, &px, Out);
                    continue;
                }
            }
            // A difference op: dg, and red and blue relative to it.
            int dg, dr, db;
            if (op < kOpIndex) {
                dg = (op >> 4 & 7) - 4;
                const int bias = dg < 0 ? 1 : 2;
                dr = (op >> 2 & 3) - bias;
                db = (op & 3) - bias;
            } else if (op < kOpLargeDiff) {
                const uint8_t b1 = bytes[pos++];
                dg = (op & 0x1F) - 16;
                dr = (b1 >> 4) - 8;
                db = (b1 & 15) - 8;
            } else {
                const uint8_t b1 = bytes[pos], b2 = bytes[pos + 1];
                pos += 2;
                dg = ((op & 7) << 4 | b1 >> 4) - 64;
                dr = ((b1 & 15) << 2 | b2 >> 6) - 32;
                db = (b2 & 63) - 32;
            }
            uint32_t pred;
            if (above == nullptr)
                pred = px;
            else if (x == 0)
                pred = load4(above);
            else
                pred = medianPredict4(px, load4(above + x * Out), load4(above + x * Out - Out));
            px = addColour(pred, dg + dr, dg, dg + db, px);
            ring[ringCounter++ % kRingSize] = px;
            std::memcpy(dst, &px, Out);
        }
    }
}

} // namespace

uint8_t* qoix_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels) {
    if (channels != 0 && channels != 3 && channels != 4) return nullptr;
    if (!readHeader(bytes, size, desc, 8, 3, 4, kColourspacePremultiplied, kQoixMinSize, 1)) return nullptr;
    const int out = channels == 0 ? desc->channels : channels;
    const uint32_t width = desc->width, height = desc->height;
    desc->pitch = width * uint32_t(out);
    // Every pixel is written (an end-of-row op zeroes the rest of its row), so no zeroing up front.
    uint8_t* pixels = static_cast<uint8_t*>(mivra::tryMalloc(size_t(height) * width * out));
    if (pixels == nullptr) return nullptr;
    if (out == 4)
        decodeRows<4>(bytes, size, width, height, pixels);
    else
        decodeRows<3>(bytes, size, width, height, pixels);
    return pixels;
}

} // namespace ravix
