/*
 * Maps vertical mouse travel onto a normalised parameter value and draws the knob into the
 * diffuse, depth and material layers. A click inside the inscribed disc saves the current value.
 * Beginning the drag arms the end locks and opens an edit gesture. Each drag step adds to the
 * displacement, builds a target, passes it through the locks and `roundParamValue`, and stores it
 * only when the stored value changes. Parameter changes, hover and drag state all mark the whole
 * element dirty. `onAnimate` eases `dragAnimation_` toward 1 while dragged, and that value blends
 * body depth, LED distance and LED colour.
 */
#include "mivra/pbrwidgets/knob.h"

#include <cmath>
#include <numbers>

#include "mivra/graphics/blend.h"
#include "mivra/graphics/coords.h"
#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/easing.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace mivra {

namespace {

// Property angles have 0 straight up; drawing angles have 0 along +x.
constexpr long double kUpToDrawing = 3.0L * std::numbers::pi_v<long double> / 2.0L;
// Fine drags move a tenth as much: the single-precision 0.1.
constexpr float kFineFactor = 0.1f;
// A pressed body sinks from full height to this depth.
constexpr float kPressedDepth = 45000.0f;
// Style 0: the dish inside 3R/5 is blended toward this depth.
constexpr uint32_t kDishDepth = 38400;
// The material of an LED is whole inside this fraction of its radius.
constexpr float kLEDMaterialInner = 0.714f;

// The sum is taken in long double, then rounded to float. The default minimum -3π/4 becomes 3π/4
// and the maximum 3π/4 becomes 9π/4.
float toDrawingAngle(float propertyAngle) { return float((long double)propertyAngle + kUpToDrawing); }

} // namespace

UIKnob::UIKnob(UIContext* context, Parameter* param) : UIKnob(context, param, 0) {}

// Kinds other than float or integer stop in `requireParamKind`. The listener registered here is
// removed by the destructor, so the parameter must outlive the knob.
UIKnob::UIKnob(UIContext* context, Parameter* param, uint32_t extraFlags)
    : UIElement(context, drawsPBR | animated | extraFlags), param_(param) {
    requireParamKind(param, ParamKind::floating, ParamKind::integer, "UIKnob");
    param_->addListener(this);
    dragAnimation_ = 0;
    clearCrosspoints();
    setCursorWhenDragged(MouseCursor::hidden);
    setCursorWhenMouseOver(MouseCursor::openHand);
}

UIKnob::~UIKnob() { param_->removeListener(this); }

UIKnob::Colours UIKnob::colours() const {
    return Colours{knobDiffuse,     LEDDiffuseLit,     LEDDiffuseUnlit,   LEDMaterial,
                   litTrailDiffuse, unlitTrailDiffuse, litTrailDiffuseAlt};
}

// Example: a 100×60 widget gives s=60, x0=20 and y0=0. The centre is ((20+80-1)/2, (0+60-1)/2) =
// (49.5, 29.5), halfSide is 30, and the default R is 0.75×30 = 22.5.
UIKnob::Geometry UIKnob::geometry() const {
    const box2i p = position();
    const int w = p.width(), h = p.height();
    const int s = std::min(w, h);
    const int x0 = w > h ? (w - h) / 2 : 0;
    const int y0 = w > h ? 0 : (h - w) / 2;
    const int x1 = x0 + s, y1 = y0 + s;
    Geometry g;
    g.side = s;
    g.centerX = float(x0 + x1 - 1) / 2.0f;
    g.centerY = float(y0 + y1 - 1) / 2.0f;
    g.halfSide = float(s) / 2.0f;
    g.radius = knobRadius * g.halfSide;
    return g;
}

float UIKnob::getMinAngle() const { return toDrawingAngle(trailMinAngle); }
float UIKnob::getMaxAngle() const { return toDrawingAngle(trailMaxAngle); }
float UIKnob::getBaseAngle() const { return toDrawingAngle(trailBaseAngle); }

