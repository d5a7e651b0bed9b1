// The passes that read the depth layer's shape: normals and curvature, ambient occlusion, and
// the oblique light with its shadow.

#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/gui/pbrmath.h"
#include "mivra/gui/pbrsampling.h"
#include "mivra/gui/pbrwide.h"

namespace mivra {

using namespace pbr;

namespace {

// Depth to the height units of the normal's filter.
constexpr float kDepthScale = 0.000214822765f;
// A normalised 3 x 3 Gaussian: centre, edge and corner weights.
constexpr float kCentre = 0.381110102f;
constexpr float kEdge = 0.118115529f;
constexpr float kCorner = 0.0366069488f;
// The normal's z before normalisation: how flat slopes look.
constexpr float kNormalZ = 0.382658839f;

// The normal pass's four-wide body below, sixteen pixels at a time over the first `count`
// pixels of a row.
[[gnu::target(MIVRA_TARGET_512)]] void normalRowWide(const float* above, const float* centre, const float* below,
                                                     int count, RGBf* normalRow, float* curvatureRow) {
    const f16 scale = splat16(kDepthScale);
    const __m512i every3 = _mm512_set_epi32(45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3, 0);
    for (int i = 0; i < count; i += kWide) {
        const f16 r00 = _mm512_loadu_ps(above + i), r10 = _mm512_loadu_ps(above + i + 1), r20 = _mm512_loadu_ps(above + i + 2);
        const f16 r01 = _mm512_loadu_ps(centre + i), r11 = _mm512_loadu_ps(centre + i + 1), r21 = _mm512_loadu_ps(centre + i + 2);
        const f16 r02 = _mm512_loadu_ps(below + i), r12 = _mm512_loadu_ps(below + i + 1), r22 = _mm512_loadu_ps(below + i + 2);
        const f16 d00 = mul16(r00, scale), d10 = mul16(r10, scale), d20 = mul16(r20, scale);
        const f16 d01 = mul16(r01, scale), d11 = mul16(r11, scale), d21 = mul16(r21, scale);
        const f16 d02 = mul16(r02, scale), d12 = mul16(r12, scale), d22 = mul16(r22, scale);
        const f16 edges = add16(add16(add16(d10, d01), d21), d12);
        const f16 corners = add16(add16(add16(d00, d20), d02), d22);
        const f16 m = add16(add16(mul16(splat16(kCentre), d11), mul16(splat16(kEdge), edges)), mul16(splat16(kCorner), corners));
        const f16 e00 = sub16(d00, m), e10 = sub16(d10, m), e20 = sub16(d20, m);
        const f16 e01 = sub16(d01, m), e21 = sub16(d21, m);
        const f16 e02 = sub16(d02, m), e12 = sub16(d12, m), e22 = sub16(d22, m);
        const f16 gx = add16(mul16(splat16(kEdge), sub16(e21, e01)),
                             mul16(splat16(kCorner), sub16(sub16(add16(e20, e22), e00), e02)));
        const f16 gy = add16(mul16(splat16(kEdge), sub16(e12, e10)),
                             mul16(splat16(kCorner), sub16(sub16(add16(e02, e22), e00), e20)));
        const f16 r = rsqrt16(add16(add16(mul16(gx, gx), mul16(gy, gy)), splat16(kNormalZ * kNormalZ)));
        float* normals = &normalRow[i].r;
        _mm512_i32scatter_ps(normals, every3, mul16(_mm512_xor_ps(gx, splat16(-0.0f)), r), 4);
        _mm512_i32scatter_ps(normals + 1, every3, mul16(gy, r), 4);
        _mm512_i32scatter_ps(normals + 2, every3, mul16(splat16(kNormalZ), r), 4);

        const f16 two = splat16(2.0f);
        const f16 across = add16(add16(sub16(add16(r00, r02), mul16(two, r01)), sub16(add16(r10, r12), mul16(two, r11))),
                                 sub16(add16(r20, r22), mul16(two, r21)));
        const f16 along = add16(add16(add16(sub16(r00, mul16(two, r10)), r20), add16(sub16(r01, mul16(two, r11)), r21)),
                                add16(sub16(r02, mul16(two, r12)), r22));
        const f16 ci = mul16(across, splat16(1.0f / 256)), cj = mul16(along, splat16(1.0f / 256));
        _mm512_storeu_ps(curvatureRow + i, add16(mul16(ci, ci), mul16(cj, cj)));
    }
}

} // namespace

// ---- Pass 1: normal and curvature ---------------------------------------------------------------

PassComputeNormal::PassComputeNormal(int numThreads) : CompositorPass(numThreads) {}

void PassComputeNormal::resizeBuffers(int, int, int maxTileWidth, int) {
    // Columns x0 - 1 to x1 of three rows, and room for the last group to read a whole vector.
    stride_ = size_t(maxTileWidth + 8 + 3) / 4 * 4;
    depthRows_.resize(size_t(numThreads()) * 3 * stride_);
    std::memset(depthRows_.data(), 0, depthRows_.length() * sizeof(float));
}

void PassComputeNormal::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const OwnedImage<L16>& depth = buffers.depth->level(0);
    fatalUnless(depth.border() >= 1 && depth.borderRight() >= 2, "PassComputeNormal: depth level 0 needs its margin");
    const int width = tile.maxX - tile.minX;
    float* rows = depthRows_.data() + size_t(threadIndex) * 3 * stride_;
    // Raw depth of columns x0 - 1 to x1 of UI row y, as floats (exact: below 2^16).
    auto fetch = [&](float* row, int y) {
        const L16* src = depth.scanline(y) + tile.minX - 1;
        for (int i = 0; i < width + 2; ++i) row[i] = float(src[i].l);
    };
    float* above = rows;
    float* centre = rows + stride_;
    float* below = rows + 2 * stride_;
    fetch(above, tile.minY - 1);
    fetch(centre, tile.minY);

