// Mirrors the decoder's rounds and passes (ravix/codecs/sqz.cpp) with all the data present.

#include "tools/assets/sqz_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mivra/graphics/srgb.h"
#include "ravix/codecs/sqz_colour.h"
#include "ravix/codecs/sqz_layout.h"
#include "ravix/codecs/sqz_scan.h"
#include "ravix/codecs/sqz_wavelet.h"

namespace ravix::assets {

using namespace ravix::sqz;

namespace {

// Packs bits most significant first. used counts the bits filled in the last byte, and starting it
// at 8 makes the first bit append a fresh zero byte.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 8;
    void bit(int b) {
        if (used == 8) bytes.push_back(0), used = 0;
        if (b) bytes.back() |= uint8_t(0x80 >> used);
        ++used;
    }
    void bits(uint32_t v, int count) {
        while (count-- > 0) bit(int(v >> count) & 1);
    }
    // Interleaved Elias gamma: each bit of n below its leading 1 as (0, bit), then a closing 1.
    void gamma(uint32_t n) {
        // n must be at least 1, since for 0 the search for the leading 1 would run below bit 0;
        // every call passes a count plus one. For example, n = 5 (binary 101) has top 2, so bits 1
        // and 0 go out as 0 0 and 0 1, then the closing 1.
        int top = 31;
        while (!(n >> top)) --top;
        for (int i = top - 1; i >= 0; --i) bit(0), bit(int(n >> i) & 1);
        bit(1);
    }
};

// ---- colour modes, forward ----

int squaredError(int mode, int p0, int p1, int p2, const uint8_t* rgb) {
    // Decodes the candidate triple the way the decoder does and sums the squared RGB differences;
    // 0 means the triple reproduces the pixel exactly.
    uint8_t got[3];
    colourToRgb(mode, p0, p1, p2, got);
    int e = 0;
    for (int c = 0; c < 3; ++c) e += (got[c] - rgb[c]) * (got[c] - rgb[c]);
    return e;
}

// Starting from an estimate, the neighbouring integers that decode closest to the pixel.
void refine(int mode, const uint8_t* rgb, int p[3]) {
    // Runs at most four steps of local search. Each step tries every triple one unit away in any
    // plane and moves to the strictly best one. It stops early on an exact hit or when no
    // neighbour is better.
    for (int iteration = 0; iteration < 4; ++iteration) {
        int best[3] = {p[0], p[1], p[2]};
        int bestError = squaredError(mode, p[0], p[1], p[2], rgb);
        if (bestError == 0) return;
        for (int d0 = -1; d0 <= 1; ++d0)
            for (int d1 = -1; d1 <= 1; ++d1)
                for (int d2 = -1; d2 <= 1; ++d2) {
                    const int e = squaredError(mode, p[0] + d0, p[1] + d1, p[2] + d2, rgb);
                    if (e < bestError) bestError = e, best[0] = p[0] + d0, best[1] = p[1] + d1, best[2] = p[2] + d2;
                }
        if (best[0] == p[0] && best[1] == p[1] && best[2] == p[2]) return;
        std::copy(best, best + 3, p);
    }
}

// Converts sRGB to Oklab in double precision: it linearises each channel, mixes the channels,
// takes cube roots and mixes again into L, a and b. The result is only a starting point for
// refine.
void oklabEstimate(const uint8_t* rgb, int p[3]) {
    const double r = mivra::srgbToLinear(rgb[0] / 255.0), g = mivra::srgbToLinear(rgb[1] / 255.0),
                 b = mivra::srgbToLinear(rgb[2] / 255.0);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double L = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double A = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double B = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    // The decoder's fixed point: L and a, b in 1/4096, L offset by -2048.
    p[0] = int(std::lround(L * 4096.0)) - 2048;
    p[1] = int(std::lround(A * 4096.0));
    p[2] = int(std::lround(B * 4096.0));
}

// Inverts the decoder's matrix by Cramer's rule. det is M's determinant, and x[col] is the
// determinant of M with column col replaced by the target, divided by det. x[0] is h, so P0 comes
// out as h - 221.
void fixedMatrixEstimate(const uint8_t* rgb, int p[3]) {
    // The decoder computes rgb = M (h, P1, P2) / 65536 with h = P0 + 221; aim at the middle of
    // each output step and solve.
    static const double M[3][3] = {{33779, -52830, 19051}, {41184, 8188, -50317}, {38182, 37906, 37420}};
    double t[3];
    // Adding 0.5 aims at the middle of each integer output step, so that rounding the solution
    // lands near the wanted pixel before refine.
    for (int c = 0; c < 3; ++c) t[c] = (rgb[c] + 0.5) * 65536.0;
    const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    double x[3];
    for (int col = 0; col < 3; ++col) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = j == col ? t[i] : M[i][j];
        x[col] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                  m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det;
    }
    p[0] = int(std::lround(x[0])) - 221;
    p[1] = int(std::lround(x[1]));
    p[2] = int(std::lround(x[2]));
}

