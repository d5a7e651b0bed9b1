// Anti-aliased drawing primitives; see draw.h. The shapes compute a coverage per pixel or per
// run and hand it to the exact blends of blend.h; rectangles and slopes go through the vector
// runs below, which give the same bits as the per-pixel formulas.

#include "mivra/graphics/draw.h"

#include <nmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/graphics/blend.h"
#include "mivra/graphics/coords.h"

namespace mivra {

namespace {

constexpr float kPi = float(3.14159265358979323846264338327950288L);
constexpr float kTwoPi = float(6.28318530717958647692528676655900577L);

__m128i blend4RGBA(__m128i pixels, __m128i colourTimesAlpha, __m128i inverseAlpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i by255 = _mm_set1_epi16(int16_t(32897));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), inverseAlpha), colourTimesAlpha);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), inverseAlpha), colourTimesAlpha);
    lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, by255), 7);
    hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, by255), 7);
    return _mm_packus_epi16(lo, hi);
}

__m128i divide65535x4(__m128i n) {
    __m128i q = _mm_add_epi32(_mm_add_epi32(n, _mm_set1_epi32(1)), _mm_srli_epi32(n, 16));
    return _mm_srli_epi32(q, 16);
}

__m128i blend8L16(__m128i pixels, __m128i colourTimesAlpha, __m128i inverseAlpha) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi32(_mm_mullo_epi32(_mm_unpacklo_epi16(pixels, zero), inverseAlpha), colourTimesAlpha);
    __m128i hi = _mm_add_epi32(_mm_mullo_epi32(_mm_unpackhi_epi16(pixels, zero), inverseAlpha), colourTimesAlpha);
    return _mm_packus_epi32(divide65535x4(lo), divide65535x4(hi));
}

// Applies `vector` to groups of `lanes` pixels, two groups an iteration while they last, then
// `scalar` to the pixels left over.
template <int lanes, typename T, typename Vector, typename Scalar>
void forEachLane(T* row, int count, Vector vector, Scalar scalar) {
    int i = 0;
    for (; i + 2 * lanes <= count; i += 2 * lanes) {
        vector(reinterpret_cast<__m128i*>(row + i));
        vector(reinterpret_cast<__m128i*>(row + i + lanes));
    }
    for (; i + lanes <= count; i += lanes) vector(reinterpret_cast<__m128i*>(row + i));
    for (; i < count; ++i) scalar(row[i]);
}

} // namespace

void storeRun(RGBA* row, int count, RGBA colour) {
    uint32_t packed;
    std::memcpy(&packed, &colour, 4);
    const __m128i v = _mm_set1_epi32(int32_t(packed));
    forEachLane<4>(row, count, [&](__m128i* p) { _mm_storeu_si128(p, v); }, [&](RGBA& p) { p = colour; });
}

void storeRun(L16* row, int count, L16 colour) {
    const __m128i v = _mm_set1_epi16(int16_t(colour.l));
    forEachLane<8>(row, count, [&](__m128i* p) { _mm_storeu_si128(p, v); }, [&](L16& p) { p = colour; });
}

void blendRun(RGBA* row, int count, RGBA colour, uint32_t a8) {
    if (a8 == 0) return;
    if (a8 >= 255) return storeRun(row, count, colour);
    const __m128i colourTimesAlpha = _mm_setr_epi16(
        int16_t(colour.r * a8), int16_t(colour.g * a8), int16_t(colour.b * a8), int16_t(colour.a * a8),
        int16_t(colour.r * a8), int16_t(colour.g * a8), int16_t(colour.b * a8), int16_t(colour.a * a8));
    const __m128i inverseAlpha = _mm_set1_epi16(int16_t(255 - a8));
    forEachLane<4>(
        row, count,
        [&](__m128i* p) { _mm_storeu_si128(p, blend4RGBA(_mm_loadu_si128(p), colourTimesAlpha, inverseAlpha)); },
        [&](RGBA& p) { p = blendRGBA(colour, p, a8); });
}

