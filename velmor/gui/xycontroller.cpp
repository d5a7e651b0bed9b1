/*
 * Maps a pad's pixels to two normalised float parameters and back, and draws the current point on
 * the raw layer. Geometry converts between positions inside the margin and values in [0, 1], with
 * the vertical axis pointing up. Input handlers write values through setValues, which skips frozen
 * axes, and open and close one edit gesture per parameter. Drawing reads the values, the last
 * pointer position and the frozen flags, which the input handlers store atomically. It paints a
 * guide line, glow, disc, preview point and veil into each dirty rectangle.
 */
#include "velmor/gui/xycontroller.h"

#include <algorithm>

#include "mivra/graphics/blend.h"
#include "mivra/graphics/coords.h"
#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace velmor {

using namespace mivra;

namespace {

// Shift-drag speeds: a drag over the whole height moves the vertical value by 0.1, one across
// the whole width the horizontal value by 0.2.
constexpr float kFineVertical = -0.1f; // upward movement (negative dy) raises the value
// Example: a 10-pixel Shift-drag to the right on a 200-pixel-wide pad adds 10 × 0.2 / 200 = 0.01.
constexpr float kFineHorizontal = 0.2f;
// How far the glow reaches, in point radii, and its strength against the point's.
constexpr float kGlowRadius = 5;
constexpr float kGlowStrength = 0.2f;
// Opacity of the white veil: enabled, and disabled under the mouse.
constexpr float kVeilEnabled = 0.005f;
constexpr float kVeilDisabledHovered = 0.02f;
// The veil colour; its alpha is 255, but the veil opacities above make it only a faint tint.
constexpr RGBA kWhite{255, 255, 255, 255};

float clamp01(float v) {
    // Written as !(v > 0) so that NaN and negatives both give 0.
    if (!(v > 0)) return 0;
    return v < 1 ? v : 1;
}

// Calls f(pixel, d2) for the pixels of [trunc(c - r - 1), trunc(c + r + 1)) on each axis inside
// the image, d2 the squared distance of the pixel's integer coordinates from c.
template <typename F>
void forEachPixelNear(const ImageRef<RGBA>& image, vec2f c, float r, F&& f) {
    // A non-finite centre or radius draws nothing rather than computing pixel ranges from it.
    if (!allFinite({c.x, c.y, r})) return;
    // The range is clipped to the image. Example: c.x = 10.5 and r = 4 give trunc(5.5) = 5 and
    // trunc(15.5) = 15, so columns 5 to 14 are visited.
    const int x0 = std::max(0, saturatingTrunc(c.x - r - 1)), x1 = std::min(image.w, saturatingTrunc(c.x + r + 1));
    const int y0 = std::max(0, saturatingTrunc(c.y - r - 1)), y1 = std::min(image.h, saturatingTrunc(c.y + r + 1));
    for (int y = y0; y < y1; ++y) {
        const float dy = c.y - float(y);
        RGBA* row = image.scanline(y);
        for (int x = x0; x < x1; ++x) {
            const float dx = c.x - float(x);
            f(row[x], dx * dx + dy * dy);
        }
    }
}

// Weight 255 × strength × (1 - d² / R²) inside radius R.
void drawGlow(const ImageRef<RGBA>& image, vec2f c, float radius, float strength, RGBA colour) {
    // The glow's radius is kGlowRadius point radii. Example: r = 3 gives R = 15, and with strength
    // 0.75 × 0.2 = 0.15 the centre pixel gets weight trunc(38.25 + 0.5) = 38.
    const float R = kGlowRadius * radius, R2 = R * R;
    forEachPixelNear(image, c, R, [&](RGBA& p, float d2) {
        // Negated so that NaN distances are skipped, and pixels on or beyond R are left untouched.
        if (!(d2 < R2)) return;
        p = blendRGBA(colour, p, uint32_t(clampedTrunc((1 - d2 / R2) * 255 * strength + 0.5f, 0, 255)));
    });
}

// Full opacity inside r, a ramp down to 0 at r + 1: the outer radius, which bounds the pixels
// visited, is r + 1.
void drawPoint(const ImageRef<RGBA>& image, vec2f c, float r, float opacity, RGBA colour) {
    // Squared radii, so that no square root is taken per pixel.
    const float inner2 = r * r, outer2 = (r + 1) * (r + 1);
    const uint32_t full = uint32_t(clampedTrunc(opacity * 255 + 0.5f, 0, 255));
    forEachPixelNear(image, c, r + 1, [&](RGBA& p, float d2) {
        uint32_t a;
        if (d2 < inner2) {
            a = full;
        } else if (d2 < outer2) {
            // Linear in d², not in distance. Example: r = 3 gives inner 9 and outer 16; d² = 12.5
            // gives 1 - 3.5 / 7 = 0.5, and with opacity 0.75 the weight is trunc(95.625 + 0.5) =
            // 96.
            a = uint32_t(clampedTrunc((1 - (d2 - inner2) / (outer2 - inner2)) * 255 * opacity + 0.5f, 0, 255));
        } else {
            return;
        }
        p = blendRGBA(colour, p, a);
    });
}

} // namespace

