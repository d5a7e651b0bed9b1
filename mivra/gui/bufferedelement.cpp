#include "mivra/gui/bufferedelement.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mivra {

namespace {

// What the PBR buffers hold where the widget paints nothing.
constexpr RGBA kClearDiffuse{128, 128, 128, 0};
constexpr uint16_t kClearDepth = 15000;
constexpr RGBA kClearMaterial{128, 255, 128, 255};
constexpr RGBA kClearRaw{0, 0, 0, 255};

// x / 255, truncated, for x up to 255 x 255: (x x 32897) >> 23.
constexpr uint32_t kDivideBy255Multiplier = 32897;

template <typename T>
void fill(OwnedImage<T>& image, T value) {
    for (int y = 0; y < image.height(); ++y) {
        T* row = image.scanline(y);
        for (int x = 0; x < image.width(); ++x) row[x] = value;
    }
}

// Where the sub-image handed to a drawing handler starts inside the element: not at its corner
// when the element reaches past the UI's left or top edge. The rectangles are relative to that
// sub-image, so reading the buffers at them unshifted would show the element moved by the cut.
void bufferOffset(box2i position, int* ox, int* oy) {
    *ox = position.minX < 0 ? int(-int64_t(position.minX)) : 0;
    *oy = position.minY < 0 ? int(-int64_t(position.minY)) : 0;
}

// The element's size; a width beyond the int range (a script's absurd rectangle) saturates, and
// buffering it is then an out-of-memory stop rather than an overflow.
void elementSize(box2i position, int* w, int* h) {
    *w = int(std::min<int64_t>(int64_t(position.maxX) - position.minX, INT32_MAX));
    *h = int(std::min<int64_t>(int64_t(position.maxY) - position.minY, INT32_MAX));
}

// Calls blend(layerRow, bufferRow, opacityRow, width) for every row of the rectangles that cover
// something; buffers are addressed at (x + ox, y + oy).
template <typename T, typename Blend>
void blendRectangles(ImageRef<T> layer, const OwnedImage<T>& buffer, const OwnedImage<L8>& opacity,
                     std::span<const box2i> rects, int ox, int oy, Blend blend) {
    for (const box2i& r : rects) {
        if (r.maxX - r.minX < 1 || r.maxY - r.minY < 1) continue;
        for (int y = r.minY; y < r.maxY; ++y)
            blend(layer.scanline(y) + r.minX, buffer.scanline(y + oy) + ox + r.minX,
                  opacity.scanline(y + oy) + ox + r.minX, r.maxX - r.minX);
    }
}

} // namespace

void blendWithOpacity(RGBA* layer, const RGBA* buffer, const L8* opacity, int width) {
    int x = 0;
    // Four pixels a step, two in each register of 16-bit lanes; each pixel's opacity is spread
    // over its four channels. Opacity 0 yields the layer unchanged, so only wholly transparent
    // steps are skipped.
    const __m128i spreadLow = _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1);
    const __m128i spreadHigh = _mm_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i multiplier = _mm_set1_epi16(int16_t(kDivideBy255Multiplier));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        uint32_t o4;
        std::memcpy(&o4, opacity + x, 4);
        if (o4 == 0) continue;
        const __m128i o = _mm_cvtsi32_si128(int(o4));
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + x));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + x));
        __m128i halves[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i weight = _mm_shuffle_epi8(o, half ? spreadHigh : spreadLow);
            const __m128i s = half ? _mm_unpackhi_epi8(src, zero) : _mm_unpacklo_epi8(src, zero);
            const __m128i d = half ? _mm_unpackhi_epi8(dst, zero) : _mm_unpacklo_epi8(dst, zero);
            // At most 255 x 255 = 65025: fits an unsigned 16-bit lane.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, weight), _mm_mullo_epi16(d, _mm_sub_epi16(full, weight)));
            halves[half] = _mm_srli_epi16(_mm_mulhi_epu16(sum, multiplier), 7); // (sum x 32897) >> 23
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(layer + x), _mm_packus_epi16(halves[0], halves[1]));
    }
    for (; x < width; ++x) {
        const uint32_t o = opacity[x].l;
        if (o == 0) continue;
        uint8_t* d = &layer[x].r;
        const uint8_t* s = &buffer[x].r;
        for (int c = 0; c < 4; ++c) d[c] = uint8_t(((s[c] * o + d[c] * (255 - o)) * kDivideBy255Multiplier) >> 23);
    }
}

