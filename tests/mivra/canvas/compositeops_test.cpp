// The canvas's lighten (operation 3) and darken (operation 4), worked by hand from their formula:
// dst (65280 - 256 t_a) / 65536 + max (or min) of t and dst 256 t_a / 65536, per channel with
// integer division, alpha set to 255, t being the path's pixel as painted on an empty row.

#include <gtest/gtest.h>

#include "mivra/canvas/canvas.h"
#include "tests/mivra/graphics/guarded_image.h"

namespace mivra {
namespace {

using testutil::GuardedImage;

constexpr RGBA kDestination{200, 10, 255, 7};

struct OpCase {
    const char* name;
    int op; // the operation's number, as scripts and widgets give it
    RGBA paint;
    RGBA covered; // pixel (8, 3), in the middle of the rectangle (a run without cells)
    RGBA uncovered; // pixel (1, 3), on a scanned row outside the rectangle (t = 0)
};

// Over (200, 10, 255, 7). Opaque (100, 100, 100, 255): t is the colour itself, t_a 255, so dst
// keeps nothing of itself and meets t as dst x 65280 / 65536: (199, 9, 254). Half-transparent
// (200, 40, 0, 128): on the empty row m = 65535 x 32768 / 65536 = 32767, so t = (99, 19, 0, 63);
// dst keeps 49152 / 65536, (150, 7, 191), and meets t as dst x 16128 / 65536, (49, 2, 62).
// Outside the path t is 0: every channel becomes dst x 65280 / 65536.
TEST(CanvasCompositing, LightenAndDarkenByTheirNumbers) {
    const RGBA outside{199, 9, 254, 255};
    const OpCase cases[] = {
        {"lighten, opaque", 3, {100, 100, 100, 255}, {199, 100, 254, 255}, outside},
        {"darken, opaque", 4, {100, 100, 100, 255}, {100, 9, 100, 255}, outside},
        {"lighten, half", 3, {200, 40, 0, 128}, {150 + 99, 7 + 19, 191 + 62, 255}, outside},
        {"darken, half", 4, {200, 40, 0, 128}, {150 + 49, 7 + 2, 191 + 0, 255}, outside},
    };
    for (const OpCase& c : cases) {
        GuardedImage<RGBA> img(16, 8, kDestination, RGBA{9, 8, 7, 6});
        Canvas canvas;
        canvas.initialize(img.ref());
        canvas.fillStyle(c.paint);
        canvas.setCompositeOperation(CompositeOp(c.op));
        canvas.beginPath();
        canvas.rect(4, 2, 8, 4);
        canvas.fill();
        EXPECT_EQ(img.at(8, 3), c.covered) << c.name;
        EXPECT_EQ(img.at(1, 3), c.uncovered) << c.name;
        EXPECT_EQ(img.at(8, 0), kDestination) << c.name << ": a row the path does not reach";
    }
}

} // namespace
} // namespace mivra
