#include "mivra/pbrwidgets/imageknob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "mivra/core/nogc.h"
#include "mivra/graphics/blend.h"
#include "mivra/graphics/resample.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace mivra {

namespace {

// The picture's upright orientation shows the value whose drawing angle is 3 pi / 2.
constexpr long double kQuarterTurn = std::numbers::pi_v<long double> / 2.0L;
// 1 / 65535 in single precision, as the depth blends use it.
constexpr float kInverse65535 = 1.525902e-5f;
// Oversampled frames larger than this on a side are not made (a script's nonsense factor would
// otherwise ask for gigabytes); the body is then not drawn.
constexpr int kMaxResizedSide = 4096;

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

// Resamples `from` into `to`, or copies it when the sizes agree.
template <typename T>
void resampleFrame(ImageRef<T> from, ImageRef<T> to, ResizeLayout layout, ResizeSampleType type, ResizeFilter filter) {
    if (from.w == to.w && from.h == to.h) {
        for (int y = 0; y < to.h; ++y) std::memcpy(to.scanline(y), from.scanline(y), size_t(to.w) * sizeof(T));
        return;
    }
    resizeImage(from, to, layout, type, filter);
}

uint8_t to8(float sample16) { return uint8_t(clampedTrunc(sample16 / 257.0f + 0.5f, 0, 255)); }

// c + old × (255 − a) / 255 for a premultiplied colour byte; a bicubic sample may overshoot its
// own alpha, so the sum is held at 255 instead of wrapping.
uint8_t overPremultiplied(uint32_t c8, uint32_t old, uint32_t a) {
    return uint8_t(std::min<uint32_t>(255, c8 + old * (255 - a) / 255));
}


// The inverse rotation of one picture knob drawing: a widget pixel's offset from the knob centre,
// turned back by the value's angle and scaled, lands at (sx, sy) in the frame; only positions in
// [0.5, limit) on both axes are sampled.
struct Rotation {
    const UIKnob::Geometry& geometry;
    float cosTheta, sinTheta, scale;
    float originX, originY; // the frame position of the knob centre
    float limitX, limitY;
};

// The widget is walked in tiles of this many pixels a side. A row of the widget crosses the
// rotated frames at a slant, so that a whole row would read from hundreds of frame rows, each
// on its own memory page; a tile reads from a few dozen, which stay in the caches and the TLB.
// Each pixel is computed from its own position only, so the order changes no result.
constexpr int kRotatedTile = 32;

// Calls f(sx, sy, diffuse, depth, material) for every pixel of `part` whose frame position lies
// within the limits.
template <typename F>
void forEachRotatedPixel(const PBRLayers& part, const Rotation& r, F&& f) {
    for (int ty = 0; ty < part.diffuse.h; ty += kRotatedTile) {
        const int yEnd = std::min(part.diffuse.h, ty + kRotatedTile);
        for (int tx = 0; tx < part.diffuse.w; tx += kRotatedTile) {
            const int xEnd = std::min(part.diffuse.w, tx + kRotatedTile);
            for (int y = ty; y < yEnd; ++y) {
                const float dy = float(y + part.originY) - r.geometry.centerY;
                RGBA* diffuseRow = part.diffuse.scanline(y);
                L16* depthRow = part.depth.scanline(y);
                RGBA* materialRow = part.material.scanline(y);
                for (int x = tx; x < xEnd; ++x) {
                    const float dx = float(x + part.originX) - r.geometry.centerX;
                    const float sx = (r.cosTheta * dx + r.sinTheta * dy) * r.scale + r.originX;
                    const float sy = (r.cosTheta * dy - r.sinTheta * dx) * r.scale + r.originY;
                    if (!(0.5f <= sx && sx < r.limitX && 0.5f <= sy && sy < r.limitY)) continue;
                    f(sx, sy, diffuseRow[x], depthRow[x], materialRow[x]);
                }
            }
        }
    }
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
    : UIKnob(context, param), knobImage_(knobImage) {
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
    resizedWidth_ = wt;
    resizedHeight_ = ht;
    if (wt <= 0 || ht <= 0 || wt > kMaxResizedSide || ht > kMaxResizedSide) {
        resizedStrip_.size(-1, 0, 0);
        return;
    }
    const int f = knobImage_->image.width / 3;
    resizedStrip_.size(0, 3 * wt, ht);
    const ImageRef<RGBA16> source = stripRGBA16(knobImage_->image);
    const ImageRef<RGBA16> target = resizedStrip_.level(0).toRef();
    for (int k = 0; k < 3; ++k) {
        // Depth (frame 1) through the sharper kernel made for data, the colours through the other.
        const ResizeFilter filter = k == 1 ? ResizeFilter::mks2021 : ResizeFilter::mks2013HalfSharp;
        resampleFrame(frame(source, k, f), target.crop(box2i(k * wt, 0, (k + 1) * wt, ht)),
                      ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16, filter);
    }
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

    resampleFrame(frame(strip, 1, f), diffuseMap_.level(0).toRef(), ResizeLayout::fourChannels,
                  ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp);
    resampleFrame(frame(strip, 3, f), materialMap_.level(0).toRef(), ResizeLayout::fourChannels,
                  ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp);
}

void UIImageKnob::drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    if (!knobImage_->isLegacy()) lazyResizeBADAMA16(nullptr);
    const float theta = float((long double)getValueAngle() + kQuarterTurn);
    const float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    const UIContext* ctx = context();
    // Unlike UIKnob's, the hover emission holds anywhere over the widget.
    const uint8_t emission = ctx->dragged == this ? emissiveDragged : (ctx->hovered == this ? emissiveHovered : emissive);
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        if (part.diffuse.w <= 0 || part.diffuse.h <= 0) continue;
        if (knobImage_->isLegacy())
            drawLegacy(part, cosTheta, sinTheta, emission);
        else
            drawBADAMA16(part, cosTheta, sinTheta, emission);
    }
}

