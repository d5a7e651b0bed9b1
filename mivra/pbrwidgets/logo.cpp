/*
 * Keeps an owned picture resampled to the element's size and blends it into the diffuse map, with
 * a glow in the diffuse alpha that eases up while the logo is hovered or dragged and eases back
 * down otherwise. reflow rebuilds the resized copy, and onAnimate moves animation_ and dirties the
 * element. emission turns animation_ into a level, and onDrawPBR composites the copy with that
 * level. A click opens link.
 */
#include "mivra/pbrwidgets/logo.h"

#include <cmath>
#include <cstring>

#include "mivra/core/nogc.h"
#include "mivra/gui/context.h"
#include "mivra/gui/imageresizer.h"

namespace mivra {

namespace {

// Smaller glow steps are dropped, so the animation settles and redrawing stops.
constexpr double kSmallestStep = 0.001;

} // namespace

UILogo::UILogo(UIContext* context, OwnedImage<RGBA>* picture)
    : UIElement(context, drawsPBR | animated), picture_(picture) {}

// If constructing the logo throws, the picture is freed here and the exception is rethrown, so the
// caller must not free it on failure.
UILogo* UILogo::create(UIContext* context, OwnedImage<RGBA>* picture) {
    try {
        return mallocNew<UILogo>(context, picture);
    } catch (...) {
        destroyFree(picture);
        throw;
    }
}

UILogo::~UILogo() { destroyFree(picture_); }

void UILogo::reflow() {
    const box2i rect = position();
    const int w = rect.width();
    const int h = rect.height();
    resized_.size(w, h);
    // With no area there is nothing to copy or resample.
    if (w <= 0 || h <= 0) return;
    if (w == picture_->width() && h == picture_->height()) {
        for (int y = 0; y < h; ++y) std::memcpy(resized_.scanline(y), picture_->scanline(y), size_t(w) * sizeof(RGBA));
        return;
    }
    // Emission rides in alpha, so the channels are resampled apart, without alpha weighting.
    if (!ImageResizer().resizeImageGeneric(picture_->toRef(), resized_.toRef()))
        std::memset(static_cast<void*>(resized_.scanline(0)), 0, size_t(resized_.pitch()) * size_t(h));
}

void UILogo::onAnimate(double dt, double) {
    const bool active = context()->dragged == this || context()->hovered == this;
    const double target = active ? 1.0 : 0.0;
    // Exponential approach with rate animationTimeConstant: at 30 and a 1/60 s step, e is about
    // 0.61, so going from 0 toward 1 the glow reaches about 0.39 in one frame.
    const double e = std::exp(-double(animationTimeConstant) * dt);
    const double next = double(animation_) * e + target * (1.0 - e);
    if (std::fabs(next - double(animation_)) > kSmallestStep) {
        animation_ = float(next);
        setDirtyWhole(UILayer::byFlags);
    }
}

Click UILogo::onMouseClick(int, int, MouseButton, bool, MouseState) {
    browseNoGC(link);
    return Click::handledStartDrag;
}

int UILogo::emission() const {
    // A linear mix of emissiveOff and emissiveOn by animation_, rounded by the added 0.5: with off
    // 0 and on 40, halfway gives 20.5, so 20.
    const float level = float(emissiveOff) * (1.0f - animation_) + float(emissiveOn) * animation_ + 0.5f;
    return level >= 255.0f ? 255 : level > 0.0f ? int(level) : 0;
}

void UILogo::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>,
                       std::span<const box2i> dirtyRects) {
    const int e = emission();
    // base is defaultEmissive times 256 plus a half for rounding, so emissionOut is
    // defaultEmissive plus the blended alpha scaled by e/256: alpha 255 at e 40 gives (128 +
    // 10200) / 256 = 40.
    const int base = int(defaultEmissive) * 256 + 128;
    const ImageRef<RGBA> picture = resized_.toRef();
    for (const box2i& rect : dirtyRects) {
        // Only pixels inside both the diffuse map and the resized picture are touched.
        const box2i area = box2i(0, 0, std::min(diffuseMap.w, picture.w), std::min(diffuseMap.h, picture.h))
                               .intersection(rect);
        for (int y = area.minY; y < area.maxY; ++y) {
            const RGBA* src = picture.scanline(y);
            RGBA* dst = diffuseMap.scanline(y);
            for (int x = area.minX; x < area.maxX; ++x) {
                const RGBA p = src[x];
                RGBA& d = dst[x];
                const int a = p.a;
                const int r = (p.r * a + d.r * (255 - a)) / 255;
                const int g = (p.g * a + d.g * (255 - a)) / 255;
                const int b = (p.b * a + d.b * (255 - a)) / 255;
                const int m = (p.a * a + d.a * (255 - a)) / 255;
                // Clamped rather than wrapped when defaultEmissive is near white.
                const int emissionOut = std::min((base + m * e) / 256, 255);
                d = RGBA{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(emissionOut)};
            }
        }
    }
}

} // namespace mivra