float UIKnob::getValueAngle() const {
    const double v = param_->getNormalized();
    return float(double(getMinAngle()) * (1 - v) + double(getMaxAngle()) * v);
}

void UIKnob::clearCrosspoints() { locks_.clear(); }

void UIKnob::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

// Tests against halfSide, so clicks and hover also count in the ring between the body radius R and
// the square's edge.
bool UIKnob::insideDisc(int x, int y) const {
    const Geometry g = geometry();
    const float dx = float(x) - g.centerX, dy = float(y) - g.centerY;
    return std::sqrt(dx * dx + dy * dy) < g.halfSide;
}

void UIKnob::onMouseEnter() { param_->beginParamHover(); }

void UIKnob::onMouseExit() {
    param_->endParamHover();
    mouseOverDisc_ = false;
    setDirtyWhole(UILayer::byFlags);
}

Click UIKnob::onMouseClick(int x, int y, MouseButton, bool isDoubleClick, MouseState state) {
    // The half side, not the body radius: the whole inscribed circle takes clicks.
    if (!insideDisc(x, y)) return Click::unhandled;
    // The reset happens before the value is saved, so a reset-click that goes on into a drag
    // starts from the default.
    if (state.altPressed || isDoubleClick) resetParamFromGUI(param_);
    lastSetValue_ = float(param_->getNormalized());
    dragDisplacement_ = 0;
    return Click::handledStartDrag;
}

void UIKnob::onMouseMove(int x, int y, int, int, MouseState) {
    mouseOverDisc_ = insideDisc(x, y);
    setDirtyWhole(UILayer::byFlags);
}

void UIKnob::onBeginDrag() {
    locks_.beginDrag(param_->getNormalized());
    param_->beginParamEdit();
    setDirtyWhole(UILayer::byFlags);
}

void UIKnob::onStopDrag() {
    param_->endParamEdit();
    clearCrosspoints(); // the hook derived knobs may extend: a knob's locks end with its drag
    setDirtyWhole(UILayer::byFlags);
}

// Positive dy (moving down) lowers the value. Example: height 100, dy 10 and sensivity 0.25 lower
// the target by 0.025, or by 0.0025 with Ctrl or Shift. The displacement is cleared only when a
// new value is stored, so small moves keep adding up until the rounding moves the value.
void UIKnob::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    // The division in single precision, the sum in double.
    dragDisplacement_ += double(float(dy) / float(position().height()));
    double target;
    if (state.altPressed) {
        target = param_->getNormalizedDefault();
    } else {
        const float factor = (state.ctrlPressed || state.shiftPressed) ? kFineFactor : 1.0f;
        target = lastSetValue_ - sensivity * dragDisplacement_ * factor;
    }
    // While a lock holds the value at its end, the travel keeps accumulating.
    if (!locks_.apply(float(y), lastSetValue_, target)) return;

    const double r = roundParamValue(target, state);
    // A target that rounds back to the stored value changes nothing and keeps the accumulated
    // displacement.
    if (r == double(lastSetValue_)) return;
    setParamFromGUINormalized(param_, r);
    lastSetValue_ = float(r);
    dragDisplacement_ = 0;
}

void UIKnob::onAnimate(double dt, double) {
    // Redraws only when easeToward reports a change, so an idle knob does not redraw every frame.
    if (easeToward(dragAnimation_, isDragged() ? 1.0 : 0.0, animationTimeConstant, dt)) setDirtyWhole(UILayer::byFlags);
}

void UIKnob::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                       std::span<const box2i> dirtyRects) {
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);
    if (hasTrail) drawTrail(layers, dirtyRects);
    drawKnob(layers, dirtyRects);
}

void UIKnob::drawTrail(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    drawTrailWith(colours(), layers, dirtyRects);
}

void UIKnob::drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    drawKnobWith(colours(), layers, dirtyRects);
}

