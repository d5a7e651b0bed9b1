/*
 * Draws the console button as a vector icon and toggles the console's focus when clicked.
 * onDrawRaw stretches the 24-unit grid over the element's box and repaints each dirty rectangle in
 * full. It draws the cross or the prompt depending on whether the console holds the UI focus at
 * that moment. Mouse enter and exit only flip the atomic hover flag and mark the element dirty, so
 * hover colours appear on the next draw.
 */
#include "velmor/os/consolehint.h"

#include <array>

#include "mivra/gui/context.h"
#include "velmor/os/console.h"

namespace velmor {

namespace {

struct Point {
    float x, y;
};

// The icon, on its 24 x 24 grid.
constexpr float kGrid = 24.0f;
// Twelve corners of the cross's outline, in drawing order, in grid units.
constexpr std::array<Point, 12> kCross = {{{8, 6.5f}, {11.5f, 10}, {15, 6.5f}, {16.5f, 8}, {13.5f, 11.5f}, {16.5f, 15},
                                           {15, 16.5f}, {11.5f, 13}, {8, 16.5f}, {6.5f, 15}, {10, 11.5f}, {6.5f, 8}}};
// Drawn at 2/3 of the grid's scale.
constexpr float kPromptScale = 0.6666667f;
// Outline of the prompt's arrow, in units of the scaled grid. Multiplied by 2/3, x spans 5.3 to 12
// and y 8 to 16 on the 24 grid.
constexpr std::array<Point, 6> kPrompt = {{{8, 12}, {12, 12}, {18, 18}, {12, 24}, {8, 24}, {14, 18}}};
// Also drawn under the 2/3 scale, so it covers x 12.7 to 19.3 and y 15.3 to 17.1 of the grid.
constexpr float kCursorBar[4] = {19, 23, 10, 2.6f}; // x, y, width, height

template <size_t N>
void fillPolygon(mivra::Canvas& canvas, const std::array<Point, N>& points) {
    // Needs at least one point, since points[0] is read unconditionally.
    canvas.beginPath();
    canvas.moveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < N; ++i) canvas.lineTo(points[i].x, points[i].y);
    canvas.fill(); // filling closes the path
}

void fillRect(mivra::Canvas& canvas, float x, float y, float w, float h) {
    canvas.beginPath();
    canvas.rect(x, y, w, h);
    canvas.fill();
}

} // namespace

UIVelmorConsoleHint::UIVelmorConsoleHint(mivra::UIContext* context) : UIElement(context, drawsRaw | animated) {}

// False while no console is set, even if nothing is focused.
bool UIVelmorConsoleHint::consoleFocused() const { return console_ && context()->focused == console_; }

void UIVelmorConsoleHint::onMouseEnter() {
    hovered_.store(true, std::memory_order_relaxed);
    setDirtyWhole(mivra::UILayer::byFlags);
}

void UIVelmorConsoleHint::onMouseExit() {
    hovered_.store(false, std::memory_order_relaxed);
    setDirtyWhole(mivra::UILayer::byFlags);
}

mivra::Click UIVelmorConsoleHint::onMouseClick(int, int, mivra::MouseButton, bool, mivra::MouseState) {
    if (console_) {
        mivra::UIContext& ui = *context();
        // Clicking while the console has focus closes it; otherwise focus moves to it. The
        // previous element is told it lost focus only after focused already names the console.
        if (ui.focused == console_) {
            ui.looseFocus();
        } else {
            mivra::UIElement* previous = ui.focused;
            ui.focused = console_;
            if (previous) previous->onFocusExit();
            console_->onFocusEnter();
        }
    }
    // Redrawn either way, because the icon switches between cross and prompt with the focus.
    setDirtyWhole(mivra::UILayer::byFlags);
    return mivra::Click::handledKeepFocus;
}

void UIVelmorConsoleHint::onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) {
    const mivra::box2i p = position();
    // Scale from grid units to pixels. For example, a 36 x 48 pixel box gives sx 1.5 and sy 2, so
    // the icon stretches rather than keeping its proportions.
    const float sx = float(p.maxX - p.minX) / kGrid, sy = float(p.maxY - p.minY) / kGrid;
    const bool hovered = isHovered();
    const bool open = consoleFocused();
    const mivra::RGBA frame = hovered ? colorHighlight : colorBorder;
    const mivra::RGBA glyph = hovered ? colorHighlight : color;
    for (const mivra::box2i& r : dirtyRects) {
        canvas_.initialize(rawMap.crop(r));
        canvas_.setFillRule(mivra::WindingRule::nonZero);
        // Shifts by the rectangle's corner so grid point 0,0 lands on the raw map's origin,
        // whichever crop is being painted.
        canvas_.translate(-float(r.minX), -float(r.minY));
        canvas_.scale(sx, sy);
        canvas_.fillStyle(frame);
        fillRect(canvas_, 0, 0, kGrid, kGrid);
        canvas_.fillStyle(colorBackground);
        // Inset by 2 units on each side, leaving a 2-unit frame of the first fill.
        fillRect(canvas_, 2, 2, 20, 20);
        canvas_.fillStyle(glyph);
        if (open) {
            fillPolygon(canvas_, kCross);
        } else {
            // Multiplies onto sx and sy, so the prompt and cursor bar use the 2/3 scale while the
            // frame above does not.
            canvas_.scale(kPromptScale, kPromptScale);
            fillPolygon(canvas_, kPrompt);
            fillRect(canvas_, kCursorBar[0], kCursorBar[1], kCursorBar[2], kCursorBar[3]);
        }
    }
}

} // namespace velmor
