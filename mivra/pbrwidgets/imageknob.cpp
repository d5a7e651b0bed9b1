#include "mivra/pbrwidgets/imageknob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/graphics/blend.h"
#include "mivra/graphics/resample.h"
#include "mivra/graphics/texelbatch.h"
#include "mivra/graphics/texelsampling.h"
#include "mivra/gui/rowbands.h"
#include "mivra/pbrwidgets/imageknobdraw.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace mivra {

namespace {

// The picture's upright orientation shows the value whose drawing angle is 3 pi / 2.
constexpr long double kQuarterTurn = std::numbers::pi_v<long double> / 2.0L;
// Oversampled frames larger than this on a side are not made (a script's nonsense factor would
// otherwise ask for gigabytes); the body is then not drawn.
constexpr int kMaxResizedSide = 4096;
// The frames are resampled in bands of at least this many rows, at most this many a frame (each
// band makes its own weights, which costs little against its rows).
constexpr int kMinResampleRows = 32;
constexpr int kResampleBandsPerFrame = 4;
// Rows near the knob's middle cost the most: more, taller bands than the usual even the load out,
// and even a small knob wakes the workers.
constexpr RowBandShape kKnobBands{.minRows = 16, .bandsPerWorker = 4, .minSharedPixels = 0};

ImageRef<RGBA16> stripRGBA16(const ravix::Image& image) {
    return ImageRef<RGBA16>{image.width, image.height, image.pitch, reinterpret_cast<RGBA16*>(image.data)};
}

ImageRef<RGBA> stripRGBA(const ravix::Image& image) {
    return ImageRef<RGBA>{image.width, image.height, image.pitch, reinterpret_cast<RGBA*>(image.data)};
}

// Columns [k·side, (k + 1)·side) of a strip of frames `side` high.
template <typename T>
ImageRef<T> frame(ImageRef<T> strip, int k, int side) {
    return strip.crop(box2i(k * side, 0, (k + 1) * side, side));
}

// Rows [firstRow, endRow) of `from` resampled into `to`, or copied when the sizes agree.
template <typename T>
void resampleFrameRows(ImageRef<T> from, ImageRef<T> to, int firstRow, int endRow, ResizeLayout layout,
                       ResizeSampleType type, ResizeFilter filter) {
    if (from.w == to.w && from.h == to.h) {
        for (int y = firstRow; y < endRow; ++y) std::memcpy(to.scanline(y), from.scanline(y), size_t(to.w) * sizeof(T));
        return;
    }
    resizeImageRows(from, to, firstRow, endRow, layout, type, filter);
}

// Resamples `from` into `to`, or copies it when the sizes agree.
template <typename T>
void resampleFrame(ImageRef<T> from, ImageRef<T> to, ResizeLayout layout, ResizeSampleType type, ResizeFilter filter) {
    resampleFrameRows(from, to, 0, to.h, layout, type, filter);
}

uint8_t to8(float sample16) { return uint8_t(clampedTrunc(sample16 / 257.0f + 0.5f, 0, 255)); }

using knobdraw::kInverse65535;
using knobdraw::PictureDrawing;
using knobdraw::Rotation;

// Calls f(sx, sy, diffuse, depth, material) for every pixel of `part` within the reach whose
// frame position lies within the limits, row by row. (Walking 32 x 32 tiles, so that the rotated
// reads of a tile stay within a few dozen frame rows, measured slower than whole rows once the
// per-pixel work had shrunk.)
template <typename F>
void forEachRotatedPixel(const PBRLayers& part, const Rotation& rotation, F&& f) {
    // Copied: the pixel stores below may alias anything the loop would otherwise read back.
    const Rotation r = rotation;
    const int originX = part.originX;
    for (int y = 0; y < part.diffuse.h; ++y) {
        float dy;
        int x0, x1;
        if (!knobdraw::rowSpan(part, r, y, dy, x0, x1)) continue;
        RGBA* diffuseRow = part.diffuse.scanline(y);
        L16* depthRow = part.depth.scanline(y);
        RGBA* materialRow = part.material.scanline(y);
        for (int x = x0; x < x1; ++x) {
            const float dx = float(x + originX) - r.centerX;
            const float sx = (r.cosTheta * dx + r.sinTheta * dy) * r.scale + r.originX;
            const float sy = (r.cosTheta * dy - r.sinTheta * dx) * r.scale + r.originY;
            if (!(0.5f <= sx && sx < r.limitX && 0.5f <= sy && sy < r.limitY)) continue;
            f(sx, sy, diffuseRow[x], depthRow[x], materialRow[x]);
        }
    }
}

// The largest distance from the frame centre of a texel centre whose alpha is not 0, over the
// three frames of `strip` (wt × ht each); -1 when every texel is transparent. The farthest such
// texel of a row is its first or its last one.
float farthestCoveredTexel(ImageRef<RGBA16> strip, int wt, int ht) {
    double farthest2 = -1;
    for (int y = 0; y < ht; ++y) {
        const double dy = y + 0.5 - ht * 0.5;
        for (int k = 0; k < 3; ++k) {
            const RGBA16* row = strip.scanline(y) + ptrdiff_t(k) * wt;
            int first = 0;
            while (first < wt && row[first].a == 0) ++first;
            if (first == wt) continue;
            int last = wt - 1;
            while (row[last].a == 0) --last;
            for (int x : {first, last}) {
                const double dx = x + 0.5 - wt * 0.5;
                farthest2 = std::max(farthest2, dx * dx + dy * dy);
            }
        }
    }
    return farthest2 < 0 ? -1.0f : float(std::sqrt(farthest2));
}

// trunc(v / 257 + 0.5) of each lane, held to [0, 255] (NaN to 0), as to8 does one sample.
__m128i to8x4(__m128 v) {
    const __m128 f = _mm_add_ps(_mm_div_ps(v, _mm_set1_ps(257.0f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

// add + old × (255 − a) / 255 on each channel, held at 255 (a bicubic sample may overshoot its
// own alpha): `add` holds one 16-bit lane per channel. x / 255 is (x × 0x8081) >> 23 for every
// x below 2^16.
RGBA overPremultiplied4(__m128i add, RGBA old, uint32_t a) {
    int32_t packed;
    std::memcpy(&packed, &old, 4);
    const __m128i o = _mm_cvtepu8_epi16(_mm_cvtsi32_si128(packed));
    const __m128i q = _mm_mullo_epi16(o, _mm_set1_epi16(int16_t(255 - a)));
    const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(q, _mm_set1_epi16(int16_t(0x8081))), 7);
    const uint32_t r = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(add, quotient), _mm_setzero_si128())));
    return RGBA{uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)};
}