// The three arcs are always unlit, lit, unlit. The lit arc spans from the base to the value,
// whichever side of the base the value lies on.
void UIKnob::drawTrailWith(const Colours& c, const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    const float minAngle = getMinAngle(), baseAngle = getBaseAngle(), maxAngle = getMaxAngle();
    const float valueAngle = getValueAngle();
    RGBA lit = hasAlternateTrail && baseAngle > valueAngle ? c.litTrailDiffuseAlt : c.litTrailDiffuse;
    // Dragging doubles the lit alpha, capped at 255, so the default 192 becomes 255.
    if (isDragged()) lit.a = uint8_t(std::min(2 * int(lit.a), 255));
    const RGBA unlit = c.unlitTrailDiffuse;

    const Geometry g = geometry();
    // The offsets are in units of R, while the trail radii are fractions of the half side.
    const float cx = g.centerX + trailOffsetX * g.radius;
    const float cy = g.centerY + trailOffsetY * g.radius;
    const float innerRadius = trailRadiusMin * g.halfSide;
    const float outerRadius = trailRadiusMax * g.halfSide;

    struct Arc {
        float from, to;
        RGBA colour;
    };
    // When the value equals the base, the lit arc has zero width.
    const bool beforeBase = valueAngle < baseAngle;
    const Arc arcs[3] = {
        beforeBase ? Arc{minAngle, valueAngle, unlit} : Arc{minAngle, baseAngle, unlit},
        beforeBase ? Arc{valueAngle, baseAngle, lit} : Arc{baseAngle, valueAngle, lit},
        beforeBase ? Arc{baseAngle, maxAngle, unlit} : Arc{valueAngle, maxAngle, unlit},
    };
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        for (const Arc& arc : arcs)
            aaFillSector(part.diffuse, cx - float(part.originX), cy - float(part.originY), innerRadius, outerRadius,
                         arc.from, arc.to, arc.colour);
    }
}

void UIKnob::drawKnobWith(const Colours& c, const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    // Dragging outranks hovering, which outranks the resting emission.
    const uint8_t emission = isDragged() ? emissiveDragged : (mouseOverDisc_ ? emissiveHovered : emissive);
    const Geometry g = geometry();
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        // Dirty rectangles that miss the layers are skipped before any pixel work.
        if (part.diffuse.w <= 0 || part.diffuse.h <= 0) continue;
        drawBody(c, part, g, emission);
        drawLEDs(c, part, g);
    }
}

void UIKnob::drawBody(const Colours& c, const PBRLayers& part, const Geometry& g, uint8_t emission) {
    const float R = g.radius;
    const float px = g.centerX - float(part.originX), py = g.centerY - float(part.originY);
    const float a = dragAnimation_;
    // Example: a=0 gives 65535, a=1 gives 45000, and a=0.5 gives 32767.5+22500+0.5, truncated to
    // 55268. Style 0 does not use this value, so its body does not sink.
    const L16 pressed{uint16_t(clampedTrunc((1 - a) * 65535.0f + a * kPressedDepth + 0.5f, 0, 65535))};
    switch (style) {
    case 0: {
        const float dish = 3.0f * R / 5.0f;
        aaSoftDisc<10>(part.depth, px, py, std::max(0.0f, dish), R, L16{65535}, 1.0f);
        // The dish: blended toward kDishDepth, fully at the centre, not at all at 3R/5.
        const float dish2 = dish * dish;
        forEachDiscPixel(part, g.centerX, g.centerY, dish, [&](int x, int y, float d2) {
            if (!(d2 < dish2)) return;
            // The weight falls from 65535 at the centre to 0 at the dish edge. At d2 = dish2/2 it
            // is 0.5×65535+0.5, which truncates to 32768.
            const uint32_t w = uint32_t(clampedTrunc((1 - d2 / dish2) * 65535.0f + 0.5f, 0, 65535));
            L16& old = part.depth.pixel(x, y);
            old = blendL16(L16{uint16_t(kDishDepth)}, old, w);
        });
        break;
    }
    case 1: aaSoftDisc<10>(part.depth, px, py, R - 5, R, pressed, 1.0f); break; // flat top, 5-pixel bevel
    case 2: aaSoftDisc<10>(part.depth, px, py, 0, R, pressed, 1.0f); break;     // cone
    case 3: aaSoftDisc<12>(part.depth, px, py, 2, R, pressed, 1.0f); break;     // dome
    default: break;                                                             // no body depth
    }

    // The alpha channel of the diffuse carries the emission, not opacity.
    const RGBA body{c.knobDiffuse.r, c.knobDiffuse.g, c.knobDiffuse.b, emission};
    // The colour ramps in over the outer pixel of the disc and the material over the outer five,
    // using squared distances to avoid square roots.
    const float colourInner2 = (R - 1) * (R - 1), materialInner2 = (R - 5) * (R - 5), outer2 = R * R;
    forEachDiscPixel(part, g.centerX, g.centerY, R, [&](int x, int y, float d2) {
        RGBA& diffuse = part.diffuse.pixel(x, y);
        diffuse = blendRGBA(body, diffuse, rampWeight(d2, colourInner2, outer2));
        RGBA& material = part.material.pixel(x, y);
        material = blendRGBA(knobMaterial, material, rampWeight(d2, materialInner2, outer2));
    });
}

