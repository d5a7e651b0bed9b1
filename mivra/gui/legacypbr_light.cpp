// The passes that light the surface: directional and specular lights, sky-box reflections,
// emission, and the tone map that makes the bytes.

#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/gui/pbrmath.h"
#include "mivra/gui/pbrsampling.h"
#include "mivra/gui/pbrwide.h"

namespace mivra {

using namespace pbr;

namespace {

// The view direction at pixel (x, y) of a UI of w by h: normalise(0.5 - x / w, y / h - 0.5, 1).
void viewDirection(int x, int y, int w, int h, f4* vx, f4* vy, f4* vz) {
    // Each lane holds one of four neighbouring columns, so lane j is the view direction of pixel x
    // + j.
    const f4 xs = _mm_setr_ps(float(x), float(x + 1), float(x + 2), float(x + 3));
    // The x term runs from 0.5 at x = 0 through 0 at x = w / 2 to just above -0.5 at x = w - 1;
    // for w = 800, x = 799 gives -0.49875.
    const f4 px = splat(0.5f) - xs / splat(float(w));
    const f4 py = splat(float(y) / float(h) - 0.5f);
    // Scales (px, py, 1) to unit length. The centre pixel gives (0, 0, 1); pixel (0, 0) gives
    // (0.5, -0.5, 1) / sqrt(1.5), about (0.408, -0.408, 0.816).
    const f4 r = rsqrt4((px * px + py * py) + splat(1.0f));
    *vx = px * r;
    *vy = py * r;
    *vz = splat(1.0f) * r;
}

// viewDirection for sixteen pixels from x on.
[[MIVRA_PBR_WIDE]] inline void viewDirection16(int x, int y, int w, int h, f16* vx, f16* vy, f16* vz) {
    // Lane j holds offset j, so lane j of the result is column x + j, the same order the four-wide
    // version uses.
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const f16 xs = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x), lanes));
    const f16 px = sub16(splat16(0.5f), div16(xs, splat16(float(w))));
    const f16 py = splat16(float(y) / float(h) - 0.5f);
    const f16 r = rsqrt16(add16(add16(mul16(px, px), mul16(py, py)), splat16(1.0f)));
    *vx = mul16(px, r);
    *vy = mul16(py, r);
    *vz = mul16(splat16(1.0f), r);
}

// The directional light's four-wide body below, sixteen pixels at a time over the first `count`
// pixels of a row.
[[gnu::target(MIVRA_TARGET_512)]] void directionalRowWide(const TileRow& row, int count, vec3f direction,
                                                          vec3f lightColour) {
    // The light colour is packed once per row, outside the loop, in the layout that addLight16
    // expects.
    const f16 rgb = lightColour16(lightColour.x, lightColour.y, lightColour.z);
    // Steps by kWide over `count`; the caller sizes `count` with wideSpan, and the four-wide loop
    // in render covers the rest.
    for (int i = 0; i < count; i += kWide) {
        f16 nx, ny, nz;
        loadNormals16(row.normal + i, &nx, &ny, &nz);
        const f16 roughness = channel16(loadRGBA16(row.material + i), 0);
        // Roughness is byte 0 of each material texel. A roughness of 0 gives t0 = 0.24, and 255
        // gives t0 = -0.26.
        const f16 t0 = sub16(splat16(0.24f), div16(mul16(splat16(0.5f), roughness), splat16(255.0f)));
        // Maps n·d from [-1, 1] to [0, 1], as the four-wide body does.
        const f16 l = add16(mul16(splat16(0.5f), add16(add16(mul16(nx, splat16(direction.x)), mul16(ny, splat16(direction.y))),
                                                       mul16(nz, splat16(direction.z)))),
                            splat16(0.5f));
        // The false argument appears where the four-wide path passes LightOrder::colourFirst.
        addLight16<false>(row.light + i, row.colour + i, rgb, div16(sub16(l, t0), sub16(splat16(1.0f), t0)));
    }
}

// The specular light's three four-wide loops below in one, sixteen pixels at a time over the
// first `count` pixels of row y.
[[gnu::target(MIVRA_TARGET_512)]] void specularRowWide(const TileRow& row, int count, int x0, int y, int w, int h,
                                                       const float* exponentTable, vec3f direction, vec3f lightColour) {
    const f16 rgb = lightColour16(lightColour.x, lightColour.y, lightColour.z);
    // Each step fuses the three four-wide loops of render. The norm, spec and exponent values stay
    // in registers, so the per-thread rows are not used here.
    for (int i = 0; i < count; i += kWide) {
        const __m512i m = loadRGBA16(row.material + i);
        // Gathers exponentTable[roughness] per lane. The index is the low byte of each material
        // texel, and the scale of 4 is the size of a float.
        const f16 b = _mm512_i32gather_ps(_mm512_and_si512(m, _mm512_set1_epi32(0xFF)), exponentTable, 4);
        const f16 c = _mm512_loadu_ps(row.curvature + i);
        // Curvature lowers the exponent. For b = 548 and c = 10, the divisor is 1 + 0.2192, so g
        // is about 449.5.
        const f16 g = div16(b, add16(mul16(mul16(c, b), splat16(0.00004f)), splat16(1.0f)));
        // For that example the normalisation is (449.5 + 1) / (548 + 1), about 0.82.
        const f16 norm = div16(add16(g, splat16(1.0f)), add16(b, splat16(1.0f)));
        f16 vx, vy, vz;
        viewDirection16(x0 + i, y, w, h, &vx, &vy, &vz);
        // The half vector between the view direction and the light direction; it is normalised by
        // r on the next line.
        const f16 hx = add16(vx, splat16(direction.x)), hy = add16(vy, splat16(direction.y)), hz = add16(vz, splat16(direction.z));
        const f16 r = rsqrt16(add16(add16(mul16(hx, hx), mul16(hy, hy)), mul16(hz, hz)));
        f16 nx, ny, nz;
        loadNormals16(row.normal + i, &nx, &ny, &nz);
        const f16 cosine = add16(add16(mul16(mul16(hx, r), nx), mul16(mul16(hy, r), ny)), mul16(mul16(hz, r), nz));
        // Raises the cosine to the power g as exp(g·log x). The floor of 0.001 keeps the log
        // finite where the cosine is zero or negative.
        const f16 spec = exp16(mul16(g, log16(max16(splat16(0.001f), cosine))));
        const f16 rough = div16(channel16(m, 0), splat16(255.0f)), metal = div16(channel16(m, 1), splat16(255.0f));
        const f16 intensity = div16(channel16(m, 2), splat16(255.0f));
        // Same factor order as the scalar k below: metal halves the term at most, and roughness
        // 255 removes it.
        const f16 k = mul16(mul16(mul16(mul16(sub16(splat16(1.0f), mul16(splat16(0.5f), metal)),
                                                 mul16(sub16(splat16(1.0f), rough), splat16(10.0f))),
                                           spec),
                                     norm),
                               intensity);
        // The true argument appears where the four-wide path passes LightOrder::factorFirst.
        addLight16<true>(row.light + i, row.colour + i, rgb, k);
    }
}

