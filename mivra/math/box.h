#pragma once
// `Box`: an axis-aligned 2-D rectangle with an exclusive maximum, and `box2i`, its int instance,
// the rectangle of the whole drawing and GUI layer (element positions, dirty rectangles, tiles,
// crops). A plain value with four fields in the order minX, minY, maxX, maxY.
//
// Boxes are well-formed (min <= max); an empty box has zero width or height. Intersection keeps
// the min corner of an empty result, and union ignores empty operands whatever their corners:
// the dirty-rectangle lists rely on both rules.

#include <algorithm>
#include <cstdint>

namespace mivra {

template <typename T>
struct Box {
    T minX = 0, minY = 0, maxX = 0, maxY = 0;

    constexpr Box() = default;
    constexpr Box(T minX, T minY, T maxX, T maxY) : minX(minX), minY(minY), maxX(maxX), maxY(maxY) {}

    // The box of size width by height whose min corner is (x, y).
    static constexpr Box rectangle(T x, T y, T width, T height) { return Box(x, y, x + width, y + height); }

    constexpr T width() const { return maxX - minX; }
    constexpr T height() const { return maxY - minY; }
    // Compared rather than subtracted, so that boxes spanning more than the int range are safe.
    constexpr bool empty() const { return minX == maxX || minY == maxY; }

    constexpr Box translate(T dx, T dy) const { return Box(minX + dx, minY + dy, maxX + dx, maxY + dy); }

    // An empty result keeps its min corner: (0, 0, 10, 10) with (20, 20, 30, 30) is (20, 20, 20, 20).
    constexpr Box intersection(const Box& other) const {
        if (empty()) return *this;
        if (other.empty()) return other;
        T x0 = std::max(minX, other.minX);
        T y0 = std::max(minY, other.minY);
        return Box(x0, y0, std::max(std::min(maxX, other.maxX), x0), std::max(std::min(maxY, other.maxY), y0));
    }

    // The smallest box holding both; an empty operand adds nothing.
    constexpr Box expand(const Box& other) const {
        if (empty()) return other;
        if (other.empty()) return *this;
        return Box(std::min(minX, other.minX), std::min(minY, other.minY), std::max(maxX, other.maxX),
                   std::max(maxY, other.maxY));
    }

    constexpr bool contains(const Box& other) const {
        return minX <= other.minX && minY <= other.minY && other.maxX <= maxX && other.maxY <= maxY;
    }

    constexpr bool contains(T x, T y) const { return minX <= x && x < maxX && minY <= y && y < maxY; }

    constexpr bool intersects(const Box& other) const { return !intersection(other).empty(); }

    constexpr bool operator==(const Box&) const = default;
};

using box2i = Box<int32_t>;
static_assert(sizeof(box2i) == 16, "four 32-bit ints, no padding");

} // namespace mivra
