// Gradient tables (sorting, length, interpolation, clamping, NaN) and the gradient spans through
// a canvas, with stops in both colour types.

#include "mivra/canvas/gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
    const Case cases[] = {{"0 and 1", 0, 1, 255},
                          {"0 and 0.1: 2550 capped", 0, 0.1f, 1024},
                          {"closer than 5e-4: no growth", 0.5f, 0.5002f, 32},
                          {"0 and 0.5", 0, 0.5f, 510},
                          {"255 / d = 1023.5: truncated to 1023, not capped", 0, 255.0f / 1023.5f, 1023},
                          {"255 / d = 1024.5: capped", 0, 255.0f / 1024.5f, 1024}};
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

// One fully covered row (no cells: every group a run of coverage 65535) through the gradient
// span functions. The table of opaque black to opaque red at 0 and 1 has 255 entries, entry e of
// red e; the table position starts at the row's first pixel and is advanced by one step per
// pixel, in single precision, so it drifts from the directly computed one.
TEST(GradientSpans, ThePositionIsSteppedAlongTheRow) {
    constexpr int kWidth = 2048;
    Gradient g;
    g.addStop(0, kOpaqueBlack);
    g.addStop(1, 0xff0000ffu);
    ASSERT_EQ(g.lutLength(), 255);
    const int row = 3;
    // Positions that directly fall on whole entries every tenth pixel, where the stepped sum
    // falls a hair short or beyond.
    LinearBlit linear{&g, 0.0f, -1.0f, 0.1f, 0.5f};
    EllipticalBlit elliptical{&g, 0.0f, 3.0f, 0.06f, 0.01f, 0.08f, -0.03f};
    auto index = [](float position) { return position > 0 ? std::min(254, int(position)) : 0; };
    // The Part's blend of an opaque table colour at coverage 65535 over 0.
    auto drawn = [](int red) {
        const uint32_t m = (65535u * (255u * 256u)) >> 16;
        return int((uint32_t(red) * m) >> 16);
    };
    struct Case {
        const char* what;
        void (*span)(void*, const SpanRow&);
        void* user;
        std::vector<int> stepped, direct; // table index per pixel
    };
    Case cases[] = {{"linear", doBlit_LinearBlit_NonZero, &linear, {}, {}},
                    {"elliptical", doBlit_EllipticalBlit_NonZero, &elliptical, {}, {}}};
    {
        const float dy = float(row) - linear.y0;
        float s = dy * linear.sy + (0 - linear.x0) * linear.sx;
        for (int x = 0; x < kWidth; ++x, s += linear.sx) {
            cases[0].stepped.push_back(index(s));
            cases[0].direct.push_back(index(dy * linear.sy + (float(x) - linear.x0) * linear.sx));
        }
    }
    {
        const float dy = float(row) - elliptical.y0, dx0 = 0 - elliptical.x0;
        float u = dy * elliptical.uy + dx0 * elliptical.ux, v = dy * elliptical.vy + dx0 * elliptical.vx;
        for (int x = 0; x < kWidth; ++x, u += elliptical.ux, v += elliptical.vx) {
            cases[1].stepped.push_back(index(std::sqrt(u * u + v * v)));
            const float dx = float(x) - elliptical.x0;
            const float du = dy * elliptical.uy + dx * elliptical.ux, dv = dy * elliptical.vy + dx * elliptical.vx;
            cases[1].direct.push_back(index(std::sqrt(du * du + dv * dv)));
        }
    }
    for (Case& c : cases) {
        ASSERT_NE(c.stepped, c.direct) << c.what << ": the row must tell stepping from direct positions";
        std::vector<RGBA> pixels(kWidth, RGBA{0, 0, 0, 0});
        std::vector<int32_t> cells(kWidth + 8, 0);
        std::vector<uint64_t> mask(kWidth / 256 + 2, 0);
        c.span(c.user, SpanRow{pixels.data(), cells.data(), mask.data(), 0, kWidth, row, kWidth, 32768});
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(pixels[size_t(x)].r, drawn(c.stepped[size_t(x)])) << c.what << " at " << x;
    }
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