// One pixel composited from its frames, in the drawing's order: colour, material, depth.
// frame.template operator()<K>() gives the sample of frame K (0 colour, 1 depth, 2 material).
template <class Frame>
[[gnu::always_inline]] inline void composite(const PictureDrawing& d, const Frame& frame, RGBA& diffuse, L16& depth,
                                             RGBA& material) {
    if (d.toDiffuse) {
        const __m128 s = frame.template operator()<0>();
        if (texel::lane<3>(s) > 0) {
            const __m128i c = to8x4(s);
            const uint32_t a = uint32_t(_mm_extract_epi32(c, 3));
            const __m128i add = _mm_insert_epi16(_mm_packs_epi32(c, c), int(a * d.emission / 255), 3);
            diffuse = overPremultiplied4(add, diffuse, a);
        }
    }
    if (d.toMaterial) {
        const __m128 s = frame.template operator()<2>();
        if (texel::lane<3>(s) > 0) {
            const __m128i c = to8x4(s);
            const uint32_t a = uint32_t(_mm_extract_epi32(c, 3));
            const __m128i add = _mm_insert_epi16(_mm_packs_epi32(c, c), 0, 3);
            material = overPremultiplied4(add, material, a);
        }
    }
    if (d.toDepth) {
        const __m128 s = frame.template operator()<1>();
        const float alpha = texel::lane<3>(s);
        if (alpha > 0) {
            const float blended = float(depth.l) * (1 - alpha * kInverse65535) + texel::lane<1>(s);
            depth.l = uint16_t(clampedTrunc(std::min(65535.0f, blended) + 0.5f, 0, 65535));
        }
    }
}