    OwnedImage<RGBf>& normals = *buffers.normals[threadIndex];
    OwnedImage<Lf>& curvatures = *buffers.curvatures[threadIndex];
    const f4 scale = splat(kDepthScale);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        fetch(below, y + 1);
        RGBf* normalRow = normals.scanline(y - tile.minY);
        float* curvatureRow = &curvatures.scanline(y - tile.minY)->l;
        const int wide = wideSpan(width);
        if (wide > 0) normalRowWide(above, centre, below, wide, normalRow, curvatureRow);
        forEachGroup(wide, width, [&](int i, int n) {
            // Raw values: r<column><row>, columns and rows -1, 0, +1 as 0, 1, 2.
            const f4 r00 = _mm_loadu_ps(above + i), r10 = _mm_loadu_ps(above + i + 1), r20 = _mm_loadu_ps(above + i + 2);
            const f4 r01 = _mm_loadu_ps(centre + i), r11 = _mm_loadu_ps(centre + i + 1), r21 = _mm_loadu_ps(centre + i + 2);
            const f4 r02 = _mm_loadu_ps(below + i), r12 = _mm_loadu_ps(below + i + 1), r22 = _mm_loadu_ps(below + i + 2);
            const f4 d00 = r00 * scale, d10 = r10 * scale, d20 = r20 * scale;
            const f4 d01 = r01 * scale, d11 = r11 * scale, d21 = r21 * scale;
            const f4 d02 = r02 * scale, d12 = r12 * scale, d22 = r22 * scale;
            const f4 edges = ((d10 + d01) + d21) + d12;
            const f4 corners = ((d00 + d20) + d02) + d22;
            const f4 m = (splat(kCentre) * d11 + splat(kEdge) * edges) + splat(kCorner) * corners;
            // The slopes of the differences from the local mean.
            const f4 e00 = d00 - m, e10 = d10 - m, e20 = d20 - m;
            const f4 e01 = d01 - m, e21 = d21 - m;
            const f4 e02 = d02 - m, e12 = d12 - m, e22 = d22 - m;
            const f4 gx = splat(kEdge) * (e21 - e01) + splat(kCorner) * (((e20 + e22) - e00) - e02);
            const f4 gy = splat(kEdge) * (e12 - e10) + splat(kCorner) * (((e02 + e22) - e00) - e20);
            const f4 r = rsqrt4((gx * gx + gy * gy) + splat(kNormalZ * kNormalZ));
            const f4 nx = -gx * r, ny = gy * r, nz = splat(kNormalZ) * r;

            // Second differences of the raw depth across and along the rows.
            const f4 two = splat(2.0f);
            const f4 across = (((r00 + r02) - two * r01) + ((r10 + r12) - two * r11)) + ((r20 + r22) - two * r21);
            const f4 along = (((r00 - two * r10) + r20) + ((r01 - two * r11) + r21)) + ((r02 - two * r12) + r22);
            const f4 ci = across * splat(1.0f / 256), cj = along * splat(1.0f / 256);
            store4(curvatureRow + i, ci * ci + cj * cj, n);

            float xs[4], ys[4], zs[4];
            _mm_storeu_ps(xs, nx);
            _mm_storeu_ps(ys, ny);
            _mm_storeu_ps(zs, nz);
            for (int j = 0; j < n; ++j) normalRow[i + j] = RGBf{xs[j], ys[j], zs[j]};
        });
        float* recycled = above;
        above = centre;
        centre = below;
        below = recycled;
    }
}

