// Gradient tables (sorting, length, interpolation, clamping, NaN) and the gradient spans through
// a canvas, with stops in both colour types.

#include "mivra/canvas/gradient.h"

#include <gtest/gtest.h>

#include <limits>

#include "colors/color.h"
#include "mivra/canvas/canvas.h"
#include "mivra/canvas/canvasgradient.h"
#include "tests/mivra/graphics/guarded_image.h"

namespace mivra {
namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr uint32_t kOpaqueWhite = 0xffffffffu;

TEST(Gradient, TableLengthFollowsTheSteepestStopPair) {
    struct Case {
        const char* what;
        float p0, p1;
        int length;
    };
    const Case cases[] = {{"0 and 1", 0, 1, 255}, {"0 and 0.1: 2550 capped", 0, 0.1f, 1024},
                          {"closer than 5e-4: no growth", 0.5f, 0.5002f, 32}, {"0 and 0.5", 0, 0.5f, 510}};
    for (const Case& c : cases) {
        Gradient g;
        g.addStop(c.p0, kOpaqueBlack);
        g.addStop(c.p1, kOpaqueWhite);
        EXPECT_EQ(g.lutLength(), c.length) << c.what;
    }
}

TEST(Gradient, StopsAreSortedStablyAndInterpolated) {
    Gradient g;
    g.addStop(1, kOpaqueWhite);
    g.addStop(0, kOpaqueBlack);
    int n = 0;
    const uint32_t* table = g.getLookup(&n);
    ASSERT_EQ(n, 255);
    EXPECT_EQ(table[0], kOpaqueBlack);
    EXPECT_EQ(table[254], 0xfffefefeu); // entry 254 of 255: 254/255 of the way
    EXPECT_FALSE(g.hasChanged());

    Gradient same;
    same.addStop(0.5f, 0xff0000ffu); // red, then blue at the same position: red stays first
    same.addStop(0.5f, 0xffff0000u);
    same.addStop(0, 0xff0000ffu);
    same.addStop(1, 0xffff0000u);
    const uint32_t* t = same.getLookup(&n);
    EXPECT_EQ(t[n / 2 - 1], 0xff0000ffu);
    EXPECT_EQ(t[n / 2], 0xffff0000u);
}

TEST(Gradient, PositionsAreClampedAndNaNAddsNoStop) {
    Gradient g;
    g.addStop(-3, kOpaqueBlack);
    g.addStop(std::numeric_limits<float>::quiet_NaN(), 0xff00ff00u);
    g.addStop(7, kOpaqueWhite);
    EXPECT_EQ(g.length(), 2);
    EXPECT_EQ(g.lutLength(), 255);
    g.reset();
    EXPECT_TRUE(g.hasChanged());
    int n = 0;
    const uint32_t* t = g.getLookup(&n);
    EXPECT_EQ(n, 32);
    EXPECT_EQ(t[5], 0u);
}

TEST(CanvasGradient, ColourStopsConvertOrAreDropped) {
    CanvasGradient g;
    g.addColorStop(0, colors::Color::hsl(120, 1, 0.5f, 1));
    g.addColorStop(1, colors::Color::rgba16(65535, 0, 0, 65535));
    g.addColorStop(0.5f, colors::Color::hsl(0, 1, 0.5f, 1) /* fine */);
    colors::Color bad = colors::Color::rgba8(1, 2, 3, 4);
    bad.tag = colors::Colorspace::unsupported;
    g.addColorStop(0.25f, bad);
    EXPECT_EQ(g.gradient().length(), 3);
    int n = 0;
    const uint32_t* t = g.gradient().getLookup(&n);
    EXPECT_EQ(t[0], 0xff00ff00u);
}

// Fills the rectangle with the paint.
void fillRect(Canvas& canvas, CanvasGradient& paint, float x, float y, float width, float height) {
    canvas.fillStyle(paint);
    canvas.beginPath();
    canvas.rect(x, y, width, height);
    canvas.fill();
}

TEST(CanvasGradient, LinearAndEllipticalPaintsFollowTheirGeometry) {
    testutil::GuardedImage<RGBA> img(64, 32, RGBA{0, 0, 0, 0}, RGBA{1, 1, 1, 1});
    Canvas canvas;
    canvas.initialize(img.ref());
    CanvasGradient linear; // black to red along the top band
    linear.setLinear(0, 0, 64, 0);
    linear.addColorStop(0, RGBA{0, 0, 0, 255});
    linear.addColorStop(1, RGBA{255, 0, 0, 255});
    fillRect(canvas, linear, 0, 0, 64, 16);
    CanvasGradient elliptical; // green to blue around the middle of the bottom band
    elliptical.setElliptical(32, 24, 16, 8);
    elliptical.addColorStop(0, RGBA{0, 255, 0, 255});
    elliptical.addColorStop(1, RGBA{0, 0, 255, 255});
    fillRect(canvas, elliptical, 0, 16, 64, 16);

    struct Probe {
        const char* what;
        int x, y;
        uint8_t RGBA::*channel;
        int low, high;
    };
    const Probe probes[] = {
        {"linear start: the first colour", 0, 8, &RGBA::r, 0, 4},
        {"linear end: the last colour", 63, 8, &RGBA::r, 248, 255},
        {"linear middle", 32, 8, &RGBA::r, 124, 132},
        {"ellipse centre", 32, 24, &RGBA::g, 230, 255},
        {"beyond the ellipse: the last colour", 2, 24, &RGBA::b, 250, 255},
        {"half way along the x radius", 40, 24, &RGBA::g, 113, 143},
        {"half way along the y radius", 32, 28, &RGBA::g, 108, 148},
    };
    for (const Probe& p : probes) {
        const int value = img.at(p.x, p.y).*p.channel;
        EXPECT_GE(value, p.low) << p.what;
        EXPECT_LE(value, p.high) << p.what;
    }
    EXPECT_LE(img.at(20, 8).r, img.at(21, 8).r) << "linear: rises along x";
    EXPECT_TRUE(img.guardIntact());
}

TEST(CanvasGradient, DegenerateGeometryDrawsNothing) {
    testutil::GuardedImage<RGBA> img(16, 16, RGBA{0, 0, 0, 0}, RGBA{1, 1, 1, 1});
    Canvas canvas;
    canvas.initialize(img.ref());
    CanvasGradient g;
    g.setLinear(4, 4, 4, 4);
    g.addColorStop(0, RGBA{255, 255, 255, 255});
    fillRect(canvas, g, 0, 0, 16, 16);
    CanvasGradient unset;
    fillRect(canvas, unset, 0, 0, 16, 16);
    EXPECT_EQ(img.at(8, 8), (RGBA{0, 0, 0, 0}));
}

} // namespace
} // namespace mivra