// The sky box's levels as the wide sampler looks them up: every table has an entry for each of
// the sixteen levels a TrilinearSampler takes at most.
struct SkyLevels {
    // Each table is 64-byte aligned so that the aligned 512-bit loads in gatherTexels and skyTaps
    // can read it whole. Entries at or beyond `count` stay zero.
    alignas(64) int64_t base[TrilinearSampler::kMaxLevels] = {}; // address of texel (0, 0)
    // Added as a byte count: gatherTexels multiplies it by the row and adds the column times four.
    alignas(64) int64_t pitch[TrilinearSampler::kMaxLevels] = {};
    alignas(64) float scale[TrilinearSampler::kMaxLevels] = {};
    alignas(64) int32_t width[TrilinearSampler::kMaxLevels] = {};
    alignas(64) int32_t height[TrilinearSampler::kMaxLevels] = {};
    int count = 0;

    explicit SkyLevels(const Mipmap<RGBA>& sky) {
        // Takes at most kMaxLevels levels, so a per-lane level index can always select from a
        // single 16-entry table.
        count = sky.numLevels() < TrilinearSampler::kMaxLevels ? sky.numLevels() : TrilinearSampler::kMaxLevels;
        for (int k = 0; k < count; ++k) {
            const OwnedImage<RGBA>& level = sky.level(k);
            // Kept as a 64-bit integer so that the gather can build absolute addresses by plain
            // integer adds.
            base[k] = int64_t(reinterpret_cast<uintptr_t>(level.data()));
            pitch[k] = level.pitch();
            scale[k] = levelScale(k);
            width[k] = level.width();
            height[k] = level.height();
        }
    }
};

// TrilinearSampler's taps of one level for sixteen pixels, and the texels at them.
struct SkyTaps {
    // Fractional offsets within the level: tx and ty weight the right column and the lower row,
    // and ux and uy are one minus them.
    f16 tx, ux, ty, uy;
    // The four neighbouring RGBA texels of each lane, packed as 32-bit integers.
    __m512i topLeft, topRight, bottomLeft, bottomRight;
};

// Sixteen texels, one a lane, at the given level, row and column of each lane.
[[MIVRA_PBR_WIDE]] inline __m512i gatherTexels(const SkyLevels& sky, __m512i level, __m512i row, __m512i column) {
    // The sixteen 64-bit entries fill two registers. A two-source permute with the lane's level as
    // index picks the entry from either one.
    const __m512i base0 = _mm512_load_si512(sky.base), base1 = _mm512_load_si512(sky.base + 8);
    const __m512i pitch0 = _mm512_load_si512(sky.pitch), pitch1 = _mm512_load_si512(sky.pitch + 8);
    __m256i halves[2];
    // A 64-bit gather holds only eight addresses, so the sixteen lanes are done as two halves of
    // eight.
    for (int half = 0; half < 2; ++half) {
        const __m256i l = half == 0 ? _mm512_castsi512_si256(level) : _mm512_extracti64x4_epi64(level, 1);
        const __m256i r = half == 0 ? _mm512_castsi512_si256(row) : _mm512_extracti64x4_epi64(row, 1);
        const __m256i c = half == 0 ? _mm512_castsi512_si256(column) : _mm512_extracti64x4_epi64(column, 1);
        const __m512i l64 = _mm512_cvtepi32_epi64(l);
        // The address is base[level] + row × pitch[level] + column × 4, one RGBA texel of 4 bytes.
        const __m512i address = _mm512_add_epi64(
            _mm512_add_epi64(_mm512_permutex2var_epi64(base0, l64, base1),
                             _mm512_mullo_epi64(_mm512_cvtepi32_epi64(r), _mm512_permutex2var_epi64(pitch0, l64, pitch1))),
            _mm512_slli_epi64(_mm512_cvtepi32_epi64(c), 2));
        // Because the base is null and the scale is 1, each lane's value is used as an absolute
        // address.
        halves[half] = _mm512_i64gather_epi32(address, nullptr, 1);
    }
    // Rejoins the two halves of eight texels in lane order 0 to 15.
    return _mm512_inserti64x4(_mm512_castsi256_si512(halves[0]), halves[1], 1);
}

