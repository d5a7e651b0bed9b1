// The vector canvas: exact-area coverage, fill rules, the documented channel values, clipping
// (border accumulators, guard bands), curves and arcs, composite operations, bad input.

#include "mivra/canvas/canvas.h"
#include "mivra/canvas/spanwalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/mivra/graphics/guarded_image.h"

namespace mivra {
namespace {

using testutil::GuardedImage;

constexpr RGBA kBlack{0, 0, 0, 0};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kGuard{9, 8, 7, 6};

struct Point {
    double x, y;
};

// Area of a polygon inside the unit square at (px, py), by clipping it to the square.
double areaInPixel(const std::vector<Point>& polygon, int px, int py) {
    std::vector<Point> poly = polygon;
    auto clip = [&](auto inside, auto cross) {
        std::vector<Point> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly.swap(out);
    };
    auto atX = [](double x) {
        return [x](Point a, Point b) { return Point{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](Point a, Point b) { return Point{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
    };
    clip([&](Point p) { return p.x >= px; }, atX(px));
    clip([&](Point p) { return p.x <= px + 1; }, atX(px + 1));
    clip([&](Point p) { return p.y >= py; }, atY(py));
    clip([&](Point p) { return p.y <= py + 1; }, atY(py + 1));
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::fabs(area) / 2;
}

// A star-shaped (so simple) polygon around (cx, cy) with vertices on the 1/256 grid.
std::vector<Point> randomPolygon(std::mt19937& rng, double cx, double cy, double radius) {
    const int n = 3 + int(rng() % 9);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(std::uniform_real_distribution<double>(0, 6.283)(rng));
    std::sort(angles.begin(), angles.end());
    std::vector<Point> polygon;
    for (double a : angles) {
        const double r = std::uniform_real_distribution<double>(0.2, 1.0)(rng) * radius;
        polygon.push_back(Point{std::floor((cx + r * std::cos(a)) * 256) / 256, std::floor((cy + r * std::sin(a)) * 256) / 256});
    }
    return polygon;
}

void fillPolygon(Canvas& canvas, const std::vector<Point>& polygon) {
    canvas.beginPath();
    canvas.moveTo(float(polygon[0].x), float(polygon[0].y));
    for (size_t i = 1; i < polygon.size(); ++i) canvas.lineTo(float(polygon[i].x), float(polygon[i].y));
    canvas.fill();
}

// A span function that records each pixel's coverage (0 to 65535) instead of painting.
struct CoverageRecorder {
    std::vector<int32_t> coverage;
    int width = 0;
    int32_t* rowOut = nullptr;
    void run(RGBA*, int x, int count, int32_t c) {
        for (int i = 0; i < count; ++i) rowOut[x + i] = c;
    }
    void pixels(RGBA*, int x, int count, const int32_t c[4]) {
        for (int i = 0; i < count; ++i) rowOut[x + i] = c[i];
    }
    static void span(void* user, const SpanRow& row) {
        auto* r = static_cast<CoverageRecorder*>(user);
        r->rowOut = r->coverage.data() + size_t(row.y) * size_t(r->width);
        walkSpan<false>(*r, row);
    }
};

TEST(Canvas, CoverageIsTheExactAreaWithinOneCode) {
    std::mt19937 rng(1818);
    const int w = 40, h = 30;
    std::vector<RGBA> unused(size_t(w * h));
    Rasterizer rasterizer;
    for (int round = 0; round < 60; ++round) {
        const auto polygon = randomPolygon(rng, 20, 15, 16); // may cross the edges too
        CoverageRecorder recorder;
        recorder.width = w;
        recorder.coverage.assign(size_t(w * h), 0);
        rasterizer.initialise(0, 0, w, h);
        rasterizer.moveTo(Rasterizer::toFixed(float(polygon[0].x)), Rasterizer::toFixed(float(polygon[0].y)));
        for (size_t i = 1; i <= polygon.size(); ++i) {
            const Point p = polygon[i % polygon.size()];
            rasterizer.intLineTo(Rasterizer::toFixed(float(p.x)), Rasterizer::toFixed(float(p.y)));
        }
        rasterizer.rasterize(unused.data(), w * 4, h, Blitter{&recorder, CoverageRecorder::span}, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double exact = areaInPixel(polygon, x, y) * 255.0;
                const double drawn = recorder.coverage[size_t(y * w + x)] / 65536.0 * 255.0;
                ASSERT_NEAR(drawn, exact, 1.0) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(Canvas, OpaqueColourIsExactOnlyInRunsWithoutCells) {
    GuardedImage<RGBA> img(40, 12, kBlack, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    canvas.fillStyle(kWhite);
    canvas.beginPath();
    canvas.rect(2.5f, 0, 28, 12);
    canvas.fill();
    EXPECT_EQ(img.at(3, 5), (RGBA{253, 253, 253, 253})); // full coverage in the group holding the edge
    EXPECT_EQ(img.at(10, 5), kWhite);                    // a clean run: stored
    EXPECT_EQ(img.at(2, 5).r, 127);                      // half: 32768 × 65280 >> 16 = 32640; × 255 >> 16
    EXPECT_EQ(img.at(31, 5), kBlack);
}

TEST(Canvas, OverlapFillsUnderNonZeroAndEmptiesUnderEvenOdd) {
    for (WindingRule rule : {WindingRule::nonZero, WindingRule::evenOdd}) {
        GuardedImage<RGBA> img(40, 20, kBlack, kGuard);
        Canvas canvas;
        canvas.initialize(img.ref());
        canvas.fillStyle(kWhite);
        canvas.setFillRule(rule);
        canvas.beginPath();
        canvas.rect(2, 2, 20, 16);
        canvas.rect(12, 2, 20, 16);
        canvas.fill();
        EXPECT_EQ(img.at(6, 10).r, 255);
        EXPECT_EQ(img.at(28, 10).r, 255);
        EXPECT_EQ(img.at(17, 10).r, rule == WindingRule::nonZero ? 255 : 0);
    }
}

TEST(Canvas, CurvesAndArcs) {
    GuardedImage<RGBA> img(40, 40, kBlack, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    Rasterizer& r = canvas.rasterizer();
    uint64_t before = r.curvesAdded();
    canvas.fillCircle(20, 20, 10);
    EXPECT_EQ(r.curvesAdded() - before, 4u);
    EXPECT_EQ(img.at(20, 20).a, 255);
    EXPECT_EQ(img.at(20, 5).a, 0);

    // Control points on the end point: nothing added, the current point stays.
    canvas.beginPath();
    canvas.moveTo(5, 5);
    const uint64_t edges = r.edgesAdded();
    canvas.bezierCurveTo(30, 30, 30, 30, 30, 30);
    EXPECT_EQ(r.edgesAdded(), edges);
    EXPECT_EQ(r.currentX(), 5 * 256);

    // Sweep 0: only the line to the start point.
    before = r.curvesAdded();
    canvas.arc(20, 20, 5, 1, 1);
    EXPECT_EQ(r.curvesAdded(), before);
    EXPECT_EQ(r.currentX(), int32_t((20 + 5 * std::cos(1.0f)) * 256));
}

TEST(Canvas, AFillConsumesThePath) {
    GuardedImage<RGBA> img(20, 20, kBlack, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    canvas.fillStyle(RGBA{100, 100, 100, 100});
    canvas.beginPath();
    canvas.rect(1.5f, 1.5f, 10, 10);
    canvas.fill();
    const auto once = img.storage;
    canvas.fill();
    EXPECT_EQ(img.storage, once);
}

TEST(Canvas, ANewPathDropsOneThatWasNeverFilled) {
    GuardedImage<RGBA> img(30, 20, kBlack, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    canvas.fillStyle(kWhite);
    for (int i = 0; i < 3; ++i) { // more edges than one pool block, then dropped
        canvas.beginPath();
        for (int k = 0; k < 150; ++k) canvas.rect(-5 + float(k % 7), 1 + float(k % 5), 12, 9);
    }
    canvas.beginPath();
    canvas.rect(20, 5, 5, 5);
    canvas.fill();
    EXPECT_EQ(img.at(3, 5), kBlack);
    EXPECT_EQ(img.at(22, 7), (RGBA{253, 253, 253, 253})); // in the group holding the edge at 20
}

TEST(Canvas, ClippedShapeEqualsTheCropOfTheWholeShape) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const auto polygon = randomPolygon(rng, 32, 32, 30);
        GuardedImage<RGBA> whole(64, 64, kBlack, kGuard);
        Canvas canvas;
        canvas.initialize(whole.ref());
        canvas.fillStyle(kWhite);
        fillPolygon(canvas, polygon);
        // The same shape through a canvas on a sub-view, translated as widgets do.
        GuardedImage<RGBA> parts(64, 64, kBlack, kGuard);
        const box2i rect(13, 17, 41, 45);
        canvas.initialize(parts.ref().crop(rect));
        canvas.translate(-float(rect.minX), -float(rect.minY));
        canvas.fillStyle(kWhite);
        fillPolygon(canvas, polygon);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!rect.contains(x, y)) {
                    ASSERT_EQ(parts.at(x, y), kBlack) << x << "," << y;
                    continue;
                }
                // Up to 2: a fully covered pixel in a group with cells gets 253, not 255, and the
                // sub-view's groups of four start at its own left edge.
                ASSERT_NEAR(parts.at(x, y).r, whole.at(x, y).r, 2) << "round " << round << " at " << x << "," << y;
            }
    }
}

// An opaque shape reaching past the canvas's left or right edge covers the columns there fully,
// as it would unclipped: the run rule stores the colour (coverage 65535), where a group holding
// cells would blend it to 253. The winding left of the canvas seeds the running sum instead of
// a cell in the first group, and nothing right of it is carried into the last group (a canvas 30
// wide walks its last group over columns 28 to 31).
TEST(CanvasClip, AShapePastTheLeftOrRightEdgeIsOpaqueToTheEdge) {
    const struct {
        const char* what;
        int width;
        float x, w;
        int firstColumn, lastColumn; // the columns that must hold the colour exactly
    } cases[] = {
        {"past the left edge", 32, -10, 30, 0, 15},
        {"past the right edge", 30, 10, 30, 16, 29},
        {"past both edges", 30, -6.5f, 50, 0, 29},
    };
    for (const auto& c : cases) {
        GuardedImage<RGBA> img(c.width, 8, kBlack, kGuard);
        Canvas canvas;
        canvas.initialize(img.ref());
        canvas.fillStyle(kWhite);
        canvas.beginPath();
        canvas.rect(c.x, 0, c.w, 8);
        canvas.fill();
        for (int y = 0; y < 8; ++y)
            for (int x = c.firstColumn; x <= c.lastColumn; ++x)
                ASSERT_EQ(img.at(x, y), kWhite) << c.what << " at " << x << "," << y;
        EXPECT_TRUE(img.guardIntact()) << c.what;
    }
}

// Records each pixel's exact winding sum (32768 for a pixel wholly inside winding 1): the start
// sum plus the cells up to the pixel, which are zero outside the groups the mask marks.
struct WindingRecorder {
    std::vector<int64_t> sums;
    int width = 0;
    static void span(void* user, const SpanRow& row) {
        auto* r = static_cast<WindingRecorder*>(user);
        int64_t sum = row.startSum;
        for (int x = row.x0; x < row.x1; ++x) {
            sum += row.cells[x];
            row.cells[x] = 0;
            if (x < r->width) r->sums[size_t(row.y) * size_t(r->width) + size_t(x)] = sum;
        }
    }
};

// The winding sums of a closed polygon (24.8 vertices) filled in a width x height clip.
std::vector<int64_t> windingSums(const std::vector<std::pair<int32_t, int32_t>>& polygon, int width, int height) {
    WindingRecorder recorder;
    recorder.width = width;
    recorder.sums.assign(size_t(width) * size_t(height), 0);
    std::vector<RGBA> unused(size_t(width + 8) * size_t(height));
    Rasterizer rasterizer;
    rasterizer.initialise(0, 0, width, height);
    rasterizer.moveTo(polygon[0].first, polygon[0].second);
    for (size_t i = 1; i <= polygon.size(); ++i)
        rasterizer.intLineTo(polygon[i % polygon.size()].first, polygon[i % polygon.size()].second);
    rasterizer.rasterize(unused.data(), (width + 8) * 4, height, Blitter{&recorder, WindingRecorder::span}, 0);
    return recorder.sums;
}

// A line cut by the clip rectangle keeps its own position and slope in the part inside, so the
// inside part is drawn as the same polygon shifted into a larger clip draws it: every winding
// sum alike. Only rows where an edge crosses the left edge may differ, by the rounding of the
// crossing to 1/256 pixel (the part left of it is summed as a vertical border): by less than 64
// of 32768, under a fifth of a code of 255.
TEST(CanvasClip, PiecesCutByTheClipKeepTheirLine) {
    constexpr int kW = 40, kH = 48, kShift = 32; // the larger clip: 32 more columns and rows on each side
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> polygon; // 24.8
    } cases[] = {
        {"across the top", {{2637, -5299}, {7706, 10291}, {998, 9088}}},
        {"across the bottom", {{1203, 2001}, {9001, 14777}, {3333, 13002}}},
        {"across the right", {{2002, 1105}, {13777, 4711}, {5003, 9987}}},
        {"across the left", {{-2573, 1001}, {7007, 3013}, {-1279, 10309}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> shifted;
        for (auto [x, y] : c.polygon) shifted.push_back({x + kShift * 256, y + kShift * 256});
        const std::vector<int64_t> clipped = windingSums(c.polygon, kW, kH);
        const std::vector<int64_t> whole = windingSums(shifted, kW + 2 * kShift, kH + 2 * kShift);
        // Rows where an edge crosses x = 0, from the vertices.
        std::vector<bool> crossingRow(kH, false);
        for (size_t i = 0; i < c.polygon.size(); ++i) {
            const auto [xa, ya] = c.polygon[i];
            const auto [xb, yb] = c.polygon[(i + 1) % c.polygon.size()];
            if ((xa < 0) == (xb < 0)) continue;
            const double y = ya + double(0 - xa) * (yb - ya) / (xb - xa);
            for (int row = int(std::floor(y / 256)) - 1; row <= int(std::floor(y / 256)) + 1; ++row)
                if (row >= 0 && row < kH) crossingRow[size_t(row)] = true;
        }
        int differing = 0;
        for (int y = 0; y < kH && differing < 5; ++y)
            for (int x = 0; x < kW && differing < 5; ++x) {
                const int64_t a = clipped[size_t(y * kW + x)];
                const int64_t b = whole[size_t((y + kShift) * (kW + 2 * kShift) + x + kShift)];
                if (crossingRow[size_t(y)] ? std::abs(a - b) > 64 : a != b) {
                    ++differing;
                    ADD_FAILURE() << c.what << " at " << x << "," << y << ": " << a << " against " << b;
                }
            }
    }
}

TEST(Canvas, ShapesNearEveryEdgeWriteNothingOutside) {
    for (int width : {13, 16, 37}) {
        GuardedImage<RGBA> img(width, 11, kBlack, kGuard, 16);
        Canvas canvas;
        canvas.initialize(img.ref());
        canvas.fillStyle(RGBA{200, 150, 100, 250});
        for (auto [x, y] : {std::pair{0.f, 0.f}, {float(width), 0.f}, {0.f, 11.f}, {float(width), 11.f}, {6.f, 5.f}})
            canvas.fillCircle(x, y, 7.3f);
        canvas.beginPath();
        canvas.rect(-5, -5, float(width) + 10, 21);
        canvas.setCompositeOperation(CompositeOp::add);
        canvas.fill();
        EXPECT_TRUE(img.guardIntact()) << width;
    }
}

TEST(Canvas, CompositeOperationsSetAlphaAcrossScannedRows) {
    GuardedImage<RGBA> img(16, 8, RGBA{200, 10, 100, 7}, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    canvas.fillStyle(RGBA{100, 100, 100, 255});
    canvas.setCompositeOperation(CompositeOp::add);
    canvas.beginPath();
    canvas.rect(4, 2, 8, 4);
    canvas.fill();
    EXPECT_EQ(img.at(8, 3), (RGBA{255, 110, 200, 255}));
    EXPECT_EQ(img.at(1, 3), (RGBA{200, 10, 100, 255})); // scanned row, not covered
    EXPECT_EQ(img.at(1, 0), (RGBA{200, 10, 100, 7}));   // row not scanned
    canvas.setCompositeOperation(CompositeOp::subtract);
    canvas.beginPath();
    canvas.rect(4, 2, 8, 4);
    canvas.fill();
    EXPECT_EQ(img.at(8, 3), (RGBA{155, 10, 100, 255}));
}

TEST(Canvas, NonFiniteAndHugeInputIsSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GuardedImage<RGBA> img(24, 24, kBlack, kGuard);
    Canvas canvas;
    canvas.initialize(img.ref());
    canvas.fillStyle(kWhite);
    const auto before = img.storage;
    for (float bad : {nan, inf, -inf}) {
        canvas.beginPath();
        canvas.rect(2, 2, 10, 10);
        canvas.lineTo(bad, 5);
        canvas.fill();
        canvas.beginPath();
        canvas.moveTo(2, 2);
        canvas.bezierCurveTo(bad, 0, 5, 5, 10, 2);
        canvas.lineTo(10, 10);
        canvas.fill();
        canvas.fillCircle(10, 10, bad);
    }
    // Finite angles whose difference overflows against the arc's direction.
    for (bool anticlockwise : {false, true}) {
        canvas.beginPath();
        canvas.rect(2, 2, 10, 10);
        canvas.arc(12, 12, 5, anticlockwise ? -3e38f : 3e38f, anticlockwise ? 3e38f : -3e38f, anticlockwise);
        canvas.fill();
    }
    EXPECT_EQ(img.storage, before);
    // Huge but finite: saturated, bounded subdivision, clipped.
    canvas.beginPath();
    canvas.moveTo(-1e30f, -1e30f);
    canvas.bezierCurveTo(1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f);
    canvas.lineTo(-1e30f, 1e30f);
    canvas.fill();
    canvas.scale(1e30f, 1e30f);
    canvas.fillCircle(1, 1, 1e10f);
    EXPECT_TRUE(img.guardIntact());
}

} // namespace
} // namespace mivra
