#include "velmor/gui/rawlayer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "mivra/graphics/resample.h"
#include "mivra/gui/context.h"
#include "mivra/gui/rowbands.h"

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

// Both layers resample with the sharp blend of Magic Kernels; the raw layer in bands of at least
// this many rows on the pool.
constexpr ResizeFilter kLayerFilter = ResizeFilter::mks2013HalfSharp;
constexpr int kMinResampleRows = 32;

// Rebuilds `resized` at w x h from `source` unless it already has that size: rows copied when the
// sizes agree, else resampled. True when it rebuilt it. A source the resampler refuses (an empty
// picture) gives a transparent copy, which draws nothing. A resample that runs out of memory
// leaves no copy, so that the next draw makes it again.
bool prepare(const OwnedImage<RGBA>& source, OwnedImage<RGBA>& resized, box2i position, ResizeLayout layout,
             ResizeSampleType type, mivra::ThreadPool* pool = nullptr) {
    const int w = std::max(position.width(), 0);
    const int h = std::max(position.height(), 0);
    if (resized.width() == w && resized.height() == h) return false;
    resized.size(w, h);
    if (w == 0 || h == 0) return true;
    const int bands = pool != nullptr ? mivra::kBandsPerWorker * (pool->numThreads() + 1) : 1;
    try {
        mivra::forEachBandOfJobs(pool, 1, h, kMinResampleRows, bands, [&](int, int firstRow, int endRow) {
            if (source.width() == w && source.height() == h) {
                for (int y = firstRow; y < endRow; ++y)
                    std::memcpy(resized.scanline(y), source.scanline(y), size_t(w) * sizeof(RGBA));
            } else if (!mivra::resizeImageRows(source.toRef(), resized.toRef(), firstRow, endRow, layout, type,
                                               kLayerFilter)) {
                for (int y = firstRow; y < endRow; ++y)
                    std::memset(static_cast<void*>(resized.scanline(y)), 0, size_t(w) * sizeof(RGBA));
            }
        });
    } catch (...) {
        resized.size(0, 0);
        throw;
    }
    return true;
}

// x / 255 rounded down, exactly, for 0 <= x <= 255 x 255: a multiply and a shift.
constexpr uint32_t divideBy255(uint32_t x) { return (x * 32897u) >> 23; }
static_assert(divideBy255(255u * 255u) == 255 && divideBy255(254) == 0 && divideBy255(255) == 1);

enum class Blend { straight, premultiplied, straightWithoutEmission };

// The same division in each 16-bit lane: (x × 32897) >> 16, then >> 7.
inline __m128i divideBy255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(int16_t(32897))), 7);
}

// Two pixels widened to 16-bit lanes. Products stay within 255 × 255, so 16 bits hold them; the
// premultiplied sum reaches 510 at most and the pack that follows saturates it at 255.
template <Blend mode>
inline __m128i blendTwo(__m128i s, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i kept = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    if constexpr (mode == Blend::premultiplied) return _mm_add_epi16(s, divideBy255(kept));
    return divideBy255(_mm_add_epi16(_mm_mullo_epi16(s, alpha), kept));
}

RGBA blendOne(Blend mode, RGBA s, RGBA d) {
    if (mode == Blend::premultiplied) return blendPremultiplied(s, d);
    const RGBA lit = blendStraight(s, d);
    return mode == Blend::straight ? lit : RGBA{lit.r, lit.g, lit.b, 0};
}

// One row of n pixels, four at a time with SSE2; every pixel equals blendOne's.
template <Blend mode>
void blendRow(const RGBA* s, RGBA* d, int n) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i low = blendTwo<mode>(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i high = blendTwo<mode>(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        __m128i out = _mm_packus_epi16(low, high);
        if constexpr (mode == Blend::straightWithoutEmission) out = _mm_and_si128(out, _mm_set1_epi32(0x00FFFFFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
    }
    for (; x < n; ++x) d[x] = blendOne(mode, s[x], d[x]);
}

// The picture over the map in the dirty rectangles, clipped to both.
template <Blend mode>
void blendRects(ImageRef<RGBA> picture, ImageRef<RGBA> map, std::span<const box2i> dirtyRects) {
    const box2i both(0, 0, std::min(picture.w, map.w), std::min(picture.h, map.h));
    for (const box2i& dirty : dirtyRects) {
        const box2i area = both.intersection(dirty);
        if (area.width() <= 0 || area.height() <= 0) continue;
        for (int y = area.minY; y < area.maxY; ++y)
            blendRow<mode>(picture.scanline(y) + area.minX, map.scanline(y) + area.minX, area.width());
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
    const uint32_t keep = 255u - s.a;
    auto channel = [keep](uint32_t sc, uint32_t dc) { return uint8_t(std::min(sc + divideBy255(dc * keep), 255u)); };
    return RGBA{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), channel(s.a, d.a)};
}

RGBA blendStraight(RGBA s, RGBA d) {
    const uint32_t a = s.a, keep = 255u - s.a;
    auto channel = [a, keep](uint32_t sc, uint32_t dc) { return uint8_t(divideBy255(sc * a + dc * keep)); };
    return RGBA{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), channel(s.a, d.a)};
}

// ---- UIRawLayer ---------------------------------------------------------------------------------

UIRawLayer::UIRawLayer(mivra::UIContext* context, const OwnedImage<RGBA>& source)
    : UIElement(context, drawsRaw | aloneInRawBatch), source_(source) {}

void UIRawLayer::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // Colour is resampled in linear light, weighted by alpha unless the picture is premultiplied.
    const ResizeLayout layout = premul ? ResizeLayout::rgbaPremultiplied : ResizeLayout::rgba;
    // Drawn alone in its raw batch, on the window's thread: the resample can take the pool.
    if (prepare(source_, resized_, position(), layout, ResizeSampleType::uint8SRGB, context()->globalThreadPool())) {
        preparations_.fetch_add(1, std::memory_order_relaxed);
        if (saturation != 1.0f) applySaturation(resized_.toRef(), saturation);
    }
    // Each pixel on its own: the rows go to the pool in bands.
    forEachRowBand(context()->globalThreadPool(), dirtyRects, bands_, [&](box2i band) {
        const std::span<const box2i> part(&band, 1);
        if (premul)
            blendRects<Blend::premultiplied>(resized_.toRef(), rawMap, part);
        else
            blendRects<Blend::straight>(resized_.toRef(), rawMap, part);
    });
}

// ---- UIDiffuseLayer -----------------------------------------------------------------------------

UIDiffuseLayer::UIDiffuseLayer(mivra::UIContext* context, const OwnedImage<RGBA>& source)
    : UIElement(context, drawsPBR), source_(source) {}

void UIDiffuseLayer::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>,
                               std::span<const box2i> dirtyRects) {
    // Linear codes, channels independent: the diffuse map is not sRGB-blended.
    if (prepare(source_, resized_, position(), ResizeLayout::fourChannels, ResizeSampleType::uint8))
        preparations_.fetch_add(1, std::memory_order_relaxed);
    // No emission under the picture, even where it is transparent.
    blendRects<Blend::straightWithoutEmission>(resized_.toRef(), diffuseMap, dirtyRects);
}

} // namespace velmor
