/*
 * Resamples pictures to an element's size, picks a filmstrip frame from a normalised value, blends
 * straight-alpha pictures over the raw map and tests clicks against an inscribed disc.
 * `FilmstripCache` keeps one strip of n frames at the element's size: `reflow` sizes it and clears
 * every cached flag, and `cacheImage` fills a frame's band on first use so that `frame` returns
 * it.
 */
#include "mivra/flatwidgets/filmstrip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mivra {

namespace {
// x / 255, truncated, for x up to 255 × 255.
inline uint32_t divideBy255(uint32_t x) { return (x * 32897u) >> 23; }
} // namespace

bool resamplePicture(ImageResizer& resizer, PictureKind kind, ImageRef<RGBA> source, ImageRef<RGBA> target) {
    // Equal sizes copy row by row and succeed even when empty; the size check below only guards
    // the resampler.
    if (source.w == target.w && source.h == target.h) {
        for (int y = 0; y < source.h; ++y) std::memcpy(target.scanline(y), source.scanline(y), size_t(source.w) * sizeof(RGBA));
        return true;
    }
    if (source.w <= 0 || source.h <= 0 || target.w <= 0 || target.h <= 0) return false;
    return kind == PictureKind::straightAlphaSRGB ? resizer.resizeImageSRGBWithAlpha(source, target)
                                                  : resizer.resizeImageGeneric(source, target);
}

int filmstripFrameIndex(int frameCount, double normalized) {
    // Example: 10 frames at 0.5 give round(4.5) = 5; a value above 1 lands past the last frame and
    // is clamped below.
    const float x = std::round(float(frameCount - 1) * float(normalized)); // halves away from zero
    // Written as a negated comparison so that NaN, which fails every comparison, also gives frame
    // 0.
    if (!(x >= 0)) return 0;
    return x >= float(frameCount - 1) ? frameCount - 1 : int(x);
}

void blendPictureRow(RGBA* destination, const RGBA* source, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t a = source[x].a;
        if (a == 0) continue; // (0 + d × 255) / 255 = d
        uint8_t* d = &destination[x].r;
        const uint8_t* s = &source[x].r;
        // Example: source 200 with a = 128 over destination 100 gives (25600 + 12700) / 255 = 150;
        // the alpha byte is blended the same way, a × a plus the destination's share.
        for (int c = 0; c < 4; ++c) d[c] = uint8_t(divideBy255(s[c] * a + d[c] * (255 - a)));
    }
}

void blendPictureOverRaw(const UIElement& element, ImageRef<RGBA> picture, ImageRef<RGBA> rawMap,
                         std::span<const box2i> dirtyRects) {
    // The raw map starts inside the element when the element reaches past the UI's left or top.
    const box2i p = element.position();
    // Example: an element at minX = -10 has its picture column 10 on raw column 0, so ox = 10.
    const int ox = p.minX < 0 ? -p.minX : 0, oy = p.minY < 0 ? -p.minY : 0;
    for (const box2i& r : dirtyRects) {
        const box2i local = r.translate(ox, oy).intersection(box2i(0, 0, picture.w, picture.h));
        if (local.empty() || local.minX >= local.maxX || local.minY >= local.maxY) continue;
        for (int y = local.minY; y < local.maxY; ++y)
            blendPictureRow(rawMap.scanline(y - oy) + (local.minX - ox), picture.scanline(y) + local.minX, local.width());
    }
}

bool insideInscribedDisc(int width, int height, int x, int y) {
    const int s = std::min(width, height);
    const int x0 = width > height ? (width - height) / 2 : 0;
    const int y0 = width > height ? 0 : (height - width) / 2;
    // Example: 10 × 6 gives s = 6, x0 = 2, centre (4.5, 2.5) and radius 3, so pixel (4, 0), about
    // 2.55 away, is inside.
    const float cx = float(x0 + x0 + s - 1) / 2.0f, cy = float(y0 + y0 + s - 1) / 2.0f;
    const float dx = float(x) - cx, dy = float(y) - cy;
    return std::sqrt(dx * dx + dy * dy) < float(s) / 2.0f;
}

FilmstripCache::FilmstripCache(OwnedImage<RGBA>* source, int frameCount, PictureKind kind)
    : source_(source), frameCount_(std::max(1, frameCount)), kind_(kind) {
    // Integer division: 1000 rows in 3 frames give 333-row frames, and the last row is never read.
    sourceFrameHeight_ = source_ ? source_->height() / frameCount_ : 0;
    cached_.resize(size_t(frameCount_));
    std::fill(cached_.begin(), cached_.end(), false);
}

void FilmstripCache::reflow(int width, int height) {
    if (width == frameWidth_ && height == frameHeight_) return;
    frameWidth_ = width;
    frameHeight_ = height;
    // A strip of n H rows: saturated, so that an absurd height is an allocation stop, not an overflow.
    const int64_t rows = std::min<int64_t>(int64_t(frameCount_) * std::max(0, height), INT32_MAX);
    strip_.size(std::max(0, width), int(rows));
    std::fill(cached_.begin(), cached_.end(), false);
}

void FilmstripCache::cacheImage(ImageResizer& resizer, int i) {
    if (i < 0 || i >= frameCount_ || cached_[size_t(i)]) return;
    // Set before the source checks, so a frame without a source is not retried until a reflow to a
    // new size clears the flags.
    cached_[size_t(i)] = true;
    if (!source_ || sourceFrameHeight_ <= 0) return;
    const ImageRef<RGBA> src = source_->toRef().crop(box2i(0, i * sourceFrameHeight_, source_->width(),
                                                          (i + 1) * sourceFrameHeight_));
    const ImageRef<RGBA> dst = frame(i);
    // A size the resampler refuses shows nothing rather than stale memory.
    if (!resamplePicture(resizer, kind_, src, dst))
        for (int y = 0; y < dst.h; ++y) std::fill_n(dst.scanline(y), dst.w, RGBA{});
    ++resampleCount_;
}

ImageRef<RGBA> FilmstripCache::frame(int i) const {
    return strip_.toRef().crop(box2i(0, i * frameHeight_, frameWidth_, (i + 1) * frameHeight_));
}

} // namespace mivra