// Finds the bilinear footprint of (x, y) at each lane's own level and gathers the four corner
// texels. Coordinates are scaled by that level's scale, moved back half a texel, and clamped into
// the level.
[[MIVRA_PBR_WIDE]] inline SkyTaps skyTaps(const SkyLevels& sky, __m512i level, f16 x, f16 y) {
    // Every lookup is per lane, because the sixteen pixels can each be at a different level.
    const f16 scale = _mm512_permutexvar_ps(level, _mm512_load_ps(sky.scale));
    const __m512i w = _mm512_permutexvar_epi32(level, _mm512_load_si512(sky.width));
    const __m512i h = _mm512_permutexvar_epi32(level, _mm512_load_si512(sky.height));
    // The clamp keeps fx in [0, w]. For w = 8 and x·scale = 3.7, fx is 3.2. For x·scale = 9, fx is
    // clamped to 8.
    const f16 fx = min16(max16(sub16(mul16(x, scale), splat16(0.5f)), _mm512_setzero_ps()), _mm512_cvtepi32_ps(w));
    const f16 fy = min16(max16(sub16(mul16(y, scale), splat16(0.5f)), _mm512_setzero_ps()), _mm512_cvtepi32_ps(h));
    const __m512i ix = _mm512_cvttps_epi32(fx), iy = _mm512_cvttps_epi32(fy);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i lastColumn = _mm512_sub_epi32(w, one), lastRow = _mm512_sub_epi32(h, one);
    // Clamping both columns and both rows to the last one keeps every tap in the level. For fx =
    // 3.2 the columns are 3 and 4; for fx = 8 both are column 7.
    const __m512i c0 = _mm512_min_epi32(ix, lastColumn), r0 = _mm512_min_epi32(iy, lastRow);
    const __m512i c1 = _mm512_min_epi32(_mm512_add_epi32(c0, one), lastColumn);
    const __m512i r1 = _mm512_min_epi32(_mm512_add_epi32(r0, one), lastRow);
    SkyTaps t;
    // Measured from the truncated coordinate, so for fx = 3.2 the offset is 0.2, and for fx = 8 it
    // is 0 on the clamped texel.
    t.tx = sub16(fx, _mm512_cvtepi32_ps(ix));
    t.ux = sub16(splat16(1.0f), t.tx);
    t.ty = sub16(fy, _mm512_cvtepi32_ps(iy));
    t.uy = sub16(splat16(1.0f), t.ty);
    // Four separate gathers, one per corner; each gather needs all sixteen lanes' rows and
    // columns.
    t.topLeft = gatherTexels(sky, level, r0, c0);
    t.topRight = gatherTexels(sky, level, r0, c1);
    t.bottomLeft = gatherTexels(sky, level, r1, c0);
    t.bottomRight = gatherTexels(sky, level, r1, c1);
    return t;
}

// The channels of texels 4 Q to 4 Q + 3 of sixteen, one texel per 128-bit lane.
template <int Q>
[[MIVRA_PBR_WIDE]] inline f16 quarterTexels(__m512i texels) {
    // The 128-bit lane Q holds four texels. Their bytes are widened to floats in memory order, so
    // each texel's four channels fill one 128-bit lane of the result.
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(texels, Q)));
}

// The bilinear sample of pixels 4 Q to 4 Q + 3 at one level.
template <int Q>
[[MIVRA_PBR_WIDE]] inline f16 bilinearQuarter(const SkyTaps& t) {
    const f16 tx = spreadQuarter(t.tx, Q), ux = spreadQuarter(t.ux, Q);
    // The lower row (r1) is weighted by ty and the upper row by uy, with the right column weighted
    // by tx in both rows.
    const f16 lower = add16(mul16(quarterTexels<Q>(t.bottomRight), tx), mul16(quarterTexels<Q>(t.bottomLeft), ux));
    const f16 upper = add16(mul16(quarterTexels<Q>(t.topRight), tx), mul16(quarterTexels<Q>(t.topLeft), ux));
    // The weights are spread by spreadQuarter so that they line up with the one-texel-per-lane
    // layout from quarterTexels.
    return add16(mul16(lower, spreadQuarter(t.ty, Q)), mul16(upper, spreadQuarter(t.uy, Q)));
}

// Adds the reflection of pixels 4 Q to 4 Q + 3 where their weight is not zero.
template <int Q>
[[MIVRA_PBR_WIDE]] inline void reflectQuarter(const SkyTaps& first, const SkyTaps& second, f16 fraction, f16 weight,
                                              const RGBA* colour, RGBAf* light) {
    const f16 a = bilinearQuarter<Q>(first);
    const f16 f = spreadQuarter(fraction, Q);
    // Blends the two levels by the fractional part of the level: fraction 0.3 takes 70% of the
    // first level and 30% of the second.
    const f16 blended = add16(mul16(bilinearQuarter<Q>(second), f), mul16(a, sub16(splat16(1.0f), f)));
    // Where the fraction is exactly zero, the first level's sample is used on its own.
    const f16 sample = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(f, _mm512_setzero_ps(), _CMP_EQ_OQ), blended, a);
    const f16 w = spreadQuarter(weight, Q);
    // NEQ_UQ also counts a NaN weight as lit. Only pixels whose weight is exactly zero are left
    // out.
    const __mmask16 lit = _mm512_cmp_ps_mask(w, _mm512_setzero_ps(), _CMP_NEQ_UQ);
    float* acc = &light[4 * Q].r;
    // The addition is the weight, times the surface colour scaled to [0, 1], times the sky sample,
    // channel by channel.
    const f16 add = mul16(mul16(w, div16(pixels4x4(colour + 4 * Q), splat16(255.0f))), sample);
    // A masked add, so pixels with zero weight keep their stored light untouched, just as the
    // four-wide loop skips them.
    _mm512_storeu_ps(acc, _mm512_mask_add_ps(_mm512_loadu_ps(acc), lit, _mm512_loadu_ps(acc), add));
}