// Frames 0 colour, 1 depth, 2 material of a pixel lie at sx + k·wt: each sum rounds in its own
// way, so each frame keeps its own columns.
inline __m128 frameColumns(float sx, float wt) { return _mm_setr_ps(sx, sx + wt, sx + 2 * wt, sx); }

// The rotated picture over `part`, frames sampled from `strip` (wt wide each), every frame
// bilinearly (AnyCubic false) or each as `drawing` says, one pixel at a time.
template <bool AnyCubic>
void drawPicture(const PBRLayers& part, const Rotation& rotation, const OwnedImage<RGBA16>& strip, float wt,
                 const PictureDrawing& drawing) {
    const PictureDrawing d = drawing;
    const texel::View<RGBA16> image(strip);
    forEachRotatedPixel(part, rotation, [&](float sx, float sy, RGBA& diffuse, L16& depth, RGBA& material) {
        const __m128 x = frameColumns(sx, wt);
        const texel::LinearTaps taps(image, x, sy);
        [[maybe_unused]] const auto cubic = [&] {
            if constexpr (AnyCubic)
                return texel::CubicTaps(image, x, sy);
            else
                return 0;
        }();
        const auto frame = [&]<int K>() {
            if constexpr (AnyCubic)
                if (d.interpolation[K] != 0) return cubic.template sample<K>();
            return taps.template sample<K>();
        };
        composite(d, frame, diffuse, depth, material);
    });
}

// As drawPicture<true>, the bicubic frames sampled `batch` pixels at a time (a width
// texel::canSampleCubicBatch allows): the same samples, so the same pixels.
void drawPictureBatched(const PBRLayers& part, const Rotation& rotation, const OwnedImage<RGBA16>& strip, float wt,
                        const PictureDrawing& drawing, int batch) {
    const PictureDrawing d = drawing;
    const texel::View<RGBA16> image(strip);
    unsigned cubicFrames = 0;
    for (int k = 0; k < 3; ++k) {
        const bool drawn = k == 0 ? d.toDiffuse : k == 1 ? d.toDepth : d.toMaterial;
        if (drawn && d.interpolation[k] != 0) cubicFrames |= 1u << k;
    }
    struct Pending {
        RGBA* diffuse;
        L16* depth;
        RGBA* material;
    };
    Pending pending[4];
    float xs[4], ys[4];
    int count = 0;
    texel::CubicBatchOut samples;
    const auto flush = [&] {
        for (int p = count; p < batch; ++p) xs[p] = xs[0], ys[p] = ys[0];
        texel::sampleCubicBatch(batch, image, xs, ys, wt, cubicFrames, samples);
        for (int p = 0; p < count; ++p) {
            const float sx = xs[p], sy = ys[p];
            const auto frame = [&]<int K>() {
                if (cubicFrames & (1u << K)) return _mm_loadu_ps(samples[K][p]);
                return texel::LinearTaps(image, frameColumns(sx, wt), sy).template sample<K>();
            };
            composite(d, frame, *pending[p].diffuse, *pending[p].depth, *pending[p].material);
        }
        count = 0;
    };
    forEachRotatedPixel(part, rotation, [&](float sx, float sy, RGBA& diffuse, L16& depth, RGBA& material) {
        xs[count] = sx;
        ys[count] = sy;
        pending[count] = {&diffuse, &depth, &material};
        if (++count == batch) flush();
    });
    if (count > 0) flush();
}

} // namespace

