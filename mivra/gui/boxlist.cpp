#include "mivra/gui/boxlist.h"

#include <algorithm>
#include <cstdint>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

// Appends the parts of `outer` outside `inner` (a rectangle inside it) that cover something: the
// band above, the left and right parts of the middle band, and the band below.
void appendPartsOutside(const box2i& outer, const box2i& inner, Vec<box2i>& out) {
    const box2i parts[4] = {
        box2i(outer.minX, outer.minY, outer.maxX, inner.minY),
        box2i(outer.minX, inner.minY, inner.minX, inner.maxY),
        box2i(inner.maxX, inner.minY, outer.maxX, inner.maxY),
        box2i(outer.minX, inner.maxY, outer.maxX, outer.maxY),
    };
    for (const box2i& part : parts)
        if (!part.empty()) out.pushBack(part);
}

} // namespace

DirtyRectList::DirtyRectList() { mutex_.lazyThreadSafeInitialization(); }

void DirtyRectList::addRect(box2i rect) {
    if (coversNothing(rect)) return;
    MutexLocker lock(mutex_);
    size_t i = 0;
    while (i < rectangles_.length()) {
        const box2i older = rectangles_[i];
        if (older.contains(rect)) return; // adds nothing
        if (rect.contains(older)) {
            rectangles_.removeSwapLast(i);
            continue;
        }
        const box2i overlap = older.intersection(rect);
        if (overlap.empty()) {
            ++i;
            continue;
        }
        // The older rectangle gives way: its parts outside the new one go to the end, where they
        // are checked again (they cannot overlap the new one, and not each other).
        rectangles_.removeSwapLast(i);
        appendPartsOutside(older, overlap, rectangles_);
    }
    rectangles_.pushBack(rect);
}

void DirtyRectList::pullAllRectangles(Vec<box2i>& result) {
    MutexLocker lock(mutex_);
    result.append(rectangles_.data(), rectangles_.length());
    rectangles_.clear();
}

void removeOverlappingAreas(Vec<box2i>& boxes, Vec<box2i>& filtered) {
    size_t i = 0;
    while (i < boxes.length()) {
        const box2i a = boxes[i++];
        // Compared, not multiplied: an area product in 32 bits wraps for large boxes.
        if (coversNothing(a)) continue;

        // Drop the later boxes that `a` contains; stop at the first one that overlaps it
        // partially.
        size_t j = i;
        bool overlapped = false;
        box2i overlap;
        while (j < boxes.length()) {
            const box2i b = boxes[j];
            overlap = b.intersection(a);
            if (overlap.empty()) {
                ++j;
            } else if (a.contains(b)) {
                boxes.removeSwapLast(j);
            } else {
                overlapped = true;
                break;
            }
        }
        if (!overlapped) {
            filtered.pushBack(a);
            continue;
        }
        // `a` meets a box it does not contain: keep only its parts outside that box, to be
        // examined later in the same walk (nothing when the other box covers it).
        if (!boxes[j].contains(a)) appendPartsOutside(a, overlap, boxes);
    }
}

void subtractAreas(std::span<const box2i> areas, std::span<const box2i> cut, Vec<box2i>& work, Vec<box2i>& rest) {
    for (const box2i& area : areas) {
        if (coversNothing(area)) continue;
        // The pieces left of `area` after each cut, cut again by the next.
        work.clear();
        work.pushBack(area);
        for (const box2i& c : cut) {
            if (coversNothing(c)) continue;
            for (size_t i = work.length(); i-- > 0;) {
                const box2i piece = work[i];
                const box2i overlap = piece.intersection(c);
                if (overlap.empty()) continue;
                work.removeSwapLast(i);
                appendPartsOutside(piece, overlap, work);
            }
            if (work.empty()) break;
        }
        rest.append(work.data(), work.length());
    }
}

void tileAreas(std::span<const box2i> areas, int maxWidth, int maxHeight, Vec<box2i>& splitted) {
    fatalUnless(maxWidth > 0 && maxHeight > 0, "tileAreas: tiles must have a positive size");
    for (const box2i& area : areas) {
        // 64-bit sizes: an area may span more than the int range.
        const int64_t w = int64_t(area.maxX) - area.minX, h = int64_t(area.maxY) - area.minY;
        const int64_t columns = (w + maxWidth - 1) / maxWidth, rows = (h + maxHeight - 1) / maxHeight;
        if (columns <= 0 || rows <= 0) continue;
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t y0 = r * maxHeight, y1 = std::min(h, (r + 1) * maxHeight);
            for (int64_t c = 0; c < columns; ++c) {
                const int64_t x0 = c * maxWidth, x1 = std::min(w, (c + 1) * maxWidth);
                splitted.pushBack(box2i(int32_t(area.minX + x0), int32_t(area.minY + y0), int32_t(area.minX + x1),
                                        int32_t(area.minY + y1)));
            }
        }
    }
}

void rowBands(std::span<const box2i> areas, int minRows, int maxBands, Vec<box2i>& bands) {
    fatalUnless(minRows > 0 && maxBands > 0, "rowBands: bands must have a positive size and count");
    for (const box2i& area : areas) {
        if (coversNothing(area)) continue;
        const int64_t h = int64_t(area.maxY) - area.minY;
        const int64_t count = std::clamp<int64_t>(h / minRows, 1, maxBands);
        for (int64_t k = 0; k < count; ++k)
            bands.pushBack(box2i(area.minX, int32_t(area.minY + h * k / count), area.maxX,
                                 int32_t(area.minY + h * (k + 1) / count)));
    }
}

} // namespace mivra