// The reflections pass's four-wide body below, sixteen pixels at a time over the first `count`
// pixels of row y (x0 its first column).
[[gnu::target(MIVRA_TARGET_512)]] void reflectionRowWide(const TileRow& row, int count, int x0, int y, int w, int h,
                                                         const SkyLevels& sky, float amount) {
    // Sizes are taken from level 0. The level's curvature term and the u, v mapping below both use
    // them.
    const int sw = sky.width[0], sh = sky.height[0];
    const f16 area = splat16(float(sw * sh));
    for (int i = 0; i < count; i += kWide) {
        const __m512i m = loadRGBA16(row.material + i);
        // Metalness is byte 1 of the material texel. The weight is metal / 255 × amount / 255, so
        // it is zero wherever either one is zero.
        const f16 weight = mul16(div16(channel16(m, 1), splat16(255.0f)), div16(splat16(amount), splat16(255.0f)));
        // Skips the whole block of sixteen when no pixel in it has a nonzero weight.
        if (_mm512_cmp_ps_mask(weight, _mm512_setzero_ps(), _CMP_NEQ_UQ) == 0) continue;
        f16 vx, vy, vz, nx, ny, nz;
        viewDirection16(x0 + i, y, w, h, &vx, &vy, &vz);
        loadNormals16(row.normal + i, &nx, &ny, &nz);
        // Reflects the view direction about the normal, r = v − 2(v·n)n. Only the x and y parts
        // are needed for the lookup.
        const f16 twiceVN = mul16(splat16(2.0f), add16(add16(mul16(vx, nx), mul16(vy, ny)), mul16(vz, nz)));
        const f16 rx = sub16(vx, mul16(twiceVN, nx)), ry = sub16(vy, mul16(twiceVN, ny));
        const f16 curvature = _mm512_loadu_ps(row.curvature + i);
        // Roughness 255 adds 6 levels. For a 256 by 256 sky with curvature 1, the curvature term
        // is 0.5 × log2(1.65536), about 0.36.
        f16 level = add16(mul16(channel16(m, 0), splat16(0.0235294122f)),
                          mul16(splat16(0.5f), log2approx16(add16(splat16(1.0f), mul16(mul16(curvature, area), splat16(0.00001f))))));
        // Maps rx from [-1, 1] onto the sky's width. With sw = 256, rx = 1 gives u = 0.5 and rx =
        // -1 gives 255.5. v does the same with +ry.
        const f16 u = add16(mul16(sub16(splat16(0.5f), mul16(splat16(0.5f), rx)), splat16(float(sw - 1))), splat16(0.5f));
        const f16 v = add16(mul16(add16(splat16(0.5f), mul16(splat16(0.5f), ry)), splat16(float(sh - 1))), splat16(0.5f));
        // TrilinearSampler::sample4 for sixteen pixels.
        level = min16(max16(level, _mm512_setzero_ps()), splat16(float(sky.count)));
        // With count = 5, level 2.3 gives levels 2 and 3 and fraction 0.3. Level 7 is first
        // clamped to 5, and then both taps use level 4 with fraction 0.
        const __m512i whole = _mm512_cvttps_epi32(level);
        const f16 fraction = sub16(level, _mm512_cvtepi32_ps(whole));
        const __m512i last = _mm512_set1_epi32(sky.count - 1);
        const SkyTaps first = skyTaps(sky, _mm512_min_epi32(whole, last), u, v);
        const SkyTaps second = skyTaps(sky, _mm512_min_epi32(_mm512_add_epi32(whole, _mm512_set1_epi32(1)), last), u, v);
        // The four quarters each cover four pixels of the sixteen, because bilinear filtering
        // works with one texel per 128-bit lane.
        reflectQuarter<0>(first, second, fraction, weight, row.colour + i, row.light + i);
        reflectQuarter<1>(first, second, fraction, weight, row.colour + i, row.light + i);
        reflectQuarter<2>(first, second, fraction, weight, row.colour + i, row.light + i);
        reflectQuarter<3>(first, second, fraction, weight, row.colour + i, row.light + i);
    }
}

} // namespace

// ---- Pass 4: directional light ------------------------------------------------------------------

void PassDirectionalLight::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    // The tile's width in pixels. The tile's rows are indexed from tile.minX.
    const int width = tile.maxX - tile.minX;
    const f4 colour = _mm_setr_ps(color.x, color.y, color.z, 0);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const TileRow row(buffers, threadIndex, tile, y);
        // The first `wide` pixels go to the sixteen-lane function. forEachGroup covers the pixels
        // from `wide` to `width` in groups of n, and the four-wide code needs n to be no more than
        // four.
        const int wide = wideSpan(width);
        if (wide > 0) directionalRowWide(row, wide, direction, color);
        forEachGroup(wide, width, [&](int i, int n) {
            f4 nx, ny, nz;
            loadNormals4(row.normal + i, n, &nx, &ny, &nz);
            const f4 roughness = channel4(loadRGBA4(row.material + i, n), 0);
            // Rougher surfaces take the light further round.
            const f4 t0 = splat(0.24f) - (splat(0.5f) * roughness) / splat(255.0f);
            // Maps n·d from [-1, 1] to [0, 1]. Light from straight above gives 1.
            const f4 l = splat(0.5f) * ((nx * splat(direction.x) + ny * splat(direction.y)) + nz * splat(direction.z)) +
                         splat(0.5f);
            // Rescales l so that l = t0 gives 0 and l = 1 gives 1. With t0 = 0.24, l = 0.62 gives
            // 0.38 / 0.76 = 0.5.
            const f4 s = (l - t0) / (splat(1.0f) - t0);
            // Pairs with addLight16<false> in the sixteen-lane path.
            addLight(row.light + i, row.colour + i, colour, s, n, LightOrder::colourFirst);
        });
    }
}

// ---- Pass 5: specular light ---------------------------------------------------------------------