KnobImage* loadKnobImage(std::span<const uint8_t> bytes) {
    KnobImage* knob = mallocNew<KnobImage>();
    ravix::Image& image = knob->image;
    const int flags = ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::LoadStraightAlpha | ravix::LayoutNotFlipped;
    bool ok = image.loadFromMemory(bytes.data(), bytes.size(), flags);
    if (ok && image.type == ravix::RgbaF32) ok = image.convertTo(ravix::Rgba16, ravix::LayoutNotFlipped);
    ok = ok && (image.type == ravix::Rgba8 || image.type == ravix::Rgba16) && image.layers == 1;
    if (ok) {
        knob->format = image.type == ravix::Rgba8 ? KnobImage::legacy : KnobImage::badama16;
        const int h = image.height;
        ok = h > 0 && int64_t(image.width) == int64_t(knob->frameCount()) * h;
    }
    if (!ok) {
        destroyFree(knob);
        return nullptr;
    }

    const int h = image.height;
    if (knob->isLegacy()) {
        const ImageRef<RGBA> strip = stripRGBA(image);
        for (int y = 0; y < h; ++y) {
            RGBA* row = strip.scanline(y);
            for (int x = 0; x < h; ++x) {
                row[h + x].a = row[4 * h + x].r;
                row[3 * h + x].a = 255;
            }
        }
    } else {
        const ImageRef<RGBA16> strip = stripRGBA16(image);
        for (int y = 0; y < h; ++y) {
            RGBA16* row = strip.scanline(y);
            for (int x = 0; x < 3 * h; ++x) {
                const uint32_t a = row[x].a;
                row[x].r = uint16_t((row[x].r * a + 32768) / 65535);
                row[x].g = uint16_t((row[x].g * a + 32768) / 65535);
                row[x].b = uint16_t((row[x].b * a + 32768) / 65535);
            }
        }
    }
    return knob;
}

UIImageKnob::UIImageKnob(UIContext* context, KnobImage* knobImage, Parameter* param)
    : UIKnob(context, param, aloneInPBRBatch), knobImage_(knobImage) {
    fatalUnless(knobImage != nullptr, "UIImageKnob: no knob picture");
}

UIImageKnob::~UIImageKnob() = default;

void UIImageKnob::reflow() {
    if (knobImage_->isLegacy())
        prepareLegacyMaps();
    else
        lazyResizeBADAMA16(context()->globalImageResizer());
}

void UIImageKnob::lazyResizeBADAMA16(ImageResizer*) {
    const box2i p = position();
    const int wt = clampedTrunc(float(p.width()) * oversampleTexture + 0.5f, -1, kMaxResizedSide + 1);
    const int ht = clampedTrunc(float(p.height()) * oversampleTexture + 0.5f, -1, kMaxResizedSide + 1);
    if (wt == resizedWidth_ && ht == resizedHeight_) return;
    if (wt <= 0 || ht <= 0 || wt > kMaxResizedSide || ht > kMaxResizedSide) {
        resizedWidth_ = wt;
        resizedHeight_ = ht;
        resizedStrip_.size(-1, 0, 0);
        return;
    }
    // No size is recorded until the strip is whole again: running out of memory half way makes it
    // again next time.
    resizedWidth_ = resizedHeight_ = std::numeric_limits<int>::min();
    const int f = knobImage_->image.width / 3;
    resizedStrip_.size(0, 3 * wt, ht);
    const ImageRef<RGBA16> source = stripRGBA16(knobImage_->image);
    const ImageRef<RGBA16> target = resizedStrip_.level(0).toRef();
    // The three frames in bands of rows, shared with the pool's workers: this runs on the window's
    // thread (a reflow, or the drawing of a knob that draws alone), which hands out the pool's loops.
    // One drawing worker resampling it whole gives the same pixels: sharing the rows is for speed, it mends no fault.
    ThreadPool* pool = context() != nullptr ? context()->globalThreadPool() : nullptr;
    forEachBandOfJobs(pool, 3, ht, kMinResampleRows, kResampleBandsPerFrame, [&](int k, int firstRow, int endRow) {
        // Depth (frame 1) through the sharper kernel made for data, the colours through the other.
        const ResizeFilter filter = k == 1 ? ResizeFilter::mks2021 : ResizeFilter::mks2013HalfSharp;
        resampleFrameRows(frame(source, k, f), target.crop(box2i(k * wt, 0, (k + 1) * wt, ht)), firstRow, endRow,
                          ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16, filter);
    });
    coveredRadius_ = farthestCoveredTexel(target, wt, ht);
    resizedWidth_ = wt;
    resizedHeight_ = ht;
    ++resizeCount_;
}

