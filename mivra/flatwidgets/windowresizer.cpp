/*
 * Runs the resize handle: a click records the logical UI size, and each drag step adds the
 * pointer's movement to a running displacement and requests the valid size nearest to start plus
 * displacement. A refused request starts a countdown that `onAnimate` runs down while
 * `currentColor` shows the warning colour. Hit testing depends on whether the UI can be resized at
 * all.
 */
#include "mivra/flatwidgets/windowresizer.h"

#include "mivra/gui/context.h"

namespace mivra {

UIWindowResizer::UIWindowResizer(UIContext* context) : UIElement(context, drawsRaw | animated) {
    setCursorWhenMouseOver(MouseCursor::crosshairAlt);
    setCursorWhenDragged(MouseCursor::crosshairAlt);
}

bool UIWindowResizer::contains(int x, int y) {
    // A UI that cannot be resized makes the handle transparent to the mouse.
    if (!context()->isUIResizable()) return false;
    const box2i rect = position();
    return x >= 0 && y >= 0 && x < rect.width() && y < rect.height();
}

Click UIWindowResizer::onMouseClick(int, int, MouseButton, bool, MouseState) {
    setDirtyWhole(UILayer::byFlags);
    dragStartSize_ = context()->getUISizeInPixelsLogical();
    dragDisplacement_ = vec2i{0, 0};
    return Click::handledStartDrag;
}

void UIWindowResizer::onMouseDrag(int, int, int dx, int dy, MouseState) {
    // Wrapping sums: a pointer cannot travel 2^31 pixels, and the nearest size clamps anyway.
    dragDisplacement_.x = int(uint32_t(dragDisplacement_.x) + uint32_t(dx));
    dragDisplacement_.y = int(uint32_t(dragDisplacement_.y) + uint32_t(dy));
    // Example: an 800 × 600 start and a total drag of (37, -12) ask for 837 × 588 before the
    // nearest valid size is taken.
    int width = int(uint32_t(dragStartSize_.x) + uint32_t(dragDisplacement_.x));
    int height = int(uint32_t(dragStartSize_.y) + uint32_t(dragDisplacement_.y));
    context()->getUINearestValidSize(&width, &height);
    if (!context()->requestUIResize(width, height)) failureTimeLeft_ = failureDisplayTime;
}

void UIWindowResizer::onAnimate(double dt, double) {
    if (failureTimeLeft_ > 0) {
        failureTimeLeft_ -= float(dt);
        // Clamped so the countdown ends at zero, with one last repaint back to the normal colour.
        if (failureTimeLeft_ < 0) failureTimeLeft_ = 0;
        setDirtyWhole(UILayer::byFlags);
    }
}

RGBA UIWindowResizer::currentColor() const {
    if (failureTimeLeft_ > 0) return colorCannotResize;
    if (context()->dragged == this) return colorDragged;
    if (context()->hovered == this) return colorHovered;
    return color;
}

void UIWindowResizer::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const box2i rect = position();
    const float w = float(rect.width());
    const float h = float(rect.height());
    // Each stripe as fractions of the width and height (fifths), closed back to its first vertex.
    struct Point {
        float x, y;
    };
    // In fifths, each stripe is the band between two lines x + y = constant: 5 to 6 fifths, then 7
    // to 8, then the corner triangle from 9 to the corner.
    static constexpr Point kLong[] = {{0, 5}, {5, 0}, {5, 1}, {1, 5}};
    static constexpr Point kMiddle[] = {{2, 5}, {5, 2}, {5, 3}, {3, 5}};
    static constexpr Point kCorner[] = {{4, 5}, {5, 4}, {5, 5}};
    const std::span<const Point> stripes[] = {kLong, kMiddle, kCorner};

    const RGBA colour = currentColor();
    for (const box2i& dirty : dirtyRects) {
        canvas_.initialize(rawMap.crop(dirty));
        // Shifts the path so that point (dirty.minX, dirty.minY) lands on the crop's first pixel.
        canvas_.translate(-float(dirty.minX), -float(dirty.minY));
        canvas_.fillStyle(colour);
        canvas_.beginPath();
        for (std::span<const Point> stripe : stripes) {
            canvas_.moveTo(w * stripe[0].x / 5, h * stripe[0].y / 5);
            for (size_t i = 1; i < stripe.size(); ++i) canvas_.lineTo(w * stripe[i].x / 5, h * stripe[i].y / 5);
            canvas_.lineTo(w * stripe[0].x / 5, h * stripe[0].y / 5);
        }
        canvas_.fill();
    }
}

} // namespace mivra
