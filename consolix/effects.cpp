#include "consolix/effects.h"

#include <algorithm>
#include <cmath>

#include "consolix/console.h"
#include "consolix/noise.h"

namespace consolix {

mivra::RGBA toColorDifference(mivra::RGBA c) {
    const int r = c.r, g = c.g, b = c.b;
    // Arithmetic shifts of negative sums: the rounding towards minus infinity is part of the signal.
    const int y = (66 * r + 129 * g + 25 * b + 4096) >> 8;
    const int cb = ((-38 * r - 74 * g + 112 * b) >> 8) + 128;
    const int cr = ((127 * r - 106 * g - 21 * b) >> 8) + 128;
    return {uint8_t(y), uint8_t(cb), uint8_t(cr), c.a};
}

uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(v);
}

namespace {

// Double-precision reconstruction, rounded to float, truncated and clamped.
uint8_t fromDouble(double v) { return toByte(float(v)); }

constexpr int kStripeBoost = 8;

} // namespace

mivra::RGBA reconstructCrt(const mivra::RGBA* colorDiff, int width, int x, int y, int scaleX, int scaleY) {
    const mivra::RGBA self = colorDiff[size_t(y) * width + x];
    // The padding row below the picture completes the blocks of an odd height. On an odd width
    // the last column's block has no right column: the column itself stands in, rather than the
    // first pixel of the next row, which would bleed the far left edge into the right one (and
    // depend on pixels that an update of the right edge does not recompute).
    const size_t b = size_t(y & ~1) * width + size_t(x & ~1);
    const size_t right = (x & ~1) + 1 < width ? 1 : 0;
    const mivra::RGBA p0 = colorDiff[b], p1 = colorDiff[b + right], p2 = colorDiff[b + width],
                      p3 = colorDiff[b + width + right];
    int cb = (p0.g + p1.g + p2.g + p3.g + 2) >> 2;
    int cr = (p0.b + p1.b + p2.b + p3.b + 2) >> 2;

    if ((y / scaleY & 3) != 0) {
        cb = (cb & ~7) | NOISE_16x16[(x / scaleX) & 255] >> 5;
        cr = (cr & ~7) | NOISE_16x16[((x + 128) / scaleX) & 255] >> 5;
    }

    const double luma = (self.r - 16) * 1.1643835;
    const double cbd = cb - 128, crd = cr - 128;
    mivra::RGBA out{fromDouble(luma + 1.5960267857142858 * crd),
                    fromDouble(luma - 0.3917622900949136 * cbd - 0.8129676472377707 * crd),
                    fromDouble(luma + 2.017232142857143 * cbd), self.a};

    if (y % 3 != 0) {
        uint8_t& lit = x % 3 == 0 ? out.r : x % 3 == 1 ? out.g : out.b;
        lit = uint8_t(std::min(255, lit + kStripeBoost));
    }
    return out;
}

void blendTowards(float c[4], mivra::RGBA target, float t) {
    c[0] += t * (float(target.r) - c[0]);
    c[1] += t * (float(target.g) - c[1]);
    c[2] += t * (float(target.b) - c[2]);
    c[3] += t * (float(target.a) - c[3]);
}

void tonemap(float c[4], float ratio) {
    // 0.3333 rather than a third: the spill is a little short of an even share.
    const float excess =
        (std::max(0.0f, c[0] - 255) + std::max(0.0f, c[1] - 255) + std::max(0.0f, c[2] - 255)) * 0.3333f * ratio;
    c[0] += excess;
    c[1] += excess;
    c[2] += excess;
}

void CSX_Console::applyEffects(const rect_t& changed) {
    rect_t r = changed;
    if (effectsAllDirty_) {
        r = {0, 0, outWidth_, outHeight_};
        effectsAllDirty_ = false;
    }
    if (r.empty() || !postBlock_) return;
    r = r.grown(kernelSize_ / 2).clipped(postWidth_, postHeight_);
    if (r.empty()) return;
    const int W = postWidth_, H = postHeight_;
    const CSX_Options& o = options_;

    if (o.crtEmulation) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                colorDiff_[size_t(y) * W + x] = toColorDifference(post_[size_t(y) * W + x]);
        if (r.bottom == H) std::copy_n(colorDiff_ + size_t(H - 1) * W, W, colorDiff_ + size_t(H) * W);
    }

    const float cx = o.vignetteCenterX * float(W - 1), cy = o.vignetteCenterY * float(H - 1);
    const float radius = std::sqrt(float(W) * float(W) + float(H) * float(H)) * o.vignetteSize * 0.5f;
    for (int y = r.top; y < r.bottom; ++y) {
        const float dy2 = (cy - float(y)) * (cy - float(y));
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = size_t(y) * W + x;
            const mivra::RGBA f = o.crtEmulation ? reconstructCrt(colorDiff_, W, x, y, scaleX_, scaleY_) : post_[i];
            const mivra::RGBAf& g = glow_[i];
            float c[4] = {g.r * o.blurAmount + float(f.r), g.g * o.blurAmount + float(f.g),
                          g.b * o.blurAmount + float(f.b), g.a * o.blurAmount + float(f.a)};
            if (o.vignette) {
                const float d = std::sqrt((cx - float(x)) * (cx - float(x)) + dy2) / radius;
                blendTowards(c, o.vignetteColor, std::min(1.0f, d) * o.vignetteAmount);
            }
            if (o.tonemapping) tonemap(c, o.tonemappingRatio);
            effects_[i] = {toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3])};
        }
    }
}

} // namespace consolix