void UIImageKnob::prepareLegacyMaps() {
    const box2i p = position();
    const int w = p.width(), h = p.height();
    for (Mipmap<L16>* map : {&coverageMap_, &depthMap_}) map->size(0, w, h);
    for (Mipmap<RGBA>* map : {&diffuseMap_, &materialMap_}) map->size(0, w, h);
    if (coverageMap_.numLevels() == 0) return;

    const int f = knobImage_->frameSize();
    const ImageRef<RGBA> strip = stripRGBA(knobImage_->image);
    frameL16_.size(f, f);
    const ImageRef<L16> scratch = frameL16_.toRef();

    // Coverage: frame 0's red widened to 16 bits, through the resampler's default filter.
    for (int y = 0; y < f; ++y)
        for (int x = 0; x < f; ++x) scratch.pixel(x, y).l = uint16_t(strip.pixel(x, y).r * 257);
    resampleFrame(scratch, coverageMap_.level(0).toRef(), ResizeLayout::oneChannel, ResizeSampleType::uint16,
                  ResizeFilter::defaultFilter);

    // Depth: the mean of frame 2's red, green and blue, widened.
    for (int y = 0; y < f; ++y) {
        for (int x = 0; x < f; ++x) {
            const RGBA c = strip.pixel(2 * f + x, y);
            scratch.pixel(x, y).l = uint16_t(int(257.0f * float(c.r + c.g + c.b) / 3.0f + 0.5f));
        }
    }
    resampleFrame(scratch, depthMap_.level(0).toRef(), ResizeLayout::oneChannel, ResizeSampleType::uint16,
                  ResizeFilter::mks2021);

    resampleFrame(frame(strip, 1, f), diffuseMap_.level(0).toRef(), ResizeLayout::fourChannels, ResizeSampleType::uint8,
                  ResizeFilter::mks2013HalfSharp);
    resampleFrame(frame(strip, 3, f), materialMap_.level(0).toRef(), ResizeLayout::fourChannels,
                  ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp);
}

void UIImageKnob::drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    if (!knobImage_->isLegacy()) lazyResizeBADAMA16(nullptr);
    const float theta = float((long double)getValueAngle() + kQuarterTurn);
    const float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    const UIContext* ctx = context();
    // Unlike UIKnob's, the hover emission holds anywhere over the widget.
    const uint8_t emission =
        ctx->dragged == this ? emissiveDragged : (ctx->hovered == this ? emissiveHovered : emissive);
    const auto draw = [&](const PBRLayers& part) {
        if (knobImage_->isLegacy())
            drawLegacy(part, cosTheta, sinTheta, emission);
        else
            drawBADAMA16(part, cosTheta, sinTheta, emission);
    };
    // The bands are cut from what the layers show of each rectangle.
    const box2i shown(0, 0, layers.diffuse.w, layers.diffuse.h);
    drawnAreas_.clear();
    for (const box2i& rect : dirtyRects) drawnAreas_.pushBack(rect.intersection(shown));
    forEachRowBand(
        context()->globalThreadPool(), std::span<const box2i>(drawnAreas_.data(), drawnAreas_.length()), bands_,
        [&](box2i band) { draw(layers.crop(layers.toLocal(band))); }, kKnobBands);
}