PassSpecularLight::PassSpecularLight(int numThreads) : CompositorPass(numThreads) {
    // Fills the 256-entry exponent table by material byte. Code 0 gives 2.24 × e^5.5, about 548,
    // and code 255 gives 2.24.
    for (int i = 0; i < 256; i += 4) {
        const f4 codes = _mm_setr_ps(float(i), float(i + 1), float(i + 2), float(i + 3));
        const f4 e = exp4(splat(5.5f) * (splat(1.0f) - codes / splat(255.0f))) * splat(0.8f) * splat(2.8f);
        _mm_storeu_ps(exponentTable + i, e);
    }
}

void PassSpecularLight::resizeBuffers(int width, int, int, int) {
    // Indexed by x over the UI width; room for a last group of four.
    rowWidth_ = size_t(width + 3) / 4 * 4;
    // Each thread gets three rows (norm, spec, exponent), one after another. render finds a
    // thread's slice at threadIndex × 3 × rowWidth_.
    rows_.resize(size_t(numThreads()) * 3 * rowWidth_);
}

void PassSpecularLight::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const OwnedImage<RGBA>& diffuse = buffers.diffuse->level(0);
    // The rows are indexed by absolute x, so a tile that ends past rowWidth_ would write into the
    // next row or the next thread's slice.
    fatalUnless(size_t(tile.maxX) <= rowWidth_, "PassSpecularLight: tile beyond the UI width");
    const int width = tile.maxX - tile.minX;
    const int w = diffuse.width(), h = diffuse.height();
    // Each thread writes only its own three rows, so threads can render tiles at the same time
    // without sharing scratch space.
    float* norm = rows_.data() + size_t(threadIndex) * 3 * rowWidth_;
    float* spec = norm + rowWidth_;
    float* expo = spec + rowWidth_;
    const f4 colour = _mm_setr_ps(color.x, color.y, color.z, 0);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const TileRow row(buffers, threadIndex, tile, y);
        const int wide = wideSpan(width);
        // The sixteen-lane path fuses all three loops below, so the rows are only filled for the
        // pixels past `wide`.
        if (wide > 0) specularRowWide(row, wide, tile.minX, y, w, h, exponentTable, direction, color);
        // The term of each pixel and the exponent to raise it to.
        forEachGroup(wide, width, [&](int i, int n) {
            const int x = tile.minX + i;
            const __m128i m = loadRGBA4(row.material + i, n);
            uint8_t roughness[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(roughness), m);
            // Roughness is the low byte of each 32-bit material texel, at bytes 0, 4, 8 and 12 of
            // the stored vector.
            const f4 b = _mm_setr_ps(exponentTable[roughness[0]], exponentTable[roughness[4]],
                                     exponentTable[roughness[8]], exponentTable[roughness[12]]);
            const f4 c = load4(row.curvature + i, n);
            // The exponent after curvature. For b = 548 and c = 10 this is about 449.5, and the
            // norm stored next is about 0.82.
            const f4 g = b / ((c * b) * splat(0.00004f) + splat(1.0f));
            store4(norm + x, (g + splat(1.0f)) / (b + splat(1.0f)), n);
            f4 vx, vy, vz;
            viewDirection(x, y, w, h, &vx, &vy, &vz);
            const f4 hx = vx + splat(direction.x), hy = vy + splat(direction.y), hz = vz + splat(direction.z);
            const f4 r = rsqrt4((hx * hx + hy * hy) + hz * hz);
            f4 nx, ny, nz;
            loadNormals4(row.normal + i, n, &nx, &ny, &nz);
            // The floor of 0.001 keeps the log in the next loop finite where the half vector faces
            // away from the normal.
            store4(spec + x, max4(splat(0.001f), ((hx * r) * nx + (hy * r) * ny) + (hz * r) * nz), n);
            store4(expo + x, g, n);
        });
        // spec^expo.
        forEachGroup(wide, width, [&](int i, int n) {
            const int x = tile.minX + i;
            // spec^expo computed as exp(expo × log spec), from the rows the previous loop wrote at
            // the same x.
            store4(spec + x, exp4(load4(expo + x, n) * log4(load4(spec + x, n))), n);
        });
        forEachGroup(wide, width, [&](int i, int n) {
            const int x = tile.minX + i;
            const __m128i m = loadRGBA4(row.material + i, n);
            const f4 rough = channel4(m, 0) / splat(255.0f), metal = channel4(m, 1) / splat(255.0f);
            const f4 intensity = channel4(m, 2) / splat(255.0f);
            // For rough 0, metal 255 and intensity 255, k = 0.5 × 10 × spec × norm = 5 × spec ×
            // norm.
            const f4 k = (((splat(1.0f) - splat(0.5f) * metal) * ((splat(1.0f) - rough) * splat(10.0f))) *
                          load4(spec + x, n) * load4(norm + x, n)) *
                         intensity;
            addLight(row.light + i, row.colour + i, colour, k, n, LightOrder::factorFirst);
        });
    }
}

// ---- Pass 6: sky-box reflections ----------------------------------------------------------------

