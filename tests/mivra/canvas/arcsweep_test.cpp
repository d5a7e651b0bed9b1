// Which way an arc turns: clockwise sweeps are taken in [0, 2 pi), anticlockwise ones in
// (-2 pi, 0], a full turn either way at 2 pi or more. Pie slices from the centre of a circle
// show the quarters an arc covers (y grows downwards, so angle 0 to pi / 2 is the lower right).

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "mivra/canvas/canvas.h"
#include "tests/mivra/graphics/guarded_image.h"

namespace mivra {
namespace {

using testutil::GuardedImage;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

struct ArcCase {
    float start, end;
    bool anticlockwise;
    const char* quarters; // the covered quarters: LR lower right, LL, UL, UR
    int curves; // a cubic per quarter turn or less
};

TEST(CanvasArc, SweepsTurnTheWayTheyAreAskedTo) {
    const ArcCase cases[] = {
        {0, kHalfPi, false, "LR", 1},
        {0, kHalfPi, true, "UR UL LL", 3}, // the long way round, anticlockwise
        {kHalfPi, 0, true, "LR", 1}, // back from pi / 2 to 0
        {kHalfPi, 0, false, "LL UL UR", 3}, // the long way round, clockwise
        {0, -7, true, "LR LL UL UR", 4}, // more than a turn: a full circle
        {0, -6.2831855f, true, "LR LL UL UR", 4}, // exactly a turn
        {0, 6.2831855f, false, "LR LL UL UR", 4},
    };
    const struct {
        const char* name;
        int x, y;
    } probes[] = {{"LR", 28, 28}, {"LL", 12, 28}, {"UL", 12, 12}, {"UR", 28, 12}};
    for (const ArcCase& c : cases) {
        GuardedImage<RGBA> img(40, 40, RGBA{0, 0, 0, 0}, RGBA{9, 8, 7, 6});
        Canvas canvas;
        canvas.initialize(img.ref());
        canvas.fillStyle(RGBA{255, 255, 255, 255});
        canvas.beginPath();
        canvas.moveTo(20, 20);
        const uint64_t before = canvas.rasterizer().curvesAdded();
        canvas.arc(20, 20, 15, c.start, c.end, c.anticlockwise);
        const uint64_t curves = canvas.rasterizer().curvesAdded() - before;
        canvas.fill();
        const std::string what = std::to_string(c.start) + " to " + std::to_string(c.end) +
                                 (c.anticlockwise ? " anticlockwise" : " clockwise");
        EXPECT_EQ(curves, uint64_t(c.curves)) << what;
        for (const auto& p : probes) {
            const bool covered = std::string(c.quarters).find(p.name) != std::string::npos;
            // Inside: 255, or 253 in a group of four that holds an edge.
            EXPECT_EQ(img.at(p.x, p.y).a >= 253, covered) << what << ", quarter " << p.name;
            EXPECT_EQ(img.at(p.x, p.y).a == 0, !covered) << what << ", quarter " << p.name;
        }
    }
}

} // namespace
} // namespace mivra