void blendRun(L16* row, int count, L16 colour, uint32_t a16) {
    if (a16 == 0) return;
    if (a16 >= 65535) return storeRun(row, count, colour);
    const __m128i colourTimesAlpha = _mm_set1_epi32(int32_t(colour.l * a16));
    const __m128i inverseAlpha = _mm_set1_epi32(int32_t(65535 - a16));
    forEachLane<8>(
        row, count,
        [&](__m128i* p) { _mm_storeu_si128(p, blend8L16(_mm_loadu_si128(p), colourTimesAlpha, inverseAlpha)); },
        [&](L16& p) { p = blendL16(colour, p, a16); });
}

namespace {

// The rectangle from (x0, y0) to (x1, y1), maximum exclusive, clipped to the image in 64-bit
// arithmetic (a caller's corners may span the whole int range); empty when nothing is left.
template <typename T>
box2i clipToImage(const ImageRef<T>& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, image.w);
    y1 = std::min<int64_t>(y1, image.h);
    if (x0 >= x1 || y0 >= y1) return box2i();
    return box2i(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1));
}

// The same with the corners ordered first.
template <typename T>
box2i orderedClip(const ImageRef<T>& image, int x1, int y1, int x2, int y2) {
    return clipToImage(image, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Stores or blends the clipped rectangle with one weight (`full`: the weight that stores).
template <typename T>
void fillClipped(const ImageRef<T>& image, box2i r, T colour, uint32_t weight, uint32_t full) {
    for (int y = r.minY; y < r.maxY; ++y) {
        if (weight >= full)
            storeRun(image.scanline(y) + r.minX, r.width(), colour);
        else
            blendRun(image.scanline(y) + r.minX, r.width(), colour, weight);
    }
}

// One edge or corner part of a fractional rectangle: skipped at weight 0, stored at full weight,
// else blended.
template <typename T>
void fillPart(const ImageRef<T>& image, int x1, int y1, int x2, int y2, T colour, float coverage) {
    box2i r = clipToImage(image, x1, y1, x2, y2);
    if (r.empty()) return;
    constexpr bool eight = sizeof(T) == 4;
    const uint32_t full = eight ? 255 : 65535;
    uint32_t weight = eight ? uint32_t(coverageTo8(coverage)) : coverageTo16(coverage);
    if (weight == 0) return;
    fillClipped(image, r, colour, weight, full);
}

void ramp(const ImageRef<L16>& image, box2i rect, L16 first, L16 last, bool vertical) {
    box2i r = clipToImage(image, rect.minX, rect.minY, rect.maxX, rect.maxY);
    if (r.empty()) return;
    int64_t start = vertical ? rect.minY : rect.minX;
    int64_t length = vertical ? int64_t(rect.maxY) - rect.minY : int64_t(rect.maxX) - rect.minX;
    const float inverse = 1.0f / float(length);
    auto value = [&](int p) {
        uint32_t m = uint32_t(int(float(p - start) * inverse * 65535.0f + 0.5f));
        return L16{divide65535(last.l * m + first.l * (65535 - m))};
    };
    if (vertical) {
        for (int y = r.minY; y < r.maxY; ++y) storeRun(image.scanline(y) + r.minX, r.width(), value(y));
        return;
    }
    for (int x = r.minX; x < r.maxX; ++x) {
        L16 v = value(x);
        for (int y = r.minY; y < r.maxY; ++y) image.scanline(y)[x] = v;
    }
}

} // namespace

void verticalSlope(const ImageRef<L16>& image, box2i rect, L16 top, L16 bottom) {
    ramp(image, rect, top, bottom, true);
}

void horizontalSlope(const ImageRef<L16>& image, box2i rect, L16 left, L16 right) {
    ramp(image, rect, left, right, false);
}

template <int curvatureTenths>
void aaSoftDisc(const ImageRef<L16>& image, float x, float y, float innerRadius, float outerRadius, L16 colour,
                float alpha) {
    if (!allFinite({x, y, innerRadius, outerRadius, alpha})) return;
    alpha = clampUnit(alpha);
    const int y0 = std::max(0, saturatingTrunc(y - outerRadius - 1));
    const int y1 = std::min(image.h, saturatingTrunc(y + outerRadius + 1));
    const int x0 = std::max(0, saturatingTrunc(x - outerRadius - 1));
    const int x1 = std::min(image.w, saturatingTrunc(x + outerRadius + 1));
    const float inner2 = innerRadius * innerRadius;
    const float outer2 = outerRadius * outerRadius;
    const float span = outer2 - inner2;
    const uint32_t fullWeight = coverageTo16(alpha);
    for (int i = y0; i < y1; ++i) {
        L16* row = image.scanline(i);
        const float dy = y - float(i);
        for (int j = x0; j < x1; ++j) {
            const float dx = x - float(j);
            const float d2 = dx * dx + dy * dy;
            uint32_t weight;
            if (d2 < inner2) {
                weight = fullWeight;
            } else if (d2 < outer2) {
                const float t = (d2 - inner2) / span; // divided: a reciprocal rounds differently
                float falloff;
                if constexpr (curvatureTenths == 10)
                    falloff = t;
                else
                    falloff = t == 0 ? 0.0f : std::exp2(float(curvatureTenths) / 10.0f * std::log2(t));
                weight = coverageTo16((1 - falloff) * alpha);
            } else {
                continue;
            }
            row[j] = blendL16(colour, row[j], weight);
        }
    }
}

template void aaSoftDisc<10>(const ImageRef<L16>&, float, float, float, float, L16, float);
template void aaSoftDisc<12>(const ImageRef<L16>&, float, float, float, float, L16, float);

namespace {

// A sector pixel's angle decides only whether it is drawn and whether an angular edge cuts its
// coverage; away from the edges a cheap angle settles that, and atan2 is needed only near them.
// The cheap angle is within 0.0016 of atan2's (the drawing tests compare every pixel with the
// formula); decisions are taken from it only when each compared value is further than
// kClearance from it. Four pixels go at once, in the scalar formula's operations, so the
// distances, weights and coverages are the scalar ones bit for bit.
constexpr float kCheapAngleError = 0.002f;
constexpr float kClearance = 2 * kCheapAngleError;
// The cheap decisions add the angle to w = 1 / distance and to the sector's ends; within these
// bounds those sums round far below the clearance.
constexpr float kCheapMaxWeight = 16.0f;
constexpr float kCheapMaxAngle = 64.0f;

__m128 splat(float v) { return _mm_set1_ps(v); }

// atan2(dy, dx) within kCheapAngleError, with the same cut at +-pi (NaN at the origin).
__m128 cheapAtan2(float dy, __m128 dx) {
    const __m128 sign = splat(-0.0f);
    const __m128 ax = _mm_andnot_ps(sign, dx), ay = splat(std::fabs(dy));
    const __m128 z = _mm_div_ps(_mm_min_ps(ax, ay), _mm_max_ps(ax, ay));
    const __m128 bend =
        _mm_mul_ps(_mm_mul_ps(z, _mm_sub_ps(z, splat(1))), _mm_add_ps(splat(0.2447f), _mm_mul_ps(splat(0.0663f), z)));
    __m128 t = _mm_sub_ps(_mm_mul_ps(splat(kPi / 4), z), bend);
    t = _mm_blendv_ps(t, _mm_sub_ps(splat(kPi / 2), t), _mm_cmpgt_ps(ay, ax));
    t = _mm_blendv_ps(t, _mm_sub_ps(splat(kPi), t), _mm_cmplt_ps(dx, _mm_setzero_ps()));
    return dy < 0 ? _mm_xor_ps(t, sign) : t;
}

// Lanes surely on the same side of `v` as the exact angle is of it (false for NaN).
__m128 apart(__m128 u, __m128 v) {
    return _mm_cmpgt_ps(_mm_andnot_ps(splat(-0.0f), _mm_sub_ps(u, v)), splat(kClearance));
}

struct SectorLanes {
    int whole; // inside, clear of both angular edges: the radial coverage alone
    int needsAngle; // too close to call: the exact angle decides
};

// The exact test's outcome for the cheap angles `a`, as lane masks (the other lanes are outside).
SectorLanes classifySectorLanes(__m128 a, float start, float stop, __m128 w) {
    const __m128 s = splat(start), e = splat(stop);
    const __m128 in1 = _mm_and_ps(_mm_cmple_ps(s, a), _mm_cmple_ps(a, e));
    const __m128 near1 = _mm_andnot_ps(_mm_and_ps(apart(a, s), apart(a, e)), _mm_castsi128_ps(_mm_set1_epi32(-1)));
    // The exact test tries a turn later only outside the first range.
    const __m128 later = _mm_add_ps(a, splat(kTwoPi));
    const __m128 in2 = _mm_andnot_ps(in1, _mm_and_ps(_mm_cmple_ps(s, later), _mm_cmple_ps(later, e)));
    const __m128 near2 = _mm_andnot_ps(_mm_or_ps(in1, _mm_and_ps(apart(later, s), apart(later, e))),
                                       _mm_castsi128_ps(_mm_set1_epi32(-1)));
    const __m128 angle = _mm_blendv_ps(later, a, in1);
    const __m128 afterStart = _mm_add_ps(s, w), beforeStop = _mm_add_ps(angle, w);
    const __m128 startEdge =
        _mm_or_ps(_mm_cmplt_ps(angle, afterStart),
                  _mm_cmpge_ps(splat(kClearance), _mm_andnot_ps(splat(-0.0f), _mm_sub_ps(angle, afterStart))));
    const __m128 stopEdge =
        _mm_or_ps(_mm_cmplt_ps(e, beforeStop),
                  _mm_cmpge_ps(splat(kClearance), _mm_andnot_ps(splat(-0.0f), _mm_sub_ps(e, beforeStop))));
    const __m128 inside = _mm_or_ps(in1, in2);
    const int near = _mm_movemask_ps(_mm_or_ps(near1, near2));
    const int edge = _mm_movemask_ps(_mm_and_ps(inside, _mm_or_ps(startEdge, stopEdge)));
    const int needs = near | edge;
    return {_mm_movemask_ps(inside) & ~needs, needs};
}

} // namespace

void aaFillSector(const ImageRef<RGBA>& image, float x, float y, float innerRadius, float outerRadius, float angleStart,
                  float angleStop, RGBA colour) {
    if (!allFinite({x, y, innerRadius, outerRadius, angleStart, angleStop})) return;
    if (angleStart == angleStop) return;
    float start = angleStart;
    float stop = angleStop;
    if (stop < start) stop += kTwoPi;
    if (start < -kPi || stop < -kPi) {
        start += kTwoPi;
        stop += kTwoPi;
    }
    const bool cheapAngles = std::fabs(start) <= kCheapMaxAngle && std::fabs(stop) <= kCheapMaxAngle;
    const int x0 = std::max(0, saturatingFloor(x - outerRadius - 1));
    const int x1 = std::min(image.w, saturatingCeil(x + outerRadius + 1) + 1);
    const int y0 = std::max(0, saturatingFloor(y - outerRadius - 1));
    const int y1 = std::min(image.h, saturatingCeil(y + outerRadius + 1) + 1);
    const float innerTest = std::max(innerRadius - 1, 0.0f);
    const float inner2 = innerTest * innerTest;
    const float outer2 = (outerRadius + 1) * (outerRadius + 1);
    const __m128 lane = _mm_setr_ps(0, 1, 2, 3);
    // Columns surely outside the ring are not visited: each row walks the ring's span on either
    // side of the hole, with margins of two or three columns, far more than the rounding of d2
    // for radii below 4096.
    const bool spans = outerRadius < 4096;
    for (int row = y0; row < y1; ++row) {
        RGBA* pixels = image.scanline(row);
        const float dy = float(row) - y;
        const __m128 dy2 = splat(dy * dy);
        int left0 = x0, left1 = x1, right0 = x1, right1 = x1;
        if (spans) {
            const double dy2d = double(dy) * double(dy);
            const double outer = std::sqrt(std::max(0.0, double(outer2) - dy2d));
            left0 = std::max(x0, int(std::floor(x - outer)) - 3);
            right1 = std::min(x1, int(std::ceil(x + outer)) + 4);
            const double hole = inner2 > dy2d ? std::sqrt(double(inner2) - dy2d) : 0.0;
            left1 = right0 = right1;
            if (hole > 4) {
                left1 = std::clamp(int(std::ceil(x - hole)) + 2, left0, right1);
                right0 = std::clamp(int(std::floor(x + hole)) - 1, left1, right1);
            }
        }
        for (int column = left0; column < right1; column += 4) {
            if (column >= left1 && column < right0) column = right0;
            if (column >= right1) break;
            const int lanes = std::min(4, (column < left1 ? left1 : right1) - column);
            // float(column + i) - x, as the scalar formula converts each column.
            const __m128 dx = _mm_sub_ps(
                _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(column), _mm_setr_epi32(0, 1, 2, 3))), splat(x));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), dy2);
            const __m128 ring =
                _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(d2, splat(inner2)), _mm_cmpgt_ps(d2, splat(outer2))),
                              _mm_cmplt_ps(lane, splat(float(lanes))));
            if (_mm_movemask_ps(ring) == 0) continue;
            const __m128 dist = _mm_sqrt_ps(d2);
            const int covered =
                _mm_movemask_ps(ring) & _mm_movemask_ps(_mm_andnot_ps(_mm_cmplt_ps(dist, splat(innerRadius)),
                                                                      _mm_cmplt_ps(dist, splat(outerRadius))));
            if (covered == 0) continue;
            const __m128 coverage = _mm_blendv_ps(_mm_blendv_ps(splat(1), _mm_sub_ps(dist, splat(innerRadius)),
                                                                _mm_cmplt_ps(dist, splat(innerRadius + 1))),
                                                  _mm_sub_ps(splat(outerRadius), dist),
                                                  _mm_cmplt_ps(splat(outerRadius), _mm_add_ps(dist, splat(1))));
            const __m128 w = _mm_div_ps(splat(1), dist);
            SectorLanes kind{0, covered};
            if (cheapAngles) {
                kind = classifySectorLanes(cheapAtan2(dy, dx), start, stop, w);
                kind.needsAngle |= _mm_movemask_ps(_mm_cmpgt_ps(w, splat(kCheapMaxWeight)));
                kind.whole &= ~kind.needsAngle;
            }
            kind.whole &= covered;
            kind.needsAngle &= covered;
            if ((kind.whole | kind.needsAngle) == 0) continue;
            // Four whole pixels of full coverage, the inside of most shapes: the colour itself.
            if (kind.whole == 0xF && _mm_movemask_ps(_mm_cmpeq_ps(coverage, splat(1))) == 0xF) {
                uint32_t packed;
                std::memcpy(&packed, &colour, 4);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + column), _mm_set1_epi32(int32_t(packed)));
                continue;
            }
            alignas(16) float dxs[4], ws[4], coverages[4];
            _mm_store_ps(dxs, dx);
            _mm_store_ps(ws, w);
            _mm_store_ps(coverages, coverage);
            for (int i = 0; i < lanes; ++i) {
                float c = coverages[i];
                if (kind.needsAngle & (1 << i)) {
                    float a = std::atan2(dy, dxs[i]);
                    if (!(start <= a && a <= stop)) {
                        a += kTwoPi;
                        if (!(start <= a && a <= stop)) continue;
                    }
                    if (a < start + ws[i])
                        c *= (a - start) / ws[i];
                    else if (stop < a + ws[i])
                        c *= (stop - a) / ws[i];
                } else if (!(kind.whole & (1 << i))) {
                    continue;
                }
                const int a8 = std::clamp(coverageTo8(c), 0, 255);
                // A full weight blends to the colour itself.
                RGBA& p = pixels[column + i];
                p = a8 == 255 ? colour : blendRGBA(colour, p, uint32_t(a8));
            }
        }
    }
}

