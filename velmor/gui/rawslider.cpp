/*
 * Implements the raw slider's geometry, input and drawing. geometry() turns the current rectangle
 * and the script properties into one Geometry, which both the click handler and onDrawRaw use, so
 * the spot a click picks matches the spot where the handle is drawn. Input handlers run on the
 * window's thread. They store the pointer in atomics, change the parameter inside an edit gesture
 * that onMouseClick opens and onStopDrag closes, and mark the element dirty. onDrawRaw reads those
 * atomics and the parameter once, then repaints every dirty rectangle.
 */
#include "velmor/gui/rawslider.h"

#include <cmath>

#include "mivra/pbrwidgets/easing.h"

namespace velmor {

using namespace mivra;

namespace {


// [0, 1]; not-a-number gives 0.
template <typename T>
T clamp01(T v) {
    // Written as !(v > 0) so that NaN, for which every comparison is false, also returns 0; for
    // example clamp01(NaN) gives 0 and clamp01(1.5) gives 1.
    if (!(v > 0)) return 0;
    return v < 1 ? v : 1;
}

} // namespace

// Interpolates in double so a normalised value keeps its precision until the final float cast; v =
// 0.5 on a track from (6, 10) to (94, 10) gives (50, 10), and a v outside [0, 1] lands past the
// ends.
vec2f UIRawSlider::Geometry::pointOf(double v) const {
    return vec2f(float(double(start.x) + v * (double(end.x) - double(start.x))),
                 float(double(start.y) + v * (double(end.y) - double(start.y))));
}

float UIRawSlider::Geometry::valueAt(float x, float y) const {
    const float m = endMargin;
    // The vertical case is flipped because value 0 sits at the bottom. Example: width 100 and m =
    // 6 put x = 50 at (50 - 6) / 88 = 0.5. When the length equals 2m, the division gives an
    // infinity or NaN, which clamp01 turns into 0 or 1.
    return clamp01(vertical ? 1 - (y - m) / (height - 2 * m) : (x - m) / (width - 2 * m));
}

UIRawSlider::Geometry UIRawSlider::geometry() const {
    const box2i p = position();
    Geometry g;
    g.vertical = vertical;
    g.width = float(p.width());
    g.height = float(p.height());
    const float w = g.width, h = g.height;
    g.thickness = vertical ? w : h;
    // The margin keeps the largest (highlighted) handle inside the rectangle at both ends, and a
    // rectangular handle reaches handleRectRatio times further along the track. Example: thickness
    // 20, handleRadiusHighlighted 0.3 and a circular handle give m = 6.
    const float k = type == rectangular ? handleRectRatio : 1.0f;
    g.endMargin = g.thickness * handleRadiusHighlighted * k;
    const float m = g.endMargin;
    if (vertical) {
        g.start = vec2f(w / 2, h - m);
        g.end = vec2f(w / 2, m);
        // halfTrail points across the track, so band() widens the centre line by trailWidth × T /
        // 2 on each side, trailWidth × T in all.
        g.halfTrail = vec2f(trailWidth * (w / 2), 0);
    } else {
        g.start = vec2f(m, h / 2);
        g.end = vec2f(w - m, h / 2);
        g.halfTrail = vec2f(0, trailWidth * (h / 2));
    }
    return g;
}

UIRawSlider::UIRawSlider(UIContext* context, Parameter* param, BoolParameter* enabler)
    : UIElement(context, drawsRaw | animated), enabler_(enabler) {
    // Stops unless the parameter is a float one, so the static_cast below only ever sees a
    // FloatParameter.
    requireParamKind(param, ParamKind::floating, ParamKind::floating, "UIRawSlider");
    param_ = static_cast<FloatParameter*>(param);
    // Listeners only mark the slider dirty; the destructor removes both registrations, enabler
    // first.
    param_->addListener(this);
    if (enabler_) enabler_->addListener(this);
}

UIRawSlider::~UIRawSlider() {
    if (enabler_) enabler_->removeListener(this);
    param_->removeListener(this);
}

vec2i UIRawSlider::mousePosition() const {
    return vec2i(mouseX_.load(std::memory_order_relaxed), mouseY_.load(std::memory_order_relaxed));
}

void UIRawSlider::storeMouse(int x, int y) {
    mouseX_.store(x, std::memory_order_relaxed);
    mouseY_.store(y, std::memory_order_relaxed);
}

RGBA UIRawSlider::stateColor() const {
    if (enablerOff()) return colorDisabled;
    if (context()->dragged == this) return colorDragged;
    if (context()->hovered == this) return colorHovered;
    return colorTrail;
}

void UIRawSlider::enableSectionIfDisabled() {
    if (!enablerOff()) return;
    paramEditGesture(enabler_, [this] { enabler_->assignFromGUI(true); });
}

void UIRawSlider::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }
void UIRawSlider::onBeginParameterEdit(Parameter*) { setDirtyWhole(UILayer::byFlags); }
void UIRawSlider::onEndParameterEdit(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UIRawSlider::onMouseEnter() {
    // Paired with endParamHover in onMouseExit, which runs after the pointer is parked.
    param_->beginParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UIRawSlider::onMouseMove(int x, int y, int, int, MouseState) {
    storeMouse(x, y);
    setDirtyWhole(UILayer::byFlags);
}

void UIRawSlider::onMouseExit() {
    // Parking the pointer far outside keeps later potential-handle maths finite; the potential
    // handle is not drawn anyway, since it also needs the slider to be hovered.
    storeMouse(kMouseAway, kMouseAway);
    setDirtyWhole(UILayer::byFlags);
    param_->endParamHover();
}

Click UIRawSlider::onMouseClick(int x, int y, MouseButton, bool isDoubleClick, MouseState state) {
    storeMouse(x, y);
    // The enabler's own gesture opens and closes before this click's gesture opens.
    enableSectionIfDisabled();
    param_->beginParamEdit();
    if (state.altPressed || isDoubleClick) {
        assignParamDefaultFromGUI(param_);
    } else {
        // Near the handle the drag moves it from where it is; farther away the value jumps.
        const Geometry g = geometry();
        const vec2f handle = g.pointOf(param_->getNormalized());
        const float target = g.valueAt(float(x), float(y));
        const vec2f d = handle - g.pointOf(target);
        const float grab = g.thickness * marginPotentialHandle;
        // Example: thickness 20 and marginPotentialHandle 0.6 give grab 12; a click 15 pixels from
        // the handle sets the value under the pointer, while one 10 pixels away leaves the value
        // for the drag to move relatively.
        if (!(dot(d, d) < grab * grab)) param_->setFromGUINormalized(target);
    }
    return Click::handledStartDrag; // the gesture ends in onStopDrag
}

void UIRawSlider::onBeginDrag() {
    // A cross point whose end the value has left (a jump, a reset, the host) would hold it mid-range.
    locks_.beginDrag(param_->getNormalized());
}

void UIRawSlider::onStopDrag() {
    locks_.endDrag();
    // Closes the gesture that onMouseClick opened; the locks end first.
    param_->endParamEdit();
}

void UIRawSlider::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    storeMouse(x, y);
    const box2i p = position();
    const float w = float(p.width()), h = float(p.height());
    // Movement and drag coordinate both grow in the direction that lowers the value.
    const float move = vertical ? float(dy) : -float(dx);
    const float c = vertical ? float(y) : w - float(x);
    const double v = param_->getNormalized();
    // The whole length along the track (h or w, margins included) stands for one full range at
    // sensitivity 1.
    double t = dragTarget(v, param_->getNormalizedDefault(), move, vertical ? h : w, sensivity, state.altPressed,
                          state.ctrlPressed || state.shiftPressed);
    // Not a number (a slider without length, a sensitivity that is not one) leaves the value.
    if (!locks_.apply(c, v, t)) return;
    // Skipping an unchanged value avoids a needless parameter set, and the redraw it triggers, on
    // moves that the locks or an end swallow.
    if (t != v) param_->setFromGUINormalized(t);
}

void UIRawSlider::onAnimate(double dt, double) {
    const bool active = context()->dragged == this || context()->hovered == this;
    float h = highlight_.load(std::memory_order_relaxed);
    // Eases the highlight toward 1 while the slider is hovered or dragged and toward 0 otherwise;
    // it redraws only while easeToward reports movement, so a settled slider causes no repaints.
    if (easeToward(h, active ? 1.0 : 0.0, animationSpeed, dt)) {
        highlight_.store(h, std::memory_order_relaxed);
        setDirtyWhole(UILayer::byFlags);
    }
}

void UIRawSlider::drawHandle(Canvas& canvas, float x, float y, float radius, float ratio, RGBA colour,
                             bool noMark) {
    if (type == circular) {
        canvas.fillStyle(colour);
        canvas.fillCircle(x, y, radius);
        return;
    }
    // Any type other than circular or rectangular draws no handle.
    if (type != rectangular) return;
    // Half-length q × r along the track, half-thickness r across it.
    const float hw = vertical ? radius : ratio * radius;
    const float hh = vertical ? ratio * radius : radius;
    canvas.fillStyle(colour);
    canvas.beginPath();
    canvas.rect(x - hw, y - hh, 2 * hw, 2 * hh);
    canvas.fill();
    if (noMark) return;
    // A band as wide as the handle, centred on it, in both orientations.
    canvas.fillStyle(context()->dragged == this ? colorHandleMarkDragged : colorHandleMark);
    canvas.beginPath();
    // The y half-extent is scaled by handleMarkWidth, so the default 0 gives a mark of zero
    // height.
    canvas.rect(x - hw, y - hh * handleMarkWidth, 2 * hw, 2 * hh * handleMarkWidth);
    canvas.fill();
}

void UIRawSlider::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // All state is read once before the loop, so every dirty rectangle shows the same picture even
    // if input changes meanwhile.
    const RGBA colour = stateColor();
    const Geometry g = geometry();
    const vec2i mouse = mousePosition();
    const vec2f handle = g.pointOf(param_->getNormalized());
    const vec2f base = g.pointOf(double(trailBase));
    const vec2f potential = g.pointOf(g.valueAt(float(mouse.x), float(mouse.y)));
    const vec2f o = g.halfTrail;
    const vec2f away = handle - potential;
    const float grab = g.thickness * marginPotentialHandle;
    // The potential handle shows only while hovering without dragging, and only where a click
    // would make the value jump.
    const bool showPotential =
        context()->hovered == this && context()->dragged != this && dot(away, away) >= grab * grab;
    // Blends from handleRadius at highlight 0 to handleRadiusHighlighted at 1; T = 20, radii 0.3
    // and 0.4, and highlight 0.5 give 7.
    const float radius =
        g.thickness * (handleRadius + (handleRadiusHighlighted - handleRadius) * highlight_.load(std::memory_order_relaxed));

    auto band = [&](vec2f from, vec2f to, RGBA c) {
        canvas_.fillStyle(c);
        canvas_.beginPath();
        canvas_.moveTo(from.x + o.x, from.y + o.y);
        canvas_.lineTo(from.x - o.x, from.y - o.y);
        canvas_.lineTo(to.x - o.x, to.y - o.y);
        canvas_.lineTo(to.x + o.x, to.y + o.y);
        canvas_.fill();
    };
    for (const box2i& dirty : dirtyRects) {
        // The canvas is reset onto each dirty crop, then translated by the crop's corner, so all
        // shapes stay in slider coordinates.
        canvas_.initialize(rawMap.crop(dirty));
        canvas_.translate(-float(dirty.minX), -float(dirty.minY));
        // Painted from bottom to top: the whole track, the trail from trailBase to the value, the
        // potential handle, then the handle.
        band(g.start, g.end, colorOff);
        band(base, handle, colour);
        if (showPotential)
            drawHandle(canvas_, potential.x, potential.y, g.thickness * handleRadius, handleRectRatio,
                       colorPotentialHandle, true);
        drawHandle(canvas_, handle.x, handle.y, radius, handleRectRatio, colour, false);
    }
}

} // namespace velmor
