/*
 * Fills straight bands and a diamond by tracing four corners into a fresh canvas path and filling
 * it with the current fill style.
 */
#include "plugin/gui/strokes.h"

namespace plugin {

namespace {

// Corners are joined in array order, so callers list them going round the shape.
void fillQuad(mivra::Canvas& canvas, const float (&x)[4], const float (&y)[4]) {
    canvas.beginPath();
    canvas.moveTo(x[0], y[0]);
    for (int i = 1; i < 4; ++i) canvas.lineTo(x[i], y[i]);
    canvas.fill();
}

} // namespace

void fillHorizontalLine(mivra::Canvas& canvas, float x1, float x2, float y, float t) {
    // Example: y = 10 and t = 2 fill the rows from 9 to 11.
    const float top = y - t / 2, bottom = y + t / 2;
    fillQuad(canvas, {x1, x2, x2, x1}, {top, top, bottom, bottom});
}

void fillVerticalLine(mivra::Canvas& canvas, float x, float y1, float y2, float t) {
    const float left = x - t / 2, right = x + t / 2;
    fillQuad(canvas, {left, right, right, left}, {y1, y1, y2, y2});
}

void fillLosange(mivra::Canvas& canvas, float x, float y, float radius) {
    fillQuad(canvas, {x, x + radius, x, x - radius}, {y - radius, y, y + radius, y});
}

} // namespace plugin
