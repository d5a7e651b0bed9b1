/*
 * Draws the ping-pong pictogram by replaying a fixed table of path steps onto a canvas for each
 * dirty rectangle, and turns a click into one ping-pong edit gesture after switching the delay
 * section on. Hover enter and exit and the end of a drag mark the whole element dirty, so the
 * colour chosen in onDrawRaw is worked out again. That colour depends first on whether the context
 * names this element as dragged or hovered, and only then on the two parameter values.
 */
#include "plugin/gui/pingpongcontrol.h"

#include "mivra/gui/context.h"
#include "plugin/gui/sectionswitch.h"

namespace plugin {

using namespace mivra;

namespace {

// The pictogram in design units: three closed subpaths (the band to the upper arrow with its
// head, the upper-left band stopping short of the crossing, the band from the crossing to the
// lower arrow with its head), filled together. Design (x, y) lands at (x + 190, y + 40) of the
// design box.
struct PictoStep {
    // The kind picks which canvas call replays the step; move and line steps use only the end
    // point.
    enum Kind : char { move, line, cubic } kind;
    float x1, y1, x2, y2, x, y; // control points (cubic only), then the end point
};

// Short builders that keep the table readable; move and line fill the unused control points with
// zeros.
constexpr PictoStep M(float x, float y) { return {PictoStep::move, 0, 0, 0, 0, x, y}; }
constexpr PictoStep L(float x, float y) { return {PictoStep::line, 0, 0, 0, 0, x, y}; }
constexpr PictoStep C(float x1, float y1, float x2, float y2, float x, float y) {
    return {PictoStep::cubic, x1, y1, x2, y2, x, y};
}

// The table is replayed in order into one path, and each M starts a new subpath. Each subpath ends
// on its own start point: the first leaves (401, 127) and returns there with L(401, 127), the
// second goes from (38, 126) back to (38, 126), and the third goes from (307, 268) back to (307,
// 268).
constexpr PictoStep kPictogram[] = {
    M(401, 127),
    C(347.284f, 131.239f, 296.379f, 154.911f, 260.17f, 195),
    C(231.128f, 227.153f, 211.553f, 269.429f, 175, 294.254f),
    C(134.452f, 321.792f, 84.5012f, 317, 38, 317),
    L(38, 386),
    C(61.0271f, 386, 85.0829f, 388.011f, 108, 385.83f),
    C(156.285f, 381.235f, 200.184f, 366.127f, 237, 333.715f),
    C(269.947f, 304.708f, 288.763f, 263.545f, 320.039f, 233.09f),
    C(335.287f, 218.242f, 354.597f, 207.642f, 375, 201.86f),
    C(383.098f, 199.564f, 391.562f, 197.362f, 400, 197),
    L(400, 230),
    C(400, 233.657f, 399.024f, 239.945f, 403.148f, 241.864f),
    C(405.913f, 243.151f, 408.809f, 241.051f, 411, 239.557f),
    C(417.221f, 235.317f, 423.019f, 230.448f, 429, 225.884f),
    C(449.722f, 210.074f, 470.486f, 194.289f, 491, 178.21f),
    C(495.966f, 174.318f, 501.058f, 170.594f, 505.985f, 166.65f),
    C(508.119f, 164.942f, 511.038f, 162.988f, 511.338f, 160),
    C(511.844f, 154.963f, 503.37f, 150.456f, 500, 147.884f),
    C(487.989f, 138.72f, 475.967f, 129.57f, 464, 120.349f),
    C(449.33f, 109.046f, 434.617f, 97.7952f, 420, 86.4244f),
    C(416.593f, 83.7739f, 408.079f, 74.8106f, 403.318f, 77.2878f),
    C(399.65f, 79.1964f, 401, 86.6487f, 401, 90),
    L(401, 127),

    M(38, 126),
    L(38, 195),
    C(83.8606f, 195, 131.521f, 191.663f, 172, 217.436f),
    C(184.308f, 225.272f, 194.015f, 235.567f, 204, 246),
    C(209.889f, 241.206f, 213.878f, 234.075f, 218.371f, 228),
    C(227.658f, 215.444f, 236.717f, 202.779f, 247, 191),
    C(238.317f, 178.673f, 224.445f, 168.927f, 212, 160.667f),
    C(179.659f, 139.202f, 140.462f, 128.723f, 102, 126.09f),
    C(80.8705f, 124.643f, 59.1825f, 126, 38, 126),

    M(307, 268),
    C(292.092f, 285.479f, 279.509f, 305.122f, 265, 323),
    C(272.681f, 333.904f, 285.013f, 342.924f, 296, 350.33f),
    C(325.479f, 370.201f, 363.992f, 384.901f, 400, 385),
    L(400, 422),
    C(400, 425.814f, 398.945f, 432.67f, 403.228f, 434.712f),
    C(406.032f, 436.049f, 408.812f, 433.9f, 411, 432.354f),
    C(417.161f, 428.002f, 422.98f, 423.167f, 429, 418.626f),
    C(449.788f, 402.943f, 470.525f, 387.088f, 491, 371),
    C(495.964f, 367.1f, 501.066f, 363.383f, 505.985f, 359.424f),
    C(508.054f, 357.759f, 511.043f, 355.838f, 511.338f, 352.924f),
    C(511.814f, 348.219f, 505.106f, 344.646f, 502, 342.21f),
    C(491.091f, 333.656f, 480.05f, 325.241f, 469, 316.87f),
    C(452.588f, 304.439f, 436.204f, 291.911f, 420, 279.21f),
    C(416.478f, 276.449f, 407.269f, 266.852f, 402.434f, 270.647f),
    C(399.069f, 273.289f, 400, 279.272f, 400, 283),
    L(400, 316),
    C(377.578f, 313.151f, 354.729f, 306.625f, 336, 293.561f),
    C(325.326f, 286.115f, 317.452f, 275.383f, 307, 268),
};

// Where the design is placed inside its box.
constexpr float kDesignOffsetX = 190, kDesignOffsetY = 40;

} // namespace

// The five styling fields that the layout script may set by name.
void UIPingPongPictoControl::ScriptExports::declare(ScriptPropertyList<UIPingPongPictoControl>& list) {
    list.add<&UIPingPongPictoControl::colorOn>("colorOn");
    list.add<&UIPingPongPictoControl::colorOff>("colorOff");
    list.add<&UIPingPongPictoControl::colorDragged>("colorDragged");
    list.add<&UIPingPongPictoControl::colorHovered>("colorHovered");
    list.add<&UIPingPongPictoControl::animationDuration>("animationDuration");
}

// Both pointers are dereferenced here and kept as references, so they must be non-null and outlive
// the control.
UIPingPongPictoControl::UIPingPongPictoControl(UIContext* context, BoolParameter* pingPong, BoolParameter* delay)
    : BoundElement(context, drawsRaw, {pingPong, delay}), paramPingPong_(*pingPong), paramDelay_(*delay) {}

// Only ping-pong is hovered, not delay; the redraw brings in colorHovered.
void UIPingPongPictoControl::onMouseEnter() {
    paramPingPong_.beginParamHover();
    setDirtyAll();
}

void UIPingPongPictoControl::onMouseExit() {
    paramPingPong_.endParamHover();
    setDirtyAll();
}

// Ends the drag that a click starts; the redraw drops colorDragged.
void UIPingPongPictoControl::onStopDrag() { setDirtyAll(); }

// Delay is switched on first as its own gesture, then ping-pong is edited inside one begin/end
// pair. The click is reported as the start of a drag.
Click UIPingPongPictoControl::onMouseClick(int, int, MouseButton, bool, MouseState state) {
    switchSectionOn(paramDelay_);
    paramPingPong_.beginParamEdit();
    if (state.altPressed)
        paramPingPong_.assignFromGUI(paramPingPong_.defaultValue());
    else
        paramPingPong_.toggleFromGUI();
    paramPingPong_.endParamEdit();
    return Click::handledStartDrag;
}

void UIPingPongPictoControl::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // Both values are read under the parameters' own locks.
    const bool delayOn = readLocked(paramDelay_);
    const bool pingPongOn = readLocked(paramPingPong_);
    const UIContext* ctx = context();
    // Dragged wins over hovered, and hovered wins over the on state. For example, if the control
    // is hovered while delay is off, it shows colorHovered; if it is not hovered, with delay on
    // and ping-pong off, it shows colorOff.
    const RGBA colour = ctx->dragged == this   ? colorDragged
                        : ctx->hovered == this ? colorHovered
                        : delayOn && pingPongOn ? colorOn
                                                : colorOff;
    const box2i pos = position();
    for (const box2i& r : dirtyRects) {
        // Each dirty rectangle gets a canvas over its own crop, shifted by the crop's origin so
        // that element coordinates land inside it.
        canvas_.initialize(rawMap.crop(r));
        canvas_.translate(-float(r.minX), -float(r.minY));
        // The scale is applied before the offset, so the offset is in design units. For example,
        // in a 96×60 control the scale is 0.1, and design point (38, 126) becomes (228, 166) and
        // then (22.8, 16.6) pixels.
        canvas_.scale(float(pos.width()) / kDesignWidth, float(pos.height()) / kDesignHeight);
        canvas_.translate(kDesignOffsetX, kDesignOffsetY);
        canvas_.fillStyle(colour);
        canvas_.beginPath();
        for (const PictoStep& s : kPictogram) {
            switch (s.kind) {
            case PictoStep::move: canvas_.moveTo(s.x, s.y); break;
            case PictoStep::line: canvas_.lineTo(s.x, s.y); break;
            case PictoStep::cubic: canvas_.bezierCurveTo(s.x1, s.y1, s.x2, s.y2, s.x, s.y); break;
            }
        }
        // A single fill covers all three subpaths together.
        canvas_.fill();
    }
}

} // namespace plugin