// Writes one int16 per pixel into each plane; grey input is one byte per pixel, and the other
// modes read three bytes per pixel. The function returns true in every case.
bool toPlanes(const uint8_t* pixels, size_t count, int mode, int16_t* planes[3]) {
    for (size_t i = 0; i < count; ++i) {
        if (mode == ModeGrey) {
            // Grey is centred on zero, so 0..255 becomes -128..127.
            planes[0][i] = int16_t(pixels[i] - 128);
            continue;
        }
        const uint8_t* rgb = pixels + 3 * i;
        int p[3];
        if (mode == ModeYCoCgR) {
            // YCoCg-R lifting, exact in integers. Example (200, 100, 50): co = 150, t = 50 + 75 =
            // 125, cg = 100 - 125 = -25, and Y = 125 + (-13) - 128 = -16, the right shift rounding
            // -25/2 down.
            const int co = rgb[0] - rgb[2], t = rgb[2] + (co >> 1), cg = rgb[1] - t;
            p[0] = t + (cg >> 1) - 128, p[1] = co, p[2] = cg;
        } else {
            if (mode == ModeOklab)
                oklabEstimate(rgb, p);
            else
                fixedMatrixEstimate(rgb, p);
            // Only the Oklab and fixed-matrix modes are refined, starting from the floating-point
            // estimate.
            refine(mode, rgb, p);
        }
        for (int c = 0; c < 3; ++c) planes[c][i] = int16_t(p[c]);
    }
    return true;
}

// ---- bit-planes ----

struct Band {
    // insignificant holds the band's elements, in scan order, whose magnitude has not yet reached
    // a threshold. significant holds the others in the order they crossed. settled counts those
    // that were significant before the current pass, and only they get a refinement bit. bitPlane
    // is the number of planes still to send.
    BandInfo info;
    std::vector<uint32_t> insignificant, significant;
    size_t settled = 0;
    int bitPlane = 0;
};

// The number of bits up to the highest set bit: 0 for 0, 3 for 5.
int bitLength(uint32_t v) {
    int n = 0;
    while (v >> n) ++n;
    return n;
}

} // namespace

// Takes floor(log2) of the smaller side, subtracts 2 and clamps the result to 0..kMaxLevels.
// Example 100 × 60: 60 halves five times before reaching 1, so 3 levels; any side under 8 gives 0.
int sqzMaxLevels(int width, int height) {
    int log2Min = 0;
    for (int m = std::min(width, height); m > 1; m >>= 1) ++log2Min;
    return std::clamp(log2Min - 2, 0, kMaxLevels);
}

