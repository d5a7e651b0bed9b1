#include "mivra/pbrwidgets/slider.h"

#include <algorithm>
#include <cmath>

#include "mivra/graphics/coords.h"
#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/easing.h"
#include "mivra/pbrwidgets/fillbox.h"

namespace mivra {

namespace {

constexpr float kPushRate = 30;           // 1/s, the handle's sinking while dragged
constexpr int kHoverEmission = 50;        // added to the handle's emission under the mouse
constexpr L8 kOpaque{255};

// One piece of a handle's depth relief: rows [top, bottom) ramp from `from` to `to`.
struct ReliefPiece {
    int top, bottom;
    uint16_t from, to;
};

} // namespace

UISlider::UISlider(UIContext* context, Parameter* param)
    : UIBufferedElementPBR(context, drawsPBR | animated), param_(param) {
    requireParamKind(param, ParamKind::floating, ParamKind::integer, "UISlider");
    param_->addListener(this);
}

UISlider::~UISlider() { param_->removeListener(this); }

SliderGeometry SliderGeometry::compute(const UISlider& s, int width, int height, float value, float push) {
    // Single-precision products, truncated.
    const float W = float(width), H = float(height);
    SliderGeometry g;
    g.handleHeight = saturatingTrunc((1 - 0.12f * push) * (H * s.handleHeightRatio) + 0.5f);
    g.handleWidth = saturatingTrunc((1 - 0.06f * push) * (s.handleWidthRatio * W) + 0.5f);
    g.railWidth = saturatingTrunc(W * s.trailWidth + 0.5f);
    g.railLeft = saturatingTrunc(float(width - g.railWidth) * 0.5f + 0.5f);
    const int unpushedHandle = saturatingTrunc(H * s.handleHeightRatio + 0.5f);
    g.railMargin = std::max(0, saturatingTrunc(float(unpushedHandle - g.railWidth) * 0.5f + 0.5f));
    g.handleX = saturatingTrunc(float(width - g.handleWidth) * 0.5f + 0.5f);
    g.handleY = saturatingTrunc(float(height - g.handleHeight) * (1 - value) + 0.5f);
    return g;
}

int SliderGeometry::trackRow(int height, float t) const {
    // Value 1 lands 2 pixels above the centre of a handle at the top, 0 about 2 below the centre
    // of a handle at the bottom; hh/2 is an integer division.
    return saturatingTrunc(float(height - handleHeight + 4) * (1 - t) + 0.5f + float(handleHeight / 2 - 2));
}

void UISlider::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UISlider::onMouseEnter() {
    param_->beginParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UISlider::onMouseExit() {
    param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

Click UISlider::onMouseClick(int, int, MouseButton, bool isDoubleClick, MouseState state) {
    if (state.altPressed || isDoubleClick) resetParamFromGUI(param_);
    return Click::handledStartDrag;
}

void UISlider::onBeginDrag() {
    locks_.beginDrag(param_->getNormalized());
    param_->beginParamEdit();
    setDirtyWhole(UILayer::byFlags);
}

void UISlider::onStopDrag() {
    param_->endParamEdit();
    locks_.endDrag();
    setDirtyWhole(UILayer::byFlags);
    stepRemainder_ = 0;
}

void UISlider::onMouseDrag(int, int y, int, int dy, MouseState state) {
    const double before = param_->getNormalized() + double(stepRemainder_);
    double target = dragTarget(before, param_->getNormalizedDefault(), float(dy), float(position().height()),
                               sensivity, state.altPressed, state.ctrlPressed || state.shiftPressed);
    if (!locks_.apply(float(y), before, target)) return;
    if (target == before) return;
    setParamFromGUINormalized(param_, target);
    // An integer parameter took the nearest step: what it did not take carries to the next move.
    if (paramKindOf(param_) == ParamKind::integer) stepRemainder_ = float(target - param_->getNormalized());
}

void UISlider::onAnimate(double dt, double) {
    const bool dragged = context()->dragged == this;
    if (easeToward(pushAnimation_, dragged ? 1.0 : 0.0, kPushRate, dt)) setDirtyWhole(UILayer::byFlags);
}

void UISlider::onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) {
    drawWith(colours(), diffuseMap, depthMap, materialMap, diffuseOpacity, depthOpacity, materialOpacity);
}

void UISlider::drawWith(const Colours& colours, ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap,
                        ImageRef<RGBA> materialMap, ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity,
                        ImageRef<L8> materialOpacity) {
    const int W = diffuseMap.w, H = diffuseMap.h;
    const float v = float(param_->getNormalized());
    const SliderGeometry g = SliderGeometry::compute(*this, W, H, v, pushAnimation_);
    const UIContext* ctx = context();
    const bool dragged = ctx->dragged == this;

    // 1. The rail: depth, with diffuse and depth opaque; the material below shows through.
    const int railRight = g.railLeft + g.railWidth;
    const box2i rail(g.railLeft, g.railMargin, railRight, H - g.railMargin);
    if (rail.minY < rail.maxY && g.railWidth != 0) {
        fillBox(depthMap, rail, L16{trailDepth});
        fillBox(diffuseOpacity, rail, kOpaque);
        fillBox(depthOpacity, rail, kOpaque);
    }

    // 2. The track, and 3. the lit section from trailBase to the value.
    fillBox(diffuseMap, rowsBetween(g.railLeft, railRight, g.trackRow(H, 1), g.trackRow(H, 0)), colours.unlitTrail);
    RGBA lit = v >= trailBase ? colours.litTrail : colours.litTrailAlt;
    if (dragged) lit.a = uint8_t(std::min(255, lit.a * 3 / 2));
    fillBox(diffuseMap, rowsBetween(g.railLeft, railRight, g.trackRow(H, trailBase), g.trackRow(H, v)), lit);

    const bool hasHandle = g.handleHeight > 0 && g.handleWidth != 0;
    const int top = g.handleY, bottom = g.handleY + g.handleHeight;
    const box2i handle(g.handleX, top, g.handleX + g.handleWidth, bottom);

    // 4. The handle's colour, brighter under the mouse unless it is being dragged.
    if (hasHandle) {
        RGBA face = colours.handle;
        if (ctx->hovered == this && !dragged) face.a = uint8_t(std::min(255, face.a + kHoverEmission));
        fillBox(diffuseMap, handle, face);
    }

    // 5. The handle's depth relief.
    const int q1 = (3 * top + bottom + 2) / 4, mid = (top + bottom) / 2, q3 = (top + 3 * bottom + 2) / 4;
    auto relief = [&](std::initializer_list<ReliefPiece> pieces) {
        for (const ReliefPiece& p : pieces)
            verticalSlope(depthMap, box2i(g.handleX, p.top, g.handleX + g.handleWidth, p.bottom), L16{p.from}, L16{p.to});
    };
    switch (handleStyle) {
    case 0: // two ridges with a groove between
        relief({{top, q1, 15000, 65535}, {q1, mid, 65535, 51400}, {mid, q3, 51400, 65535}, {q3, bottom, 65535, 15000}});
        break;
    case 1: // one ridge
        relief({{top, mid, 20000, 50000}, {mid, bottom, 50000, 20000}});
        break;
    case 2: // a valley
        relief({{top, mid, 50000, 20000}, {mid, bottom, 20000, 50000}});
        break;
    case 3: // flat
        relief({{top, bottom, 50000, 50000}});
        break;
    default: // the cleared depth stays
        break;
    }

    // 6. The handle's material, and the handle opaque in every layer.
    if (hasHandle) {
        fillBox(materialMap, handle, handleMaterial);
        fillBox(materialOpacity, handle, kOpaque);
        fillBox(depthOpacity, handle, kOpaque);
        fillBox(diffuseOpacity, handle, kOpaque);
    }
}

} // namespace mivra