void PassSkyboxReflections::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    // Without a sky box the pass adds nothing.
    if (skybox_ == nullptr) return;
    const OwnedImage<RGBA>& diffuse = buffers.diffuse->level(0);
    const int width = tile.maxX - tile.minX;
    const int w = diffuse.width(), h = diffuse.height();
    const int sw = skybox_->level(0).width(), sh = skybox_->level(0).height();
    const f4 area = splat(float(sw * sh));
    // Both samplers are built on each call, from the same mipmap. sky serves the four-wide path
    // and skyLevels the sixteen-lane path.
    const TrilinearSampler sky(*skybox_);
    const SkyLevels skyLevels(*skybox_);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const TileRow row(buffers, threadIndex, tile, y);
        const int wide = wideSpan(width);
        if (wide > 0) reflectionRowWide(row, wide, tile.minX, y, w, h, skyLevels, amount);
        forEachGroup(wide, width, [&](int i, int n) {
            f4 vx, vy, vz, nx, ny, nz;
            viewDirection(tile.minX + i, y, w, h, &vx, &vy, &vz);
            loadNormals4(row.normal + i, n, &nx, &ny, &nz);
            // The same reflection and the same level, u, v and weight as reflectionRowWide, for up
            // to four pixels.
            const f4 twiceVN = splat(2.0f) * ((vx * nx + vy * ny) + vz * nz);
            const f4 rx = vx - twiceVN * nx, ry = vy - twiceVN * ny;
            const __m128i m = loadRGBA4(row.material + i, n);
            // Rough or strongly curved surfaces reflect a blurrier level of the sky.
            const f4 level = channel4(m, 0) * splat(0.0235294122f) +
                             splat(0.5f) * log2approx4(splat(1.0f) + (load4(row.curvature + i, n) * area) * splat(0.00001f));
            // With sw = 256, rx = 1 gives u = 0.5 and rx = -1 gives 255.5.
            const f4 u = (splat(0.5f) - splat(0.5f) * rx) * splat(float(sw - 1)) + splat(0.5f);
            const f4 v = (splat(0.5f) + splat(0.5f) * ry) * splat(float(sh - 1)) + splat(0.5f);
            const f4 weight = (channel4(m, 1) / splat(255.0f)) * (splat(amount) / splat(255.0f));
            float weights[4];
            _mm_storeu_ps(weights, weight);
            // Nothing to add where the surface is no metal (the sky's values are finite).
            if (_mm_movemask_ps(_mm_cmpneq_ps(weight, _mm_setzero_ps())) == 0) return;
            f4 samples[4];
            // Samples all four lanes, even in a short last group; only the first n are added
            // below.
            sky.sample4(level, u, v, samples);
            for (int j = 0; j < n; ++j) {
                // Pixels with zero weight are left as they are, which matches the masked add of
                // the wide path.
                if (weights[j] == 0) continue;
                f4* a = reinterpret_cast<f4*>(row.light + i + j);
                *a = *a + (splat(weights[j]) * (pixel4(row.colour[i + j]) / splat(255.0f))) * samples[j];
            }
        });
    }
}

// ---- Pass 7: emission ---------------------------------------------------------------------------

namespace {

// The linear and cubic counts together give five levels, read from level 1 up. Each count sets the
// size of an EmissionRows array.
constexpr int kLinearEmissionLevels = 3; // levels 1 to 3, bilinear
constexpr int kCubicEmissionLevels = 2;  // levels 4 and 5, bicubic
// Scales the sum of all five emission levels before it is added to the accumulator.
constexpr float kEmissionWeight = 0.00134f;

// Ordered dither of the widest emission level, indexed (x mod 16) x 16 + (y mod 16).
constexpr uint8_t kDither[256] = {
    127, 194, 167, 79,  64,  173, 22,  83,  167, 105, 119, 250, 201, 34,  214, 145, //
    233, 56,  13,  251, 203, 124, 243, 42,  216, 34,  73,  175, 133, 64,  185, 73,  //
    93,  156, 109, 144, 34,  98,  153, 138, 187, 238, 155, 46,  13,  102, 247, 0,   //
    28,  180, 46,  218, 183, 13,  212, 69,  13,  92,  126, 228, 211, 161, 117, 197, //
    134, 240, 121, 75,  234, 88,  53,  170, 109, 204, 59,  22,  86,  141, 38,  222, //
    81,  205, 13,  59,  160, 198, 129, 252, 0,   147, 176, 193, 244, 71,  173, 56,  //
    22,  168, 104, 139, 22,  114, 38,  220, 101, 231, 77,  34,  113, 13,  189, 96,  //
    253, 148, 227, 190, 246, 174, 66,  155, 28,  50,  164, 131, 217, 151, 232, 128, //
    115, 69,  34,  50,  93,  13,  209, 85,  192, 120, 248, 64,  90,  28,  208, 42,  //
    0,   200, 215, 79,  125, 148, 239, 136, 181, 22,  206, 13,  185, 108, 59,  179, //
    90,  130, 159, 182, 235, 42,  106, 0,   56,  99,  226, 140, 157, 237, 77,  165, //
    249, 28,  105, 13,  61,  170, 224, 75,  202, 163, 114, 81,  46,  22,  137, 223, //
    189, 53,  219, 142, 196, 28,  122, 154, 254, 42,  28,  242, 196, 210, 119, 38,  //
    149, 86,  118, 245, 71,  96,  213, 13,  88,  178, 66,  129, 171, 0,   99,  69,  //
    178, 13,  207, 38,  159, 187, 50,  132, 236, 146, 191, 95,  53,  229, 163, 241, //
    46,  225, 102, 135, 0,   230, 110, 199, 61,  0,   221, 22,  150, 83,  112, 22,  //
};

// One set of row buffers per emission level, per thread. render fills them with begin for each
// tile.
struct EmissionRows {
    ColourLevelRows linear[kLinearEmissionLevels];
    ColourLevelRows cubic[kCubicEmissionLevels];
    void carve(Arena& arena, int maxWidth) {
        // The final argument is false for the bilinear levels and true for the bicubic ones.
        for (ColourLevelRows& l : linear) l.carve(arena, maxWidth, false);
        for (ColourLevelRows& c : cubic) c.carve(arena, maxWidth, true);
    }
};

// The dither's scale of pixel (x, y): n = 1 + 0.003 x (T - 127.5), from 0.6175 to 1.3825.
inline float ditherScale(int x, int y) { return 1.0f + 0.003f * (float(kDither[(x & 15) * 16 + (y & 15)]) - 127.5f); }

// catmullRom and combineCubic for four pixels, one per 128-bit lane.
[[MIVRA_PBR_WIDE]] inline f16 combineCubic4x4(const f4* const* rows, int i, float t) {
    const f16 p0 = _mm512_loadu_ps(rows[0] + i), p1 = _mm512_loadu_ps(rows[1] + i);
    const f16 p2 = _mm512_loadu_ps(rows[2] + i), p3 = _mm512_loadu_ps(rows[3] + i);
    // Catmull-Rom coefficients in p0 to p3. The curve passes through p1 at t = 0 and through p2 at
    // t = 1, since a + b + c sums to p2 − p1.
    const f16 a = add16(sub16(add16(mul16(splat16(-0.5f), p0), mul16(splat16(1.5f), p1)), mul16(splat16(1.5f), p2)),
                        mul16(splat16(0.5f), p3));
    const f16 b = sub16(add16(sub16(p0, mul16(splat16(2.5f), p1)), mul16(splat16(2.0f), p2)), mul16(splat16(0.5f), p3));
    const f16 c = add16(mul16(splat16(-0.5f), p0), mul16(splat16(0.5f), p2));
    const float t2 = t * t, t3 = t2 * t;
    const f16 v = add16(add16(add16(mul16(a, splat16(t3)), mul16(b, splat16(t2))), mul16(c, splat16(t))), p1);
    // Clamps the result to [0, 65535]; Catmull-Rom can overshoot below zero near sharp edges.
    return min16(max16(v, _mm512_setzero_ps()), splat16(65535.0f));
}

// The emission pass's four-wide body below, four pixels a step over the first `count` pixels of
// row y (x0 its first column).
[[gnu::target(MIVRA_TARGET_512)]] void emissionRowWide(const f4* const* upper, const f4* const* lower,
                                                       const LinearTap* linearTaps, const f4* const (*cubicRows)[4],
                                                       const float* cubicT, int count, int x0, int y, RGBAf* acc) {
    const f16 weight = splat16(kEmissionWeight);
    // Each f16 holds four pixels of four channels, so the step is four pixels.
    for (int i = 0; i < count; i += 4) {
        f16 sum;
        for (int k = 0; k < kLinearEmissionLevels; ++k) {
            const f16 l = add16(mul16(_mm512_loadu_ps(lower[k] + i), splat16(linearTaps[k].t)),
                                mul16(_mm512_loadu_ps(upper[k] + i), splat16(linearTaps[k].u)));
            // sum is first set at k == 0, so it is never read before it has a value.
            sum = k == 0 ? l : add16(sum, l);
        }
        // The first cubic level enters the sum and gets the plain weight.
        sum = add16(sum, combineCubic4x4(cubicRows[0], i, cubicT[0]));
        // Only the widest level is dithered. Each pixel's scale fills its own 128-bit lane.
        const __m128 n = _mm_setr_ps(ditherScale(x0 + i, y), ditherScale(x0 + i + 1, y), ditherScale(x0 + i + 2, y),
                                     ditherScale(x0 + i + 3, y));
        const f16 weightedN = mul16(weight, spreadQuarter(_mm512_castps128_ps512(n), 0));
        float* a = &acc[i].r;
        // acc += weight × (three linear levels + first cubic level) + weight × n × second cubic
        // level, the same as the scalar tail.
        const f16 add = add16(mul16(weight, sum), mul16(weightedN, combineCubic4x4(cubicRows[1], i, cubicT[1])));
        _mm512_storeu_ps(a, add16(_mm512_loadu_ps(a), add));
    }
}

} // namespace