void blendWithOpacity(L16* layer, const L16* buffer, const L8* opacity, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t o = opacity[x].l;
        if (o == 0) continue;
        // Up to 65535 x 65535: unsigned 32 bits.
        const uint32_t weight = o * 257;
        layer[x].l = uint16_t((weight * buffer[x].l + (65535 - weight) * layer[x].l) / 65535);
    }
}

void UIBufferedElementRaw::setDirtyWhole(UILayer layer) {
    UIElement::setDirtyWhole(layer);
    redraw_.store(true, std::memory_order_release);
}

void UIBufferedElementRaw::setDirty(box2i rect, UILayer layer) {
    UIElement::setDirty(rect, layer);
    redraw_.store(true, std::memory_order_release);
}

void UIBufferedElementRaw::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const box2i p = position();
    int w, h;
    elementSize(p, &w, &h);
    const bool resized = colour_.width() != w || colour_.height() != h;
    if (resized) {
        opacity_.size(w, h);
        colour_.size(w, h);
    }
    // Taken before painting: a dirtying during the paint sets it again for the next frame.
    const bool redraw = redraw_.exchange(false, std::memory_order_acq_rel) || resized;
    if (redraw) {
        if (resized || clearBuffers_) {
            fill(opacity_, L8{0});
            fill(colour_, kClearRaw);
        }
        onDrawBufferedRaw(colour_.toRef(), opacity_.toRef());
    }
    int ox, oy;
    bufferOffset(p, &ox, &oy);
    blendRectangles(rawMap, colour_, opacity_, dirtyRects, ox, oy,
                    [](RGBA* l, const RGBA* b, const L8* o, int n) { blendWithOpacity(l, b, o, n); });
}

void UIBufferedElementPBR::setDirtyWhole(UILayer layer) {
    UIElement::setDirtyWhole(layer);
    redraw_.store(true, std::memory_order_release);
}

void UIBufferedElementPBR::setDirty(box2i rect, UILayer layer) {
    UIElement::setDirty(rect, layer);
    redraw_.store(true, std::memory_order_release);
}

void UIBufferedElementPBR::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                     std::span<const box2i> dirtyRects) {
    const box2i p = position();
    int w, h;
    elementSize(p, &w, &h);
    const bool resized = diffuse_.width() != w || diffuse_.height() != h;
    if (resized) {
        diffuse_.size(w, h);
        depth_.size(w, h);
        material_.size(w, h);
        diffuseOpacity_.size(w, h);
        depthOpacity_.size(w, h);
        materialOpacity_.size(w, h);
    }
    if (redraw_.exchange(false, std::memory_order_acq_rel) || resized) {
        fill(diffuseOpacity_, L8{0});
        fill(depthOpacity_, L8{0});
        fill(materialOpacity_, L8{0});
        fill(diffuse_, kClearDiffuse);
        fill(depth_, L16{kClearDepth});
        fill(material_, kClearMaterial);
        onDrawBufferedPBR(diffuse_.toRef(), depth_.toRef(), material_.toRef(), diffuseOpacity_.toRef(),
                          depthOpacity_.toRef(), materialOpacity_.toRef());
    }
    int ox, oy;
    bufferOffset(p, &ox, &oy);
    auto blendRGBA = [](RGBA* l, const RGBA* b, const L8* o, int n) { blendWithOpacity(l, b, o, n); };
    blendRectangles(diffuseMap, diffuse_, diffuseOpacity_, dirtyRects, ox, oy, blendRGBA);
    blendRectangles(depthMap, depth_, depthOpacity_, dirtyRects, ox, oy,
                    [](L16* l, const L16* b, const L8* o, int n) { blendWithOpacity(l, b, o, n); });
    blendRectangles(materialMap, material_, materialOpacity_, dirtyRects, ox, oy, blendRGBA);
}

} // namespace mivra