vec2f UIXYController::Geometry::valuesAt(float x, float y) const {
    // Example: width 100 and margin 4 give Wu = 91; x = 4 maps to 0 and x = 95 maps to 1. The
    // vertical value is 1 at the top margin and 0 at the bottom one.
    return vec2f(clamp01((x - margin) / usableWidth), clamp01(1 - (y - margin) / usableHeight));
}

vec2f UIXYController::Geometry::pointOf(double vx, double vy) const {
    // This inverts valuesAt; the clamp keeps out-of-range values, such as values under the mouse
    // in the margin, on the usable area's edge.
    const float x = float(margin + vx * usableWidth), y = float(margin + (1 - vy) * usableHeight);
    return vec2f(std::clamp(x, margin, margin + usableWidth), std::clamp(y, margin, margin + usableHeight));
}

UIXYController::Geometry UIXYController::geometry() const {
    const box2i p = position();
    Geometry g;
    g.margin = marginPx;
    // One pixel less than the width, so that a value of 1 lands on the last pixel column inside
    // the margin and not beyond it.
    g.usableWidth = float(p.width()) - 1 - 2 * marginPx;
    g.usableHeight = float(p.height()) - 1 - 2 * marginPx;
    return g;
}

UIXYController::UIXYController(UIContext* context, FloatParameter* paramX, FloatParameter* paramY,
                               BoolParameter* enabler)
    : UIElement(context, drawsRaw), paramX_(paramX), paramY_(paramY), enabler_(enabler) {
    paramX_->addListener(this);
    paramY_->addListener(this);
    // Listening to the enabler as well makes a change of the on switch redraw the veil.
    if (enabler_) enabler_->addListener(this);
}

// Listeners are removed in the reverse order of their adding.
UIXYController::~UIXYController() {
    if (enabler_) enabler_->removeListener(this);
    paramY_->removeListener(this);
    paramX_->removeListener(this);
}

vec2i UIXYController::mousePosition() const {
    return vec2i(mouseX_.load(std::memory_order_relaxed), mouseY_.load(std::memory_order_relaxed));
}

void UIXYController::storeMouse(int x, int y) {
    mouseX_.store(x, std::memory_order_relaxed);
    mouseY_.store(y, std::memory_order_relaxed);
}

bool UIXYController::containsPoint(int x, int y, float) {
    const box2i p = position();
    return x >= 0 && x <= p.width() && y >= 0 && y <= p.height();
}

void UIXYController::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

// Only the horizontal parameter's hover is started and ended; onMouseExit ends the same one.
void UIXYController::onMouseEnter() { paramX_->beginParamHover(); }

void UIXYController::onMouseMove(int x, int y, int, int, MouseState) {
    storeMouse(x, y);
    setDirtyWhole(UILayer::byFlags);
}

