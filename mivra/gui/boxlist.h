#pragma once
// Lists of integer rectangles for the drawing pipeline.
//
// `DirtyRectList` collects the areas to redraw, from any thread, and keeps them pairwise disjoint
// as they come in: the newest rectangle stays whole and older ones are cut around it, so no pixel
// is ever listed twice and the work of a frame follows the changed area. `removeOverlappingAreas`
// makes a disjoint cover of any list, `tileAreas` cuts areas into tiles for the compositor and
// `rowBands` into bands of rows for the pool.
//
// A rectangle with min >= max on an axis covers nothing, whether it is empty or inverted (widget
// arithmetic or a script can produce the latter): the lists drop it instead of letting it cut
// older areas away.

#include <span>

#include "mivra/core/sync.h"
#include "mivra/core/vec.h"
#include "mivra/math/box.h"

namespace mivra {

// True when the box covers no pixel: zero or negative width or height.
inline bool coversNothing(const box2i& b) { return b.minX >= b.maxX || b.minY >= b.maxY; }

class DirtyRectList {
public:
    DirtyRectList();
    DirtyRectList(const DirtyRectList&) = delete;
    DirtyRectList& operator=(const DirtyRectList&) = delete;

    // Adds an area in UI coordinates; callable from any thread.
    void addRect(box2i rect);

    // Appends every rectangle to `result` in list order (result is not cleared) and empties the
    // list, under the lock.
    void pullAllRectangles(Vec<box2i>& result);

private:
    Vec<box2i> rectangles_; // disjoint, none empty
    UncheckedMutex mutex_;
};

// Appends to `filtered` (not cleared first) pairwise disjoint rectangles covering exactly the
// union of the rectangles of `boxes` that cover something. `boxes` is the work list and changes.
void removeOverlappingAreas(Vec<box2i>& boxes, Vec<box2i>& filtered);

// Appends to `rest` (not cleared first) pairwise disjoint rectangles covering exactly the part
// of the union of `areas` (pairwise disjoint) outside every rectangle of `cut`. `work` is
// scratch.
void subtractAreas(std::span<const box2i> areas, std::span<const box2i> cut, Vec<box2i>& work, Vec<box2i>& rest);

// Appends to `splitted` the tiles of every area, in rows from the top, left to right within a
// row, none larger than maxWidth by maxHeight (both positive); the tiles of an area cover it
// exactly. Areas that cover nothing yield nothing.
void tileAreas(std::span<const box2i> areas, int maxWidth, int maxHeight, Vec<box2i>& splitted);

// Appends to `bands` every area cut into bands of whole rows, for sharing it among threads: as
// many bands of at least `minRows` rows as fit, at most `maxBands` (an area of fewer rows is one
// band). The bands of an area cover it exactly. Areas that cover nothing yield nothing.
void rowBands(std::span<const box2i> areas, int minRows, int maxBands, Vec<box2i>& bands);

} // namespace mivra
