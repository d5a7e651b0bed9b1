#pragma once
// The straight bands and the diamond that the editor's flat widgets draw their frames, grids and
// handles with. Each begins a new path on the canvas, adds one closed four-corner shape and fills
// it with the canvas's current fill colour.

#include "mivra/canvas/canvas.h"

namespace plugin {

// The band of thickness `t` centred on the row y, from x1 to x2.
void fillHorizontalLine(mivra::Canvas& canvas, float x1, float x2, float y, float t);
// The band of thickness `t` centred on the column x, from y1 to y2.
void fillVerticalLine(mivra::Canvas& canvas, float x, float y1, float y2, float t);
// The diamond with its corners `radius` above, right of, below and left of (x, y).
void fillLosange(mivra::Canvas& canvas, float x, float y, float radius);

} // namespace plugin