namespace {

template <typename T>
void fractionalRect(const ImageRef<T>& image, float x1, float y1, float x2, float y2, T colour, float alpha) {
    if (!allFinite({x1, y1, x2, y2, alpha})) return;
    alpha = clampUnit(alpha);
    if (alpha == 0 || image.w <= 0 || image.h <= 0) return;
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int cl = saturatingFloor(left), cr = saturatingFloor(right);
    const int rt = saturatingFloor(top), rb = saturatingFloor(bottom);
    // Far outside the image the fractions no longer matter; saturated indices keep them in [0, 1].
    const float cL = clampUnit(float(cl) + 1 - left) * alpha;
    const float cR = clampUnit(right - float(cr)) * alpha;
    const float vT = clampUnit(float(rt) + 1 - top);
    const float vB = clampUnit(bottom - float(rb));
    fillPart(image, cl, rt, cl + 1, rt + 1, colour, cL * vT);
    fillPart(image, cl + 1, rt, cr, rt + 1, colour, vT * alpha);
    fillPart(image, cr, rt, cr + 1, rt + 1, colour, vT * cR);
    fillPart(image, cl, rt + 1, cl + 1, rb, colour, cL);
    fillPart(image, cr, rt + 1, cr + 1, rb, colour, cR);
    fillPart(image, cl, rb, cl + 1, rb + 1, colour, cL * vB);
    fillPart(image, cl + 1, rb, cr, rb + 1, colour, vB * alpha);
    fillPart(image, cr, rb, cr + 1, rb + 1, colour, cR * vB);
    // The interior's corners are ordered: a rectangle inside one column gets that column whole.
    box2i interior = orderedClip(image, cl + 1, rt + 1, cr, rb);
    if (interior.empty()) return;
    if constexpr (sizeof(T) == 4)
        fillClipped(image, interior, colour, alpha == 1 ? 255u : uint32_t(coverageTo8(alpha)), 255u);
    else
        fillClipped(image, interior, colour, alpha == 1 ? 65535u : coverageTo16(alpha), 65535u);
}

} // namespace

