/*
 * Composites a lettering mask onto a Surface pixel by pixel, clipped to the surface. Coverage
 * times opacity blends the colour into the base layer, or over the premultiplied raw layer with
 * the coverage as alpha. A nonzero engraveDepth also lowers the height.
 */
#include "tools/assets/art/paint.h"

namespace art {

void paintMask(Surface& s, const Mask& m, RGB colour, float opacity, Target target, float engraveDepth) {
    for (int y = 0; y < m.h; ++y) {
        const int py = m.y + y;
        if (py < 0 || py >= s.height()) continue;
        for (int x = 0; x < m.w; ++x) {
            const int px = m.x + x;
            if (px < 0 || px >= s.width()) continue;
            const float a = m.at(x, y) * opacity;
            // A pixel with no coverage, or any pixel when opacity is 0, is skipped, so nothing is
            // engraved there either.
            if (a <= 0) continue;
            if (target == Target::base) {
                s.base(px, py) = mix(s.base(px, py), colour, a);
            } else {
                RGBAp& p = s.raw(px, py);
                p = {colour.r * a + p.r * (1 - a), colour.g * a + p.g * (1 - a), colour.b * a + p.b * (1 - a),
                     255 * a + p.a * (1 - a)};
            }
            // The depth uses the mask's coverage without the opacity, so faint lettering still
            // cuts its full depth.
            if (engraveDepth != 0) s.depth(px, py) -= engraveDepth * m.at(x, y);
        }
    }
}

} // namespace art