std::vector<uint8_t> encodeSqz(const uint8_t* pixels, int width, int height, int channels, const SqzOptions& o) {
    Params p;
    p.width = uint32_t(std::max(width, 0));
    p.height = uint32_t(std::max(height, 0));
    p.colourMode = o.colourMode;
    p.levels = o.levels == 0 ? sqzMaxLevels(width, height) : o.levels;
    p.scanOrder = o.scanOrder;
    p.chromaDelay = o.chromaDelay;
    const int planeCount = planesFor(p.colourMode);
    // Refuses whatever paramsSupported rejects, and any channel count other than 1 for a
    // single-plane mode or 3 for the others.
    if (!paramsSupported(p) || channels != (planeCount == 1 ? 1 : 3)) return {};

    const size_t count = size_t(p.width) * p.height;
    std::vector<int16_t> storage(count * planeCount);
    // With one plane, the second and third pointers alias the first; in grey mode toPlanes writes
    // only plane 0.
    int16_t* planes[3] = {storage.data(), storage.data() + (planeCount == 3 ? count : 0),
                          storage.data() + (planeCount == 3 ? 2 * count : 0)};
    toPlanes(pixels, count, p.colourMode, planes);
    std::vector<int16_t> scratch(p.width);
    // After the wavelet, each coefficient is split into a 16-bit magnitude and a sign flag, stored
    // plane after plane.
    std::vector<uint16_t> magnitude(count * planeCount);
    std::vector<uint8_t> negative(count * planeCount);
    for (int i = 0; i < planeCount; ++i) {
        forwardWavelet(planes[i], p.width, p.height, p.levels, scratch.data());
        for (size_t k = 0; k < count; ++k) {
            const int v = planes[i][k];
            if (v == -32768) return {}; // its magnitude needs 16 bits
            magnitude[i * count + k] = uint16_t(std::abs(v));
            negative[i * count + k] = v < 0;
        }
    }

    BitWriter out;
    // The header holds the magic, width - 1 and height - 1 in 16 bits each, the colour mode,
    // levels - 1, the scan order and the chroma-delay flag: 48 bits, exactly 6 bytes.
    out.bits(kMagic, 8);
    out.bits(p.width - 1, 16);
    out.bits(p.height - 1, 16);
    out.bits(uint32_t(p.colourMode), 2);
    out.bits(uint32_t(p.levels - 1), 3);
    out.bits(uint32_t(p.scanOrder), 2);
    out.bits(p.chromaDelay ? 1 : 0, 1);

    BandInfo layout[kMaxBands];
    // layoutBands gives each band its plane, region and start round; the order of bands here is
    // the order in which their bits interleave within a round.
    const int bandCount = layoutBands(p, layout);
    std::vector<Band> bands(bandCount);
    for (int i = 0; i < bandCount; ++i) bands[i].info = layout[i];
    auto valueAt = [&](const Band& b, uint32_t element) { return magnitude[b.info.plane * count + element]; };
    auto signAt = [&](const Band& b, uint32_t element) { return int(negative[b.info.plane * count + element]); };

    // Each round sends one bit-plane of every started band, and a band writes its plane count
    // first in its start round. The loop ends after the first round in which no band has planes
    // left and none is still waiting to start.
    for (int round = 0;; ++round) {
        bool finished = true;
        for (Band& b : bands) {
            if (b.info.startRound > round) {
                finished = false;
                continue;
            }
            if (b.info.startRound == round) {
                b.insignificant.resize(size_t(b.info.width) * b.info.height);
                scanBand(p.scanOrder, b.info.width, b.info.height, b.info.origin, b.info.stride, b.insignificant.data());
                uint32_t largest = 0;
                // The band's plane count is the bit length of its largest magnitude; a band of all
                // zeros gets 0 and sends nothing after it.
                for (uint32_t e : b.insignificant) largest = std::max<uint32_t>(largest, valueAt(b, e));
                b.bitPlane = bitLength(largest);
                out.bits(uint32_t(b.bitPlane), kMaxBitPlaneBits);
            } else if (b.bitPlane == 0) {
                continue;
            }
            const int bp = b.bitPlane;
            if (bp <= 0) continue;
            // Significance pass at this plane: an element becomes significant once its magnitude
            // reaches threshold. Each one found writes its sign, then its distance from the cursor
            // plus one as gamma. Example: with five entries of which entries 1 and 3 cross, the
            // pass writes gamma(2) twice, then the closing gamma(2) for the one entry left.
            const uint32_t threshold = 1u << (bp - 1);
            if (!b.insignificant.empty()) {
                std::vector<uint32_t> kept;
                kept.reserve(b.insignificant.size());
                size_t cursor = 0;
                for (size_t i = 0; i < b.insignificant.size(); ++i) {
                    const uint32_t e = b.insignificant[i];
                    if (valueAt(b, e) < threshold) {
                        kept.push_back(e);
                        continue;
                    }
                    out.bit(signAt(b, e));
                    out.gamma(uint32_t(i - cursor + 1));
                    b.significant.push_back(e);
                    cursor = i + 1;
                }
                // A count past the end closes the pass; its sign is free, so it takes the sign of
                // the entry under the cursor, the one a stream cut right after it would select.
                const size_t remaining = b.insignificant.size() - cursor;
                out.bit(remaining > 0 ? signAt(b, b.insignificant[cursor]) : 0);
                out.gamma(uint32_t(remaining + 1));
                b.insignificant.swap(kept);
            }
            // Refinement pass: elements that were significant before this pass send their bit at
            // threshold; elements found in this pass already told that bit by crossing.
            for (size_t i = 0; i < b.settled; ++i) out.bit((valueAt(b, b.significant[i]) & threshold) ? 1 : 0);
            b.settled = b.significant.size();
            b.bitPlane = bp - 1;
            // finished stays false while this band has planes left, which forces another round.
            if (b.bitPlane != 0) finished = false;
        }
        if (finished) break;
    }
    return out.bytes;
}

} // namespace ravix::assets