PassEmissiveContribution::PassEmissiveContribution(int numThreads) : CompositorPass(numThreads) {}

void PassEmissiveContribution::resizeBuffers(int, int, int maxTileWidth, int) {
    // Sizes each thread's EmissionRows for maxTileWidth. The returned stride is kept so
    // perThreadSamplers can find a thread's block.
    stride_ = makePerThreadSamplers<EmissionRows>(scratch_, numThreads(), maxTileWidth);
}

void PassEmissiveContribution::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const Mipmap<RGBA>& diffuse = *buffers.diffuse;
    // Each thread has its own accumulator. It is indexed by the tile's own rows, starting at
    // tile.minY.
    OwnedImage<RGBAf>& accumulator = *buffers.accumulators[threadIndex];
    const int width = tile.maxX - tile.minX;
    EmissionRows& rows = perThreadSamplers<EmissionRows>(scratch_, stride_, threadIndex);
    const int last = diffuse.numLevels() - 1;
    // Clamps level indices to the last one. With four levels (last = 3), the linear levels are 1,
    // 2, 3 and the cubic ones 3, 3. A one-level mipmap uses level 0 throughout.
    auto levelFor = [last](int k) { return k < last ? k : last; };
    for (int k = 0; k < kLinearEmissionLevels; ++k)
        rows.linear[k].begin(diffuse.level(levelFor(k + 1)), levelScale(levelFor(k + 1)), tile.minX, width);
    for (int k = 0; k < kCubicEmissionLevels; ++k) {
        // The cubic levels follow on after the three linear ones, at 4 and 5 before clamping.
        const int level = levelFor(k + 1 + kLinearEmissionLevels);
        rows.cubic[k].begin(diffuse.level(level), levelScale(level), tile.minX, width);
    }
    const f4 weight = splat(kEmissionWeight);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const f4* upper[kLinearEmissionLevels];
        const f4* lower[kLinearEmissionLevels];
        LinearTap linearTaps[kLinearEmissionLevels];
        for (int k = 0; k < kLinearEmissionLevels; ++k) {
            // Each linear level needs two source rows, upper and lower, and their weights for this
            // y.
            linearTaps[k] = rows.linear[k].linearRowTap(y);
            upper[k] = rows.linear[k].row(linearTaps[k].i0);
            lower[k] = rows.linear[k].row(linearTaps[k].i1);
        }
        const f4* cubicRows[kCubicEmissionLevels][4];
        float cubicT[kCubicEmissionLevels];
        for (int k = 0; k < kCubicEmissionLevels; ++k) {
            const CubicTap tap = rows.cubic[k].cubicRowTap(y);
            for (int r = 0; r < 4; ++r) cubicRows[k][r] = rows.cubic[k].row(tap.i[r]);
            cubicT[k] = tap.t;
        }
        // The accumulator row is tile-relative, while y and the dither use absolute coordinates.
        RGBAf* acc = accumulator.scanline(y - tile.minY);
        const int wide = wideSpan(width);
        if (wide > 0) emissionRowWide(upper, lower, linearTaps, cubicRows, cubicT, wide, tile.minX, y, acc);
        // The tail goes one pixel at a time, since each f4 is already one whole pixel.
        for (int i = wide; i < width; ++i) {
            f4 sum = combineLinear(upper[0][i], lower[0][i], linearTaps[0]);
            for (int k = 1; k < kLinearEmissionLevels; ++k) sum = sum + combineLinear(upper[k][i], lower[k][i], linearTaps[k]);
            const f4* const* q4 = cubicRows[0];
            const f4* const* q5 = cubicRows[1];
            sum = sum + combineCubic(q4[0][i], q4[1][i], q4[2][i], q4[3][i], cubicT[0]);
            // The dither scale for the second cubic level depends on the pixel's absolute
            // position, so neighbouring tiles line up.
            const float n = ditherScale(tile.minX + i, y);
            f4* a = reinterpret_cast<f4*>(acc + i);
            *a = *a + (weight * sum + (weight * splat(n)) * combineCubic(q5[0][i], q5[1][i], q5[2][i], q5[3][i], cubicT[1]));
        }
    }
}