// ---- Pass 2: ambient occlusion ------------------------------------------------------------------

namespace {
constexpr int kOcclusionLevels = 4;
// 1 / 23040: how far below the blurred surroundings a pixel must lie to be fully occluded.
constexpr float kOcclusionOffset = 23040.0f;
constexpr float kOcclusionScale = 4.34027788e-05f;

// The row samplers of the occlusion pass in one thread's block.
struct OcclusionRows {
    DepthLevelRows levels[kOcclusionLevels];
    void carve(Arena& arena, int maxWidth) {
        for (DepthLevelRows& l : levels) l.carve(arena, maxWidth);
    }
};

// The occlusion pass's four-wide body below, sixteen pixels at a time over the first `count`
// pixels of a row.
[[gnu::target(MIVRA_TARGET_512)]] void occlusionRowWide(const float* const* upper, const float* const* lower,
                                                        const LinearTap* rowTaps, const L16* d0, int count,
                                                        const RGBA* colour, RGBAf* light, float amount) {
    for (int i = 0; i < count; i += kWide) {
        f16 sum = _mm512_setzero_ps();
        for (int k = 0; k < kOcclusionLevels; ++k) {
            const f16 l = add16(mul16(_mm512_loadu_ps(lower[k] + i), splat16(rowTaps[k].t)),
                                mul16(_mm512_loadu_ps(upper[k] + i), splat16(rowTaps[k].u)));
            sum = k == 0 ? l : add16(sum, l);
        }
        const f16 here = _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d0 + i))));
        const f16 occlusion =
            clamp01(mul16(add16(sub16(here, mul16(sum, splat16(0.25f))), splat16(kOcclusionOffset)), splat16(kOcclusionScale)));
        for (int q = 0; q < 4; ++q) {
            float* a = &light[i + 4 * q].r;
            const f16 d = div16(pixels4x4(colour + i + 4 * q), splat16(255.0f));
            _mm512_storeu_ps(a, add16(_mm512_loadu_ps(a), mul16(mul16(d, spreadQuarter(occlusion, q)), splat16(amount))));
        }
    }
}
} // namespace

PassAmbientOcclusion::PassAmbientOcclusion(int numThreads) : CompositorPass(numThreads) {}

void PassAmbientOcclusion::resizeBuffers(int, int, int maxTileWidth, int) {
    stride_ = makePerThreadSamplers<OcclusionRows>(scratch_, numThreads(), maxTileWidth);
}

