/*
 * Draws a clickable hot spot as a disc or square into the diffuse layer and, on any click, sets
 * its float parameter to a fixed value inside one edit gesture. Mouse enter and exit only mark the
 * element dirty; onDrawPBR then reads whether the context's hovered element is this one to pick
 * the over or rest colour, or to draw nothing. Each dirty rectangle is drawn separately, clipped
 * to the element, around the element's middle pixel.
 */
#include "velmor/gui/clickablevalue.h"

#include <cmath>

#include "mivra/graphics/blend.h"
#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/pbrwidgets/pbrdraw.h"
#include "mivra/pbrwidgets/pbrlayers.h"

namespace velmor {

using namespace mivra;

namespace {

// The disc: full weight alpha × 255 within r − 1 of the centre, a one-pixel ramp down to 0 at r.
void drawDisc(const PBRLayers& part, float cx, float cy, float r, float alpha, RGBA colour) {
    // Squared radii let pixels be tested by squared distance without a square root, so the
    // one-pixel ramp is linear in d2. With r = 3 and alpha 1: inner2 = 4, outer2 = 9, and a pixel
    // at d2 = 6.5 gets (1 − 2.5 / 5) × 255 + 0.5, truncated to 128.
    const float inner2 = (r - 1) * (r - 1), outer2 = r * r;
    const uint32_t full = uint32_t(clampedTrunc(alpha * 255.0f + 0.5f, 0, 255));
    forEachDiscPixel(part, cx, cy, r, [&](int x, int y, float d2) {
        uint32_t a;
        if (d2 < inner2) {
            a = full;
        } else if (d2 < outer2) {
            a = uint32_t(clampedTrunc((1 - (d2 - inner2) / (outer2 - inner2)) * 255.0f * alpha + 0.5f, 0, 255));
        } else {
            // Pixels at or beyond r are left untouched.
            return;
        }
        RGBA& p = part.diffuse.pixel(x, y);
        p = blendRGBA(colour, p, a);
    });
}

} // namespace

UIClickableValue::UIClickableValue(UIContext* context, FloatParameter* param, float value)
    : UIElement(context, drawsPBR), param_(param), value_(value) {}

void UIClickableValue::onMouseEnter() { setDirtyWhole(UILayer::byFlags); }

void UIClickableValue::onMouseExit() { setDirtyWhole(UILayer::byFlags); }

Click UIClickableValue::onMouseClick(int, int, MouseButton, bool, MouseState) {
    paramEditGesture(param_, [&] { assignParamFromGUI(param_, value_); });
    return Click::handledStartDrag;
}

void UIClickableValue::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 std::span<const box2i> dirtyRects) {
    // Hover is read here at draw time, which is why enter and exit only need to dirty the element.
    const bool over = context()->hovered == this;
    if (!over && visibleOnlyWhenMouseOver) return;
    // A style or radius a script got wrong draws nothing rather than stopping the editor.
    if (style != disc && style != square) return;
    const float r = pointRadius;
    if (!(r > 0) || !std::isfinite(r)) return;
    const RGBA colour = over ? diffuseOver : diffuseOff;
    const box2i p = position();
    // A 7-pixel-wide element gives cx = 3, the centre of its middle pixel; an 8-wide one gives
    // 3.5, between the two middle pixels.
    const float cx = float(p.width() - 1) / 2, cy = float(p.height() - 1) / 2;
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);
    for (const box2i& dirty : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(dirty));
        // A dirty rectangle that misses the element leaves an empty part to skip.
        if (part.diffuse.w <= 0 || part.diffuse.h <= 0) continue;
        if (style == square) {
            // The square needs the centre in the cropped part's own coordinates, hence the part's
            // origin is subtracted.
            const float x = cx - float(part.originX), y = cy - float(part.originY);
            aaFillRectFloat(part.diffuse, x - r, y - r, x + r, y + r, colour, alpha);
        } else {
            drawDisc(part, cx, cy, r, alpha, colour);
        }
    }
}

} // namespace velmor