void UIImageKnob::drawBADAMA16(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission) {
    if (resizedStrip_.numLevels() == 0 || coveredRadius_ < 0) return;
    const Geometry g = geometry();
    const float wt = float(resizedWidth_), ht = float(resizedHeight_);
    const PictureDrawing d{drawToDiffuse,
                           drawToDepth,
                           drawToMaterial,
                           {diffuseInterpolation, depthInterpolation, materialInterpolation},
                           emission};
    Rotation rotation{g.centerX, g.centerY, cosTheta,  sinTheta, oversampleTexture,
                      wt * 0.5f, ht * 0.5f, wt - 0.5f, ht - 0.5f};
    // A bilinear sample's taps lie within sqrt(2) texels of its position, a bicubic one's within
    // 2 sqrt(2); farther than that beyond the outermost covered texel, every sample is
    // transparent and the pixel is left as it is.
    const bool cubic = d.interpolation[0] != 0 || d.interpolation[1] != 0 || d.interpolation[2] != 0;
    if (oversampleTexture > 0) rotation.reach = (double(coveredRadius_) + (cubic ? 4.0 : 2.0)) / oversampleTexture;
    const int batch = cubic ? texel::cubicBatchPixels() : 1;
    const int pixels = knobdraw::pixelBatch();
    const OwnedImage<RGBA16>& strip = resizedStrip_.level(0);
    if (pixels > 1 && (!cubic || batch > 1) && knobdraw::canDrawRows(strip))
        knobdraw::drawRows(pixels, batch, part, rotation, strip, wt, d);
    else if (batch > 1)
        drawPictureBatched(part, rotation, strip, wt, d, batch);
    else if (cubic)
        drawPicture<true>(part, rotation, strip, wt, d);
    else
        drawPicture<false>(part, rotation, strip, wt, d);
}

void UIImageKnob::drawLegacy(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission) {
    if (coverageMap_.numLevels() == 0) return;
    const Geometry g = geometry();
    const box2i p = position();
    const float halfW = float(p.width()) * 0.5f, halfH = float(p.height()) * 0.5f;
    // The widget's height bounds both coordinates.
    const float limit = float(p.height()) - 0.5f;

    // Unscaled: multiplying by 1 changes nothing.
    const Rotation rotation{g.centerX, g.centerY, cosTheta, sinTheta, 1.0f, halfW, halfH, limit, limit};
    forEachRotatedPixel(part, rotation, [&](float sx, float sy, RGBA& diffuse, L16& depth, RGBA& material) {
        const float coverage = coverageMap_.linearSample(0, sx, sy).x;
        if (!(coverage > 0)) return;
        const uint32_t a = to8(coverage);
        if (drawToDiffuse) {
            const vec4f s = diffuseMap_.linearSample(0, sx, sy);
            const RGBA c{uint8_t(clampedTrunc(s.x + 0.5f, 0, 255)), uint8_t(clampedTrunc(s.y + 0.5f, 0, 255)),
                         uint8_t(clampedTrunc(s.z + 0.5f, 0, 255)),
                         uint8_t(clampedTrunc(s.w + 0.5f + float(emission), 0, 255))};
            diffuse = blendRGBA(c, diffuse, a);
        }
        if (drawToMaterial) {
            const vec4f s = materialMap_.linearSample(0, sx, sy);
            const RGBA c{uint8_t(clampedTrunc(s.x + 0.5f, 0, 255)), uint8_t(clampedTrunc(s.y + 0.5f, 0, 255)),
                         uint8_t(clampedTrunc(s.z + 0.5f, 0, 255)), uint8_t(clampedTrunc(s.w + 0.5f, 0, 255))};
            material = blendRGBA(c, material, a);
        }
        if (drawToDepth) {
            const float t = coverage * kInverse65535;
            const float sampled = depthMap_.linearSample(0, sx, sy).x;
            depth.l = uint16_t(clampedTrunc((1 - t) * float(depth.l) + t * sampled + 0.5f, 0, 65535));
        }
    });
}

} // namespace mivra
