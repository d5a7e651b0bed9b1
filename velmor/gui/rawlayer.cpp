#include "velmor/gui/rawlayer.h"

#include <algorithm>
#include <cstring>

#include "mivra/graphics/resample.h"

namespace velmor {

using mivra::box2i;
using mivra::ImageRef;
using mivra::L16;
using mivra::OwnedImage;
using mivra::ResizeFilter;
using mivra::ResizeLayout;
using mivra::ResizeSampleType;
using mivra::RGBA;

namespace {

// Both layers resample with the sharp blend of Magic Kernels.
constexpr ResizeFilter kLayerFilter = ResizeFilter::mks2013HalfSharp;

// Rebuilds `resized` at w x h from `source` unless it already has that size: rows copied when the
// sizes agree, else resampled. True when it rebuilt it. A source the resampler refuses (an empty
// picture) gives a transparent copy, which draws nothing.
bool prepare(const OwnedImage<RGBA>& source, OwnedImage<RGBA>& resized, box2i position, ResizeLayout layout,
             ResizeSampleType type) {
    const int w = std::max(position.width(), 0);
    const int h = std::max(position.height(), 0);
    if (resized.width() == w && resized.height() == h) return false;
    resized.size(w, h);
    if (w == 0 || h == 0) return true;
    if (source.width() == w && source.height() == h) {
        for (int y = 0; y < h; ++y) std::memcpy(resized.scanline(y), source.scanline(y), size_t(w) * sizeof(RGBA));
    } else if (!mivra::resizeImage(source.toRef(), resized.toRef(), layout, type, kLayerFilter)) {
        for (int y = 0; y < h; ++y) std::memset(static_cast<void*>(resized.scanline(y)), 0, size_t(w) * sizeof(RGBA));
    }
    return true;
}

// Calls blend(source pixel, map pixel) over the dirty rectangles, clipped to both pictures.
template <typename Blend>
void blendRects(ImageRef<RGBA> picture, ImageRef<RGBA> map, std::span<const box2i> dirtyRects, Blend blend) {
    const box2i both(0, 0, std::min(picture.w, map.w), std::min(picture.h, map.h));
    for (const box2i& dirty : dirtyRects) {
        const box2i area = both.intersection(dirty);
        if (area.width() <= 0 || area.height() <= 0) continue;
        for (int y = area.minY; y < area.maxY; ++y) {
            const RGBA* s = picture.scanline(y);
            RGBA* d = map.scanline(y);
            for (int x = area.minX; x < area.maxX; ++x) blend(s[x], d[x]);
        }
    }
}

uint8_t toCode(float v) {
    if (!(v > 0.0f)) return 0; // also not a number
    if (v >= 255.0f) return 255;
    return uint8_t(int(v));
}

} // namespace

void applySaturation(ImageRef<RGBA> picture, float saturation) {
    for (int y = 0; y < picture.h; ++y) {
        RGBA* row = picture.scanline(y);
        for (int x = 0; x < picture.w; ++x) {
            RGBA& p = row[x];
            const float l = 0.2126f * float(p.r) + 0.7152f * float(p.g) + 0.0722f * float(p.b);
            p.r = toCode((float(p.r) - l) * saturation + l + 0.5f);
            p.g = toCode((float(p.g) - l) * saturation + l + 0.5f);
            p.b = toCode((float(p.b) - l) * saturation + l + 0.5f);
        }
    }
}

RGBA blendPremultiplied(RGBA s, RGBA d) {
    const int keep = 255 - s.a;
    auto channel = [keep](int sc, int dc) { return uint8_t(std::min(sc + dc * keep / 255, 255)); };
    return RGBA{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), channel(s.a, d.a)};
}

RGBA blendStraight(RGBA s, RGBA d) {
    const int a = s.a, keep = 255 - s.a;
    auto channel = [a, keep](int sc, int dc) { return uint8_t((sc * a + dc * keep) / 255); };
    return RGBA{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), channel(s.a, d.a)};
}

// ---- UIRawLayer ---------------------------------------------------------------------------------

UIRawLayer::UIRawLayer(mivra::UIContext* context, const OwnedImage<RGBA>& source)
    : UIElement(context, drawsRaw), source_(source) {}

void UIRawLayer::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // Colour is resampled in linear light, weighted by alpha unless the picture is premultiplied.
    const ResizeLayout layout = premul ? ResizeLayout::rgbaPremultiplied : ResizeLayout::rgba;
    if (prepare(source_, resized_, position(), layout, ResizeSampleType::uint8SRGB)) {
        preparations_.fetch_add(1, std::memory_order_relaxed);
        if (saturation != 1.0f) applySaturation(resized_.toRef(), saturation);
    }
    if (premul) {
        blendRects(resized_.toRef(), rawMap, dirtyRects, [](RGBA s, RGBA& d) { d = blendPremultiplied(s, d); });
    } else {
        blendRects(resized_.toRef(), rawMap, dirtyRects, [](RGBA s, RGBA& d) { d = blendStraight(s, d); });
    }
}

// ---- UIDiffuseLayer -----------------------------------------------------------------------------

UIDiffuseLayer::UIDiffuseLayer(mivra::UIContext* context, const OwnedImage<RGBA>& source)
    : UIElement(context, drawsPBR), source_(source) {}

void UIDiffuseLayer::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>,
                               std::span<const box2i> dirtyRects) {
    // Linear codes, channels independent: the diffuse map is not sRGB-blended.
    if (prepare(source_, resized_, position(), ResizeLayout::fourChannels, ResizeSampleType::uint8))
        preparations_.fetch_add(1, std::memory_order_relaxed);
    blendRects(resized_.toRef(), diffuseMap, dirtyRects, [](RGBA s, RGBA& d) {
        const RGBA lit = blendStraight(s, d);
        d = RGBA{lit.r, lit.g, lit.b, 0}; // no emission under the picture, even where it is transparent
    });
}

} // namespace velmor