void UIXYController::onMouseExit() {
    paramX_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UIXYController::setValues(double vx, double vy) {
    // A frozen axis is not written at all, so its parameter keeps its value.
    if (!yFrozen()) paramY_->setFromGUINormalized(vy);
    if (!xFrozen()) paramX_->setFromGUINormalized(vx);
}

Click UIXYController::onMouseClick(int x, int y, MouseButton button, bool, MouseState state) {
    // The enabler gets its own complete gesture here, apart from the two value gestures opened
    // below.
    if (enabler_ && !enabler_->value()) paramEditGesture(enabler_, [this] { enabler_->assignFromGUI(true); });
    const bool singleAxis = singleAxisDrag && button == MouseButton::right;
    // With singleAxisDrag, a plain right drag freezes x (so only y moves) and a Ctrl + right drag
    // freezes y; every other press clears both flags.
    xFrozen_.store(singleAxis && !state.ctrlPressed, std::memory_order_relaxed);
    yFrozen_.store(singleAxis && state.ctrlPressed, std::memory_order_relaxed);
    // Both gestures open even when an axis is frozen, since onStopDrag always closes both.
    paramX_->beginParamEdit();
    paramY_->beginParamEdit();
    const Geometry g = geometry();
    if (state.altPressed) {
        // Alt resets both values to their defaults; a frozen axis still keeps its value.
        setValues(paramX_->getNormalizedDefault(), paramY_->getNormalizedDefault());
    } else if (g.usable()) {
        const vec2f v = g.valuesAt(float(x), float(y));
        setValues(v.x, v.y);
    }
    return Click::handledStartDrag; // both gestures end in onStopDrag
}

void UIXYController::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    storeMouse(x, y);
    // While Alt is held, a drag only updates the stored mouse position, so the values stay at the
    // defaults the press set.
    if (state.altPressed) return;
    const box2i p = position();
    if (state.shiftPressed) {
        // A zero-sized pad would divide by zero below.
        if (p.width() == 0 || p.height() == 0) return;
        // Products in single precision, the rest in double, the result in single.
        const double vx = paramX_->getNormalized(), vy = paramY_->getNormalized();
        const float nx = clamp01(float(vx + double(float(dx) * kFineHorizontal) / double(p.width())));
        // Example: dy = -20 on a 100-pixel-high pad gives -20 × -0.1 / 100 = +0.02, an upward drag
        // raising the value.
        const float ny = clamp01(float(vy + double(float(dy) * kFineVertical) / double(p.height())));
        setValues(nx, ny);
        return;
    }
    const Geometry g = geometry();
    if (!g.usable()) return;
    const vec2f v = g.valuesAt(float(x), float(y));
    setValues(v.x, v.y);
}

void UIXYController::onStopDrag() {
    paramX_->endParamEdit();
    paramY_->endParamEdit();
}

void UIXYController::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const box2i p = position();
    const float w = float(p.width()), h = float(p.height());
    const Geometry g = geometry();
    const bool enabled = isEnabled();
    const bool hovered = context()->hovered == this, dragged = context()->dragged == this;
    const vec2i mouse = mousePosition();
    // The preview only shows while the mouse hovers inside the pad without dragging; valuesAt then
    // pointOf snap it onto the usable area.
    const bool showPreview = g.usable() && hovered && !dragged && containsPoint(mouse.x, mouse.y, 0);
    const vec2f under = g.valuesAt(float(mouse.x), float(mouse.y));
    const vec2f preview = g.pointOf(under.x, under.y);
    const float r = pointRadiusPx;
    // Line width and margin are fractions of the pad's height. Example: h = 200 gives a 2-pixel
    // line ending 20 pixels from each edge.
    const float lw = singleAxisLineWidth * h, lm = singleAxisLineMargin * h;

    for (const box2i& dirty : dirtyRects) {
        const ImageRef<RGBA> part = rawMap.crop(dirty);
        const vec2f origin(float(dirty.minX), float(dirty.minY));
        if (g.usable()) {
            // Everything below is drawn in the dirty rectangle's local coordinates.
            const vec2f point = g.pointOf(paramX_->getNormalized(), paramY_->getNormalized()) - origin;
            // The guide line runs along the axis that still moves, through the point, so it is
            // drawn before the glow and disc and lies under them.
            if (singleAxisDrag && dragged) {
                if (xFrozen())
                    aaFillRectFloat(part, point.x - lw / 2, lm - origin.y, point.x + lw / 2, h - lm - origin.y,
                                    singleAxisLineColor, singleAxisLineAlpha);
                else if (yFrozen())
                    aaFillRectFloat(part, lm - origin.x, point.y - lw / 2, w - lm - origin.x, point.y + lw / 2,
                                    singleAxisLineColor, singleAxisLineAlpha);
            }
            // The glow is drawn only when the pad is enabled; the disc is always drawn.
            if (enabled && showHighlight) drawGlow(part, point, r, pointAlpha * kGlowStrength, pointColor);
            drawPoint(part, point, r, pointAlpha, pointColor);
            if (showPreview) {
                const vec2f q = preview - origin;
                // The preview uses half the point's glow and half its opacity.
                if (showHighlight) drawGlow(part, q, r, pointAlpha * (kGlowStrength / 2), pointColor);
                drawPoint(part, q, r, pointAlpha * 0.5f, pointColor);
            }
        }
        // The veil is drawn last, over the point. A disabled pad gets a veil only while hovered.
        if (enabled)
            aaFillRectFloat(part, 0, 0, float(part.w), float(part.h), kWhite, kVeilEnabled);
        else if (hovered)
            aaFillRectFloat(part, 0, 0, float(part.w), float(part.h), kWhite, kVeilDisabledHovered);
    }
}

} // namespace velmor