void aaFillRectFloat(const ImageRef<RGBA>& image, float x1, float y1, float x2, float y2, RGBA colour, float alpha) {
    fractionalRect(image, x1, y1, x2, y2, colour, alpha);
}

void aaFillRectFloat(const ImageRef<L16>& image, float x1, float y1, float x2, float y2, L16 colour, float alpha) {
    fractionalRect(image, x1, y1, x2, y2, colour, alpha);
}

void fillRectFloat(const ImageRef<L16>& image, int x1, int y1, int x2, int y2, L16 colour, float alpha) {
    if (!std::isfinite(alpha)) return;
    alpha = clampUnit(alpha);
    if (alpha == 0) return;
    box2i r = orderedClip(image, x1, y1, x2, y2);
    if (r.empty()) return;
    fillClipped(image, r, colour, alpha == 1 ? 65535u : coverageTo16(alpha), 65535u);
}

void aaPutPixel(const ImageRef<RGBA>& image, int x, int y, RGBA colour, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= image.w || y >= image.h) return;
    RGBA& p = image.pixel(x, y);
    p = blendRGBA(colour, p, (uint32_t(alpha) * 254) >> 8);
}

void aaFillRect(const ImageRef<RGBA>& image, float x1, float y1, float x2, float y2, RGBA colour) {
    if (!allFinite({x1, y1, x2, y2}) || image.w <= 0 || image.h <= 0) return;
    // 1/256 pixel fixed point; saturating at +-2^22 pixels keeps every index and sum in range.
    auto fixed = [](float v) { return saturatingTrunc(std::clamp(v, -4194304.0f, 4194304.0f) * 256.0f); };
    const int L = fixed(std::min(x1, x2)), R = fixed(std::max(x1, x2));
    const int T = fixed(std::min(y1, y2)), B = fixed(std::max(y1, y2));
    const int Lf = L & 255, Rf = R & 255, Tf = T & 255, Bf = B & 255;
    const int cl = L >> 8, cr = R >> 8, rt = T >> 8, rb = B >> 8;
    // An edge: `coordinate` must not be negative and its line must lie inside the image.
    auto edge = [&](int coordinate, int x0, int y0, int x1, int y1, uint32_t a8) {
        if (coordinate < 0 || a8 == 0) return;
        box2i run = clipToImage(image, x0, y0, x1, y1);
        if (!run.empty()) fillClipped(image, run, colour, a8, 255u);
    };
    edge(L, cl, rt + 1, cl + 1, rb, uint32_t(255 - Lf));
    edge(R, cr, rt + 1, cr + 1, rb, uint32_t(Rf));
    edge(T, cl + 1, rt, cr, rt + 1, uint32_t(255 - Tf));
    edge(B, cl + 1, rb, cr, rb + 1, uint32_t(Bf));
    aaPutPixel(image, cl, rt, colour, uint8_t(((255 - Lf) * (255 - Tf)) >> 8));
    aaPutPixel(image, cl, rb, colour, uint8_t(((255 - Lf) * Bf) >> 8));
    aaPutPixel(image, cr, rt, colour, uint8_t(((255 - Tf) * Rf) >> 8));
    aaPutPixel(image, cr, rb, colour, uint8_t((Rf * Bf) >> 8));
    box2i interior = orderedClip(image, cl + 1, rt + 1, cr, rb);
    if (!interior.empty()) fillClipped(image, interior, colour, 255u, 255u);
}

} // namespace mivra