void PassAmbientOcclusion::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const Mipmap<L16>& depth = *buffers.depth;
    const int width = tile.maxX - tile.minX;
    OcclusionRows& samplers = perThreadSamplers<OcclusionRows>(scratch_, stride_, threadIndex);
    const int last = depth.numLevels() - 1;
    for (int k = 0; k < kOcclusionLevels; ++k) {
        const int level = k + 1 < last ? k + 1 : last;
        samplers.levels[k].begin(depth.level(level), levelScale(level), tile.minX, width);
    }

    const OwnedImage<L16>& depth0 = depth.level(0);
    const f4 weight = splat(amount);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        const float* upper[kOcclusionLevels];
        const float* lower[kOcclusionLevels];
        LinearTap rowTaps[kOcclusionLevels];
        for (int k = 0; k < kOcclusionLevels; ++k) {
            rowTaps[k] = samplers.levels[k].rowTap(y);
            upper[k] = samplers.levels[k].row(rowTaps[k].i0);
            lower[k] = samplers.levels[k].row(rowTaps[k].i1);
        }
        const L16* d0 = depth0.scanline(y) + tile.minX;
        const TileRow row(buffers, threadIndex, tile, y);
        const int wide = wideSpan(width);
        if (wide > 0) occlusionRowWide(upper, lower, rowTaps, d0, wide, row.colour, row.light, amount);
        forEachGroup(wide, width, [&](int i, int n) {
            f4 sum = _mm_setzero_ps();
            for (int k = 0; k < kOcclusionLevels; ++k) {
                const f4 l = combineLinear(load4(upper[k] + i, n), load4(lower[k] + i, n), rowTaps[k]);
                sum = k == 0 ? l : sum + l;
            }
            uint16_t h[4] = {};
            for (int j = 0; j < n; ++j) h[j] = d0[i + j].l;
            const f4 here = _mm_setr_ps(h[0], h[1], h[2], h[3]);
            const f4 occlusion =
                min4(max4(((here - sum * splat(0.25f)) + splat(kOcclusionOffset)) * splat(kOcclusionScale), _mm_setzero_ps()),
                     splat(1.0f));
            for (int j = 0; j < n; ++j) {
                f4* a = reinterpret_cast<f4*>(row.light + i + j);
                *a = *a + (pixel4(row.colour[i + j]) / splat(255.0f)) * broadcast(occlusion, j) * weight;
            }
        });
    }
}

// ---- Pass 3: oblique light and its shadow -------------------------------------------------------

namespace {
constexpr int kShadowReach = 10;
// 0.78^k for k = 1 to 10.
constexpr float kShadowWeights[kShadowReach] = {0.779999971f, 0.608399987f, 0.474552006f, 0.370150566f,
                                                0.288717449f, 0.225199595f, 0.175655693f, 0.137011439f,
                                                0.106868923f, 0.0833577588f};
// 1 / (1.7 x the sum of the weights), so the light's factor stays within [0, 1].
constexpr float kShadowNormalisation = 0.181000292f;
constexpr float kLeftWeight = 0.7f;

// The pass's four-wide body below, sixteen pixels at a time over the first `count` pixels of a
// row; rows[k] is the row k above, from the tile's first column.
[[gnu::target(MIVRA_TARGET_512)]] void shadowRowWide(const float* const* rows, int count, const RGBA* colour,
                                                     RGBAf* light, vec3f lightColour) {
    const f16 rgb = lightColour16(lightColour.x, lightColour.y, lightColour.z);
    for (int i = 0; i < count; i += kWide) {
        const f16 height = _mm512_loadu_ps(rows[0] + i);
        f16 sum = _mm512_setzero_ps();
        for (int k = 1; k <= kShadowReach; ++k) {
            const f16 raised = add16(height, splat16(float(k)));
            const f16 tr = sub16(raised, _mm512_loadu_ps(rows[k] + i + k));
            const f16 tl = sub16(raised, _mm512_loadu_ps(rows[k] + i - k));
            f16 fr, fl;
            if (k <= 8) {
                fr = add16(mul16(tr, splat16(6.51041628e-05f)), splat16(1.0f));
                fl = add16(mul16(tl, splat16(6.51041628e-05f)), splat16(1.0f));
            } else {
                fr = mul16(add16(tr, splat16(15360.0f)), splat16(6.51041701e-05f));
                fl = mul16(add16(tl, splat16(15360.0f)), splat16(6.51041701e-05f));
            }
            const f16 term = mul16(splat16(kShadowWeights[k - 1]), add16(clamp01(fr), mul16(splat16(kLeftWeight), clamp01(fl))));
            sum = k == 1 ? term : add16(sum, term);
        }
        addLight16<false>(light + i, colour + i, rgb, mul16(splat16(kShadowNormalisation), sum));
    }
}
} // namespace

