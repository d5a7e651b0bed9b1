#pragma once
// Rectangles of the console renderer, in cells or in output pixels: right and bottom exclusive.
// An empty rectangle (no width or no height) stands for "nothing": growing or uniting it keeps it
// nothing, so an empty change never turns into a band of pixels around the origin.

#include <algorithm>
#include <cstdint>

namespace consolix {

struct rect_t {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const rect_t&) const = default;

    constexpr bool empty() const { return left == right || top == bottom; }
    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }

    // Each side moves outwards by r; nothing stays nothing.
    constexpr rect_t grown(int32_t r) const {
        if (empty()) return *this;
        return {left - r, top - r, right + r, bottom + r};
    }

    // Intersection with (0, 0, width, height). The order of the clamps keeps right >= left and
    // bottom >= top, so a rectangle wholly outside becomes empty at the edge it crossed.
    constexpr rect_t clipped(int32_t width, int32_t height) const {
        if (width <= 0 || height <= 0) return {0, 0, width, height};
        rect_t c;
        c.left = std::max(left, 0);
        c.right = std::max(std::min(right, width), c.left);
        c.top = std::max(top, 0);
        c.bottom = std::max(std::min(bottom, height), c.top);
        return c;
    }

    // The smallest rectangle holding both; an empty side is ignored.
    constexpr rect_t united(const rect_t& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
};

} // namespace consolix