void UIImageKnob::drawBADAMA16(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission) {
    if (resizedStrip_.numLevels() == 0) return;
    const Geometry g = geometry();
    const float wt = float(resizedWidth_), ht = float(resizedHeight_);
    const float halfWt = wt * 0.5f, halfHt = ht * 0.5f;
    const Mipmap<RGBA16>& strip = resizedStrip_;
    auto sample = [&strip](int interpolation, float x, float y) {
        return interpolation == 0 ? strip.linearSample(0, x, y) : strip.cubicSample(0, x, y);
    };
    const uint32_t e = emission;

    const Rotation rotation{g, cosTheta, sinTheta, oversampleTexture, halfWt, halfHt, wt - 0.5f, ht - 0.5f};
    forEachRotatedPixel(part, rotation, [&](float sx, float sy, RGBA& diffuse, L16& depth, RGBA& material) {
        if (drawToDiffuse) {
            const vec4f s = sample(diffuseInterpolation, sx, sy);
            if (s.w > 0) {
                const uint32_t a = to8(s.w);
                diffuse = RGBA{overPremultiplied(to8(s.x), diffuse.r, a), overPremultiplied(to8(s.y), diffuse.g, a),
                               overPremultiplied(to8(s.z), diffuse.b, a),
                               uint8_t(a * e / 255 + diffuse.a * (255 - a) / 255)};
            }
        }
        if (drawToMaterial) {
            const vec4f s = sample(materialInterpolation, sx + 2 * wt, sy);
            if (s.w > 0) {
                const uint32_t a = to8(s.w);
                material = RGBA{overPremultiplied(to8(s.x), material.r, a), overPremultiplied(to8(s.y), material.g, a),
                                overPremultiplied(to8(s.z), material.b, a), uint8_t(material.a * (255 - a) / 255)};
            }
        }
        if (drawToDepth) {
            const vec4f s = sample(depthInterpolation, sx + wt, sy);
            if (s.w > 0) {
                const float blended = float(depth.l) * (1 - s.w * kInverse65535) + s.y;
                depth.l = uint16_t(clampedTrunc(std::min(65535.0f, blended) + 0.5f, 0, 65535));
            }
        }
    });
}

void UIImageKnob::drawLegacy(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission) {
    if (coverageMap_.numLevels() == 0) return;
    const Geometry g = geometry();
    const box2i p = position();
    const float halfW = float(p.width()) * 0.5f, halfH = float(p.height()) * 0.5f;
    // The widget's height bounds both coordinates.
    const float limit = float(p.height()) - 0.5f;

    // Unscaled: multiplying by 1 changes nothing.
    const Rotation rotation{g, cosTheta, sinTheta, 1.0f, halfW, halfH, limit, limit};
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