void PassObliqueShadowLight::resizeBuffers(int, int, int maxTileWidth, int) {
    // A ring of the rows y - 10 to y; each row covers the tile's columns and the reach beyond,
    // and a last group of four may read three floats past that.
    stride_ = size_t(maxTileWidth + 2 * kShadowReach + 3 + 3) / 4 * 4;
    depthRows_.resize(size_t(numThreads()) * size_t(kShadowReach + 1) * stride_);
    std::memset(depthRows_.data(), 0, depthRows_.length() * sizeof(float));
}

void PassObliqueShadowLight::render(int threadIndex, box2i tile, const CompositorPassBuffers& buffers) {
    const OwnedImage<L16>& depth = buffers.depth->level(0);
    const int width = tile.maxX - tile.minX;
    const int lastColumn = depth.width() - 1;
    const int ringRows = kShadowReach + 1;
    float* ring = depthRows_.data() + size_t(threadIndex) * size_t(ringRows) * stride_;
    // Row r of the layer, columns x0 - 10 to x1 + 9 clamped to the layer, lives in slot r mod 11:
    // the rows a pixel row needs, max(y - k, 0) for k up to 10 and y itself, are 11 consecutive
    // ones at most, so they never share a slot.
    auto slot = [&](int r) { return ring + size_t(r % ringRows) * stride_; };
    auto fetch = [&](int r) {
        float* out = slot(r);
        const L16* src = depth.scanline(r);
        for (int i = 0; i < width + 2 * kShadowReach; ++i) {
            const int x = tile.minX - kShadowReach + i;
            out[i] = float(src[x < 0 ? 0 : x > lastColumn ? lastColumn : x].l);
        }
    };
    const int firstRow = tile.minY - kShadowReach > 0 ? tile.minY - kShadowReach : 0;
    for (int r = firstRow; r < tile.minY; ++r) fetch(r);

    const f4 colour = _mm_setr_ps(color.x, color.y, color.z, 0);
    for (int y = tile.minY; y < tile.maxY; ++y) {
        fetch(y);
        const float* rows[kShadowReach + 1];
        for (int k = 0; k <= kShadowReach; ++k) rows[k] = slot(y - k > 0 ? y - k : 0) + kShadowReach;
        const TileRow row(buffers, threadIndex, tile, y);
        const int wide = wideSpan(width);
        if (wide > 0) shadowRowWide(rows, wide, row.colour, row.light, color);
        forEachGroup(wide, width, [&](int i, int n) {
            const f4 height = _mm_loadu_ps(rows[0] + i);
            f4 sum = _mm_setzero_ps();
            for (int k = 1; k <= kShadowReach; ++k) {
                // The depths k pixels up and k to the right and to the left (clamped to the layer).
                const f4 raised = height + splat(float(k));
                const f4 tr = raised - _mm_loadu_ps(rows[k] + i + k), tl = raised - _mm_loadu_ps(rows[k] + i - k);
                // f(t) = clamp(1 + t / 15360, 0, 1), in the two forms the light was tuned with.
                f4 fr, fl;
                if (k <= 8) {
                    fr = tr * splat(6.51041628e-05f) + splat(1.0f);
                    fl = tl * splat(6.51041628e-05f) + splat(1.0f);
                } else {
                    fr = (tr + splat(15360.0f)) * splat(6.51041701e-05f);
                    fl = (tl + splat(15360.0f)) * splat(6.51041701e-05f);
                }
                fr = min4(max4(fr, _mm_setzero_ps()), splat(1.0f));
                fl = min4(max4(fl, _mm_setzero_ps()), splat(1.0f));
                const f4 term = splat(kShadowWeights[k - 1]) * (fr + splat(kLeftWeight) * fl);
                sum = k == 1 ? term : sum + term;
            }
            addLight(row.light + i, row.colour + i, colour, splat(kShadowNormalisation) * sum, n, LightOrder::colourFirst);
        });
    }
}

} // namespace mivra
