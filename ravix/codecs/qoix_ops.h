#pragma once
// Op codes and shared pieces of the three QOIX codecs, used by the decoders and the encoders.

#include <algorithm>
#include <cstdint>

namespace ravix::qoix {

// ---- qoix (8-bit RGB/RGBA), one op per byte ----
inline constexpr uint8_t kOpSmallDiff = 0x00;  // 0gggrrbb: dg = ggg - 4, dr/db relative to dg
inline constexpr uint8_t kOpIndex = 0x80;      // 10iiiiii: ring entry
inline constexpr uint8_t kOpMediumDiff = 0xC0; // 110ggggg rrrrbbbb
inline constexpr uint8_t kOpLargeDiff = 0xE0;  // 11100ggg gggg rrrr rr bbbbbb
inline constexpr uint8_t kOpAlphaDiff = 0xE8;  // 11101aaa: A += aaa - 4, then the pixel's op
inline constexpr uint8_t kOpShortRun = 0xF0;   // 11110nnn: nnn more repeats
inline constexpr uint8_t kOpLongRun = 0xF8;    // 111110nn, byte: nn × 256 + byte more repeats
inline constexpr uint8_t kOpGrey = 0xFC;       // R = G = B = byte
inline constexpr uint8_t kOpRgb = 0xFD;
inline constexpr uint8_t kOpRgba = 0xFE;
inline constexpr uint8_t kOpEndOfRow = 0xFF;   // rest of the row undecoded
inline constexpr int kRingSize = 64;
inline constexpr int kQoixPadding = 4; // ops are never read from the last 4 bytes
inline constexpr int kQoixMinSize = 29;

// Median edge predictor: min(a, b) when the corner is above both, max when below both, else the
// plane a + b - d. a = left, b = above, d = above-left.
inline int medianPredict(int a, int b, int d) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (d >= hi) return lo;
    if (d <= lo) return hi;
    return std::clamp(a + b - d, 0, 255);
}

// ---- qoiplane (8-bit grey, grey + alpha), 4-bit nibbles, high nibble first ----
inline constexpr int kPlaneSmallDiffMax = 7;   // 0..7: Y = P + t - 4
inline constexpr int kPlaneMediumDiff = 8;     // 8, 9 + nibble: Y = P + (t & 1) × 16 + n - 16
inline constexpr int kPlaneLiteral = 10;       // + 8 bits
inline constexpr int kPlaneAlpha = 11;         // + n: A += n - 8 (n ≠ 0), or n = 0: Y and A literal
inline constexpr int kPlaneShortRun = 12;      // 12..14: t - 12 more repeats
inline constexpr int kPlaneLongRun = 15;       // + 8 bits v: v + 3 more; 255 = to the end
inline constexpr int kPlaneRunToEnd = 255;
inline constexpr int kPlaneMinSize = 29;

// ---- qoi10b (10-bit), 2-bit crumbs, high bits first; op lengths in bits (grey, colour) ----
inline constexpr int kTenBitMinSize = 30;
inline constexpr int kTenBitMax = 1023;
inline constexpr uint8_t kTenOpEnd = 0xFF;
inline constexpr uint8_t kTenOpRgba = 0xFE;
inline constexpr uint8_t kTenOpRgb = 0xFD;
inline constexpr uint8_t kTenOpGrey = 0xFC;
inline constexpr uint8_t kTenOpAlphaLarge = 0xF8; // 111110xx + 6 bits: A += s8
inline constexpr uint8_t kTenOpLongRun = 0xF7;    // + 8 bits: 7 + v more
inline constexpr uint8_t kTenOpRun = 0xF0;        // 11110nnn, nnn < 7
inline constexpr uint8_t kTenOpAlphaSmall = 0xE8; // 11101xxx + 2 bits: A += s5
inline constexpr uint8_t kTenOpDiff9 = 0xE0;      // 11100 + s9 (+ s8, s8)
inline constexpr uint8_t kTenOpDiff7 = 0xC0;      // 110 + s7 (+ s6, s6)
inline constexpr uint8_t kTenOpDiff4 = 0x80;      // 10 + s4 (+ s3, s3)
inline constexpr uint8_t kTenOpDiff5 = 0x00;      // 0 + s5 (+ s4, s4)

// A 10-bit sample widened to 16 bits so that 1023 becomes 65535.
inline uint16_t widenTenBit(int v) { return uint16_t(v << 6 | v >> 4); }

} // namespace ravix::qoix
