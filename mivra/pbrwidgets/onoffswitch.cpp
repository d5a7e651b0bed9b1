/*
 * Draws an on/off switch into the PBR layers and edits its bound parameter on a click. onAnimate
 * eases onAnimation_ toward the parameter's state. drawWith uses that fraction to mix the colour
 * and emission of an inset face and to turn the direction of its depth slope. A click opens an
 * edit gesture and disarms the switch; onStopDrag closes the gesture and rearms it, so clicks in
 * between are refused.
 */
#include "mivra/pbrwidgets/onoffswitch.h"

#include <algorithm>
#include <cmath>

#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/easing.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace mivra {

namespace {

// Emission added while the mouse is over the switch or the switch is held.
constexpr int kHoverEmission = 40;

// A linear mix of two channel values by x, truncated and kept within 0 to 255: off 0, on 200 and x
// 0.5 give 100.
uint8_t mix8(uint8_t off, uint8_t on, float x) { return uint8_t(clampedTrunc(off * (1 - x) + on * x, 0, 255)); }

void storeRect(const ImageRef<RGBA>& image, box2i r, RGBA colour) {
    for (int y = r.minY; y < r.maxY; ++y) storeRun(image.scanline(y) + r.minX, r.width(), colour);
}

} // namespace

// Registers as a listener only after the delegated constructor has finished, so no change reaches
// a half-built switch; the deferred constructor leaves this step to the subclass.
UIOnOffSwitch::UIOnOffSwitch(UIContext* context, Parameter* param) : UIOnOffSwitch(context, param, DeferListening{}) {
    param_->addListener(this);
}

UIOnOffSwitch::UIOnOffSwitch(UIContext* context, Parameter* param, DeferListening)
    : UIElement(context, drawsPBR | animated), param_(param) {
    requireParamKind(param, ParamKind::boolean, ParamKind::integer, "UIOnOffSwitch");
    onAnimation_ = 0;
}

UIOnOffSwitch::~UIOnOffSwitch() { param_->removeListener(this); }

bool UIOnOffSwitch::isOn() const {
    if (paramKindOf(param_) == ParamKind::boolean) return static_cast<BoolParameter*>(param_)->value();
    return static_cast<IntegerParameter*>(param_)->value() != 0;
}

void UIOnOffSwitch::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UIOnOffSwitch::onMouseEnter() {
    param_->beginParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UIOnOffSwitch::onMouseExit() {
    param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

Click UIOnOffSwitch::onMouseClick(int, int, MouseButton, bool, MouseState state) {
    // Refused while a gesture this switch opened is still open.
    if (!clickArmed_) return Click::unhandled;
    param_->beginParamEdit();
    if (state.altPressed) {
        assignParamDefaultFromGUI(param_);
    } else if (paramKindOf(param_) == ParamKind::boolean) {
        static_cast<BoolParameter*>(param_)->toggleFromGUI();
    } else {
        // Not 0 goes to 0, 0 goes to 1, each clamped to the range: [2, 5] goes 3, 2, 2.
        auto* p = static_cast<IntegerParameter*>(param_);
        p->assignFromGUI(p->value() != 0 ? 0 : 1);
    }
    // The gesture stays open until the release.
    clickArmed_ = false;
    return Click::handledStartDrag;
}

void UIOnOffSwitch::onStopDrag() {
    param_->endParamEdit();
    clickArmed_ = true;
}

void UIOnOffSwitch::onAnimate(double dt, double) {
    // Redraws only when easeToward reports that onAnimation_ moved.
    if (easeToward(onAnimation_, isOn() ? 1.0 : 0.0, animationTimeConstant, dt)) setDirtyWhole(UILayer::byFlags);
}

void UIOnOffSwitch::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                              std::span<const box2i> dirtyRects) {
    drawWith(diffuseOff, diffuseOn, PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap), dirtyRects);
}

void UIOnOffSwitch::drawWith(RGBA off, RGBA on, const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    const float x = onAnimation_;
    const UIContext* ctx = context();
    int emission = clampedTrunc(off.a * (1 - x) + on.a * x, 0, 255);
    // Hovering or holding adds kHoverEmission, capped at 255: an on emission of 200 becomes 240.
    if (ctx->hovered == this || ctx->dragged == this) emission = std::min(emission + kHoverEmission, 255);
    const RGBA face{mix8(off.r, on.r, x), mix8(off.g, on.g, x), mix8(off.b, on.b, x), uint8_t(emission)};

    const box2i p = position();
    const float w = float(p.width()), h = float(p.height());
    // Face edges at the border fractions, rounded: a width of 100 and borderHorz 0.1 give x0 10
    // and x1 90. The bounds keep the values at most half of the int range.
    const int x0 = clampedTrunc(borderHorz * w + 0.5f, INT32_MIN / 2, INT32_MAX / 2);
    const int x1 = clampedTrunc((1 - borderHorz) * w + 0.5f, INT32_MIN / 2, INT32_MAX / 2);
    const int y0 = clampedTrunc(borderVert * h + 0.5f, INT32_MIN / 2, INT32_MAX / 2);
    const int y1 = clampedTrunc((1 - borderVert) * h + 0.5f, INT32_MIN / 2, INT32_MAX / 2);
    // std::max keeps the face from inverting when a border passes one half: borderHorz 0.6 gives
    // x0 60 and x1 40, so the face is empty.
    const box2i faceRect(x0, y0, std::max(x0, x1), std::max(y0, y1));

    // An off switch is high at its top (left) and low at its bottom (right); on is the reverse.
    const L16 c0{uint16_t(clampedTrunc(depthHigh * (1 - x) + depthLow * x, 0, 65535))};
    // Halfway through the animation both ends sit at the midpoint depth, 15000 with the defaults,
    // so the slope lies flat.
    const L16 c1{uint16_t(clampedTrunc(depthLow * (1 - x) + depthHigh * x, 0, 65535))};

    for (const box2i& rect : dirtyRects) {
        const box2i local = layers.toLocal(rect);
        const PBRLayers part = layers.crop(local);
        // The part of the face inside this dirty area, in the cropped layers' coordinates.
        const box2i f = faceRect.intersection(part.bounds()).translate(-part.originX, -part.originY);
        if (!faceRect.empty() && !f.empty()) {
            if (drawDiffuse) {
                storeRect(part.diffuse, f, face);
            } else if (drawEmissive) {
                for (int yy = f.minY; yy < f.maxY; ++yy) {
                    RGBA* row = part.diffuse.scanline(yy);
                    for (int xx = f.minX; xx < f.maxX; ++xx) row[xx].a = face.a;
                }
            }
            if (drawMaterial) storeRect(part.material, f, material);
        }
        if (drawDepth) {
            // The hole fills the whole dirty area at holeDepth first, and the slope is then drawn
            // over the face.
            if (drawHole)
                for (int yy = 0; yy < part.depth.h; ++yy) storeRun(part.depth.scanline(yy), part.depth.w, L16{holeDepth});
            const box2i slope = faceRect.translate(-part.originX, -part.originY);
            if (orientation == 0)
                verticalSlope(part.depth, slope, c0, c1);
            else
                horizontalSlope(part.depth, slope, c0, c1);
        }
    }
}

} // namespace mivra