// ---- Pass 8: tone map and conversion to bytes ---------------------------------------------------

namespace {
// Luminance weights of the light that spills over the threshold.
constexpr float kLumaRed = 0.212654993f, kLumaGreen = 0.715157986f, kLumaBlue = 0.072186999f;
// Just below 256: 1.0 gives 255, 0.5 gives 127.
constexpr float kToBytes = 255.990005f;

// The tone map's four-wide body below, four pixels a step (one per 128-bit lane) over the first
// `count` pixels of a row.
[[gnu::target(MIVRA_TARGET_512)]] void toneMapRowWide(const RGBAf* acc, int count, RGBA* out, float threshold,
                                                      float ratio) {
    // The ratio is divided by three once, outside the loop.
    const f16 t = splat16(threshold), spill = splat16(ratio / 3.0f), zero = _mm512_setzero_ps();
    for (int i = 0; i < count; i += 4) {
        const f16 p = _mm512_loadu_ps(&acc[i].r);
        // How far each channel is above the threshold. The max with zero second turns a NaN excess
        // into zero.
        const f16 over = max16(sub16(p, t), zero);
        // Broadcasts the red, green and blue excess of each pixel across its own 128-bit lane, so
        // every channel of a pixel gets the same spill.
        const f16 e = mul16(spill, add16(add16(mul16(splat16(kLumaRed), _mm512_permute_ps(over, 0x00)),
                                               mul16(splat16(kLumaGreen), _mm512_permute_ps(over, 0x55))),
                                         mul16(splat16(kLumaBlue), _mm512_permute_ps(over, 0xAA))));
        const f16 v = min16(max16(mul16(add16(p, e), splat16(kToBytes)), zero), splat16(255.0f));
        // Narrows each 32-bit value to a byte. The clamp above keeps every value within 0 to 255.
        const __m128i bytes = _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(v));
        // Alpha is computed along with the others but then forced to 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(bytes, _mm_set1_epi32(int(0xFF000000u))));
    }
}
} // namespace

void PassClampAndConvertTo8bit::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const OwnedImage<RGBAf>& accumulator = *buffers.accumulators[threadIndex];
    const ImageRef<RGBA>& output = *buffers.output;
    const int width = tile.maxX - tile.minX;
    const f4 t = splat(threshold), spill = splat(ratio / 3.0f);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const RGBAf* acc = accumulator.scanline(y - tile.minY);
        // The output is indexed by absolute column, and the accumulator is not.
        RGBA* out = output.scanline(y) + tile.minX;
        const int wide = wideSpan(width);
        if (wide > 0) toneMapRowWide(acc, wide, out, threshold, ratio);
        forEachGroup(wide, width, [&](int i, int n) {
            // The unused lanes of a short group are zero, so the transpose and the math stay
            // defined; memcpy below writes only n pixels.
            f4 p[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
            // An aligned load, so every accumulator pixel has to sit on a 16-byte boundary.
            for (int j = 0; j < n; ++j) p[j] = _mm_load_ps(&acc[i + j].r);
            _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]); // now red, green, blue, alpha of four pixels
            const f4 zero = _mm_setzero_ps();
            // max(0, c - t) with the zero second: a NaN channel spills nothing.
            const f4 e = spill * ((splat(kLumaRed) * max4(p[0] - t, zero) + splat(kLumaGreen) * max4(p[1] - t, zero)) +
                                  splat(kLumaBlue) * max4(p[2] - t, zero));
            __m128i bytes[3];
            for (int c = 0; c < 3; ++c) {
                // Clamped as floats first: NaN and values far out of range become 0 and 255.
                const f4 v = min4(max4((p[c] + e) * splat(kToBytes), zero), splat(255.0f));
                bytes[c] = _mm_cvttps_epi32(v);
            }
            // Packs each pixel as red in the low byte, then green and blue, with alpha 255 in the
            // top byte.
            const __m128i packed = _mm_or_si128(_mm_or_si128(bytes[0], _mm_slli_epi32(bytes[1], 8)),
                                                _mm_or_si128(_mm_slli_epi32(bytes[2], 16), _mm_set1_epi32(int(0xFF000000u))));
            uint32_t pixels[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), packed);
            // Copies only n pixels, so a short last group never writes past the tile's right edge.
            std::memcpy(out + i, pixels, size_t(n) * 4);
        });
    }
}

} // namespace mivra