void UIKnob::drawLEDs(const Colours& c, const PBRLayers& part, const Geometry& g) {
    const int n = numLEDs;
    if (n <= 0) return;
    const float R = g.radius;
    const float a = dragAnimation_;
    // With the defaults the LEDs sit at 0.8R at rest and 0.7R when fully pressed.
    const float distance = (LEDDistanceFromCenter * (1 - a) + LEDDistanceFromCenterDragged * a) * R;
    const float valueAngle = getValueAngle();
    const RGBA lit = c.LEDDiffuseLit, unlit = c.LEDDiffuseUnlit;
    // The colour goes from unlit to lit as the press animation runs. Each channel is truncated,
    // not rounded.
    const RGBA colour{uint8_t(clampedTrunc(lit.r * a + unlit.r * (1 - a), 0, 255)),
                      uint8_t(clampedTrunc(lit.g * a + unlit.g * (1 - a), 0, 255)),
                      uint8_t(clampedTrunc(lit.b * a + unlit.b * (1 - a), 0, 255)),
                      uint8_t(clampedTrunc(lit.a * a + unlit.a * (1 - a), 0, 255))};
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i < n; ++i) {
        // LED i sits i/n of a turn after the value angle, so LED 0 marks the value and the ring
        // turns with it.
        const float ai = kTwoPi * float(i) / float(n);
        // 1 for the LED at the value, -1 for the one opposite it.
        const float t = 2.0f * std::fabs(ai - kPi) / kPi - 1.0f;
        // At t=1 this gives LEDRadiusMax and at t=0 LEDRadiusMin. The max with 0 keeps a negative
        // extrapolation from giving a negative radius.
        const float rho = std::max(0.0f, LEDRadiusMin * (1 - t) + LEDRadiusMax * t) * R;
        const float theta = valueAngle + ai;
        const float lx = g.centerX + std::cos(theta) * distance;
        const float ly = g.centerY + std::sin(theta) * distance;
        // Each LED raises a cone of LEDDepth, which overwrites the body depth beneath it.
        aaSoftDisc<10>(part.depth, lx - float(part.originX), ly - float(part.originY), 0, rho, L16{LEDDepth}, 1.0f);
        const float rho2 = rho * rho;
        const float materialInner = kLEDMaterialInner * rho;
        const float materialInner2 = materialInner * materialInner;
        // The diffuse fades over the whole LED radius, while the material is whole out to 0.714 of
        // it and ramps beyond.
        forEachDiscPixel(part, lx, ly, rho, [&](int x, int y, float d2) {
            RGBA& diffuse = part.diffuse.pixel(x, y);
            diffuse = blendRGBA(colour, diffuse, rampWeight(d2, 0, rho2));
            RGBA& material = part.material.pixel(x, y);
            material = blendRGBA(c.LEDMaterial, material, rampWeight(d2, materialInner2, rho2));
        });
    }
}

} // namespace mivra
