#include "consolix/effects.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "consolix/console.h"
#include "consolix/effectsrow.h"
#include "mivra/core/cpufeatures.h"

namespace consolix {

namespace {

// Evaluated by the compiler: nothing runs when the library loads, and the table is the same
// bits as the formula at run time (IEEE double and float, no contraction).
constexpr CrtTerms buildCrtTerms() {
    CrtTerms t{};
    for (int v = 0; v < 256; ++v) {
        t.luma[v] = (v - 16) * 1.1643835;
        t.greenCb[v] = 0.3917622900949136 * (v - 128);
        t.greenCr[v] = 0.8129676472377707 * (v - 128);
    }
    for (int y = 0; y < 256; ++y) {
        for (int c = 0; c < 256; ++c) {
            t.red[y][c] = toByte(float(t.luma[y] + 1.5960267857142858 * (c - 128)));
            t.blue[y][c] = toByte(float(t.luma[y] + 2.017232142857143 * (c - 128)));
        }
    }
    return t;
}

} // namespace

constinit const CrtTerms kCrtTerms = buildCrtTerms();

void tonemap(float c[4], float ratio) {
    // 0.3333 rather than a third: the spill is a little short of an even share.
    const float excess =
        (std::max(0.0f, c[0] - 255) + std::max(0.0f, c[1] - 255) + std::max(0.0f, c[2] - 255)) * 0.3333f * ratio;
    c[0] += excess;
    c[1] += excess;
    c[2] += excess;
}

namespace {

inline __m128 toFloats(mivra::RGBA p) {
    const uint32_t bits = std::bit_cast<uint32_t>(p);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(bits))));
}

// Truncated and saturated per channel, as toByte: the minimum keeps NaN, which converts to the
// integer indefinite value and saturates to 0.
inline mivra::RGBA toPixel(__m128 c) {
    const __m128i i = _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(255.0f), c));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    return std::bit_cast<mivra::RGBA>(uint32_t(_mm_cvtsi128_si32(bytes)));
}

} // namespace

void effectsRowPixels(const EffectsRow& row, int from, int to) {
    const __m128 blurAmount = _mm_set1_ps(row.blurAmount);
    const __m128 vignetteColor = toFloats(row.vignetteColor);
    CrtChroma block{};
    for (int x = from; x < to; ++x) {
        mivra::RGBA f = row.post[x];
        if (row.colorDiff) {
            if (x == from || !(x & 1)) block = blockChroma(row.colorDiff, row.width, x, row.y); // shared by a pair
            const uint32_t dither = row.columnDither[x];
            const CrtPosition at{row.ditherRow, uint8_t(dither >> 8), uint8_t(dither >> 16),
                                 row.stripeRow ? row.columnStripe[x] : 0};
            f = reconstructCrt(row.colorDiff[size_t(row.y) * row.width + x], block, at);
        }
        __m128 c = toFloats(f);
        if (row.glow) c = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&row.glow[x].r), blurAmount), c);
        if (row.columnDistance2) {
            const float t =
                std::min(1.0f, std::sqrt(row.columnDistance2[x] + row.dy2) / row.vignetteRadius) * row.vignetteAmount;
            c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(vignetteColor, c)));
        }
        if (row.tonemapping) {
            alignas(16) float v[4];
            _mm_store_ps(v, c);
            tonemap(v, row.tonemappingRatio);
            c = _mm_load_ps(v);
        }
        row.effects[x] = toPixel(c);
    }
}

void effectsRow(const EffectsRow& row, int from, int to) {
    if (mivra::cpu::allows(mivra::cpu::kWide512))
        effectsRowWide(row, from, to);
    else
        effectsRowPixels(row, from, to);
}

void colorDifferenceRow(const mivra::RGBA* post, mivra::RGBA* out, int n) {
    if (mivra::cpu::allows(mivra::cpu::kWide512)) return colorDifferenceRowWide(post, out, n);
    for (int i = 0; i < n; ++i) out[i] = toColorDifference(post[i]);
}

rect_t CSX_Console::effectsArea(const rect_t& changed) {
    rect_t r = changed;
    if (effectsAllDirty_) {
        r = {0, 0, outWidth_, outHeight_};
        effectsAllDirty_ = false;
    }
    if (r.empty() || !postBlock_) return {};
    return r.grown(kernelSize_ / 2).clipped(postWidth_, postHeight_);
}

void CSX_Console::applyEffects(const rect_t& changed) { effectsOver(effectsArea(changed)); }

// Some rows of the effects area. Their colour difference is converted here, so a call must not
// end between the two rows of a block (which start at even rows) unless the area does.
void CSX_Console::effectsOver(const rect_t& r) {
    if (r.empty()) return;
    const int W = postWidth_, H = postHeight_;
    const CSX_Options& o = options_;

    EffectsRow row;
    row.width = W;
    if (o.crtEmulation) {
        for (int y = r.top; y < r.bottom; ++y)
            colorDifferenceRow(post_ + size_t(y) * W + r.left, colorDiff_ + size_t(y) * W + r.left, r.width());
        if (r.bottom == H) std::copy_n(colorDiff_ + size_t(H - 1) * W, W, colorDiff_ + size_t(H) * W);
        for (int x = r.left; x < r.right; ++x) {
            const CrtPosition at = crtPosition(x, 1, scaleX_, 1);
            columnDither_[x] = uint32_t(at.cb) << 8 | uint32_t(at.cr) << 16;
            columnStripe_[x] = at.stripe;
        }
        row.colorDiff = colorDiff_;
        row.columnDither = columnDither_.get();
        row.columnStripe = columnStripe_.get();
    }

    // Vignette: distance to the centre over half the diagonal times the size.
    const float cx = o.vignetteCenterX * float(W - 1), cy = o.vignetteCenterY * float(H - 1);
    if (o.vignette) {
        for (int x = r.left; x < r.right; ++x) columnDistance2_[x] = (cx - float(x)) * (cx - float(x));
        row.columnDistance2 = columnDistance2_.get();
        row.vignetteRadius = std::sqrt(float(W) * float(W) + float(H) * float(H)) * o.vignetteSize * 0.5f;
        row.vignetteAmount = o.vignetteAmount;
        row.vignetteColor = o.vignetteColor;
    }
    // A glow of zeros adds +0 or -0 to each channel, which changes nothing unless the weight is
    // infinite or NaN.
    const bool glowAddsNothing = glowIsZero_ && std::isfinite(o.blurAmount);
    row.blurAmount = o.blurAmount;
    row.tonemapping = o.tonemapping;
    row.tonemappingRatio = o.tonemappingRatio;

    for (int y = r.top; y < r.bottom; ++y) {
        const size_t at = size_t(y) * W;
        row.y = y;
        row.post = post_ + at;
        row.glow = glowAddsNothing ? nullptr : glow_ + at;
        row.effects = effects_ + at;
        row.dy2 = (cy - float(y)) * (cy - float(y));
        row.ditherRow = (y / scaleY_ & 3) != 0;
        row.stripeRow = y % 3 != 0;
        effectsRow(row, r.left, r.right);
    }
}

} // namespace consolix
