// Rectangle fills against cairo's rectangle fill and against plain per-pixel versions of our own
// formulas (the vector runs must pay); soft disc and sector against per-pixel versions; gradient
// table rebuild, and gradient spans against the solid span.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mivra/canvas/canvas.h"
#include "mivra/graphics/blend.h"
#include "mivra/graphics/draw.h"

namespace {

using mivra::ImageRef;
using mivra::L16;
using mivra::RGBA;

// All four edges fall between pixels, making a 200.4 × 119.85 rectangle, so every border row and
// column takes partial coverage.
constexpr int kW = 320, kH = 200;
constexpr float kX1 = 40.3f, kY1 = 30.6f, kX2 = 240.7f, kY2 = 150.45f; // 200 × 120, fractional
constexpr RGBA kColour{220, 120, 40, 255};

struct Target {
    // An opaque grey background. Nothing clears it between iterations, so repeated fills blend
    // onto earlier results.
    std::vector<RGBA> pixels = std::vector<RGBA>(size_t(kW * kH), RGBA{30, 30, 30, 255});
    ImageRef<RGBA> ref() { return ImageRef<RGBA>{kW, kH, kW * 4, pixels.data()}; }
};

// The rectangle formulas one pixel at a time: coverage per pixel from the four edges.
void plainFillRectFloat(const ImageRef<RGBA>& image, float x1, float y1, float x2, float y2, RGBA colour, float alpha) {
    // Rows run from floor(y1) to ceil(y2), clipped to the image, and v is the row's overlap with
    // [y1, y2]. With kY1 = 30.6, row 30 gets v = 31 - 30.6 = 0.4. With kX1 = 40.3, column 40 gets
    // u = 0.7, so that pixel blends at 0.28 times alpha.
    for (int y = std::max(0, int(std::floor(y1))); y < std::min(image.h, int(std::ceil(y2))); ++y) {
        const float v = std::min(float(y + 1), y2) - std::max(float(y), y1);
        for (int x = std::max(0, int(std::floor(x1))); x < std::min(image.w, int(std::ceil(x2))); ++x) {
            const float u = std::min(float(x + 1), x2) - std::max(float(x), x1);
            RGBA& p = image.pixel(x, y);
            p = mivra::blendRGBA(colour, p, uint32_t(mivra::coverageTo8(u * v * alpha)));
        }
    }
}

void rectOurs(benchmark::State& state) {
    Target t;
    // Argument 0 equal to 1 selects aaFillRect, which takes no alpha. Otherwise argument 1 is
    // alpha in percent, so 60 becomes 0.6.
    const bool fixed = state.range(0) == 1;
    for (auto _ : state) {
        if (fixed)
            mivra::aaFillRect(t.ref(), kX1, kY1, kX2, kY2, kColour);
        else
            mivra::aaFillRectFloat(t.ref(), kX1, kY1, kX2, kY2, kColour, state.range(1) / 100.0f);
        benchmark::DoNotOptimize(t.pixels.data());
    }
}

void rectCairo(benchmark::State& state) {
    Target t;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
    for (auto _ : state) {
        // The context is created and destroyed inside the timed loop, so its setup cost is part of
        // every cairo measurement.
        cairo_t* cr = cairo_create(surface);
        // Alpha comes from argument 1 as a fraction, matching the float runs on our side.
        cairo_set_source_rgba(cr, 40 / 255.0, 120 / 255.0, 220 / 255.0, state.range(1) / 100.0);
        cairo_rectangle(cr, kX1, kY1, kX2 - kX1, kY2 - kY1);
        cairo_fill(cr);
        cairo_destroy(cr);
        benchmark::DoNotOptimize(t.pixels.data());
    }
    cairo_surface_destroy(surface);
}

void rectPlain(benchmark::State& state) {
    Target t;
    for (auto _ : state) {
        plainFillRectFloat(t.ref(), kX1, kY1, kX2, kY2, kColour, state.range(1) / 100.0f);
        benchmark::DoNotOptimize(t.pixels.data());
    }
}

// Per-pixel versions of the disc and the sector over their whole bounding boxes, in double.
void plainDisc(const ImageRef<L16>& image, float x, float y, float r1, float r2, L16 colour) {
    // Loops over the whole image and skips pixels whose squared distance reaches r2².
    for (int i = 0; i < image.h; ++i)
        for (int j = 0; j < image.w; ++j) {
            const double d2 = (x - j) * double(x - j) + (y - i) * double(y - i);
            if (d2 >= double(r2) * r2) continue;
            // t is 0 inside r1 and rises linearly with squared distance to 1 at r2. Coverage is
            // then 1 - t^1.2. With r1 = 20, r2 = 60 and distance 40: t = (1600 - 400) / 3200 =
            // 0.375, t^1.2 ≈ 0.308, and the weight is ≈ 0.692 × 65535 ≈ 45350.
            const double t = d2 < double(r1) * r1 ? 0.0 : (d2 - double(r1) * r1) / (double(r2) * r2 - double(r1) * r1);
            L16& p = image.pixel(j, i);
            p = mivra::blendL16(colour, p, uint32_t((1 - std::pow(t, 1.2)) * 65535 + 0.5));
        }
}

void plainSector(const ImageRef<RGBA>& image, float x, float y, float r1, float r2, float a1, float a2, RGBA colour) {
    for (int i = 0; i < image.h; ++i)
        for (int j = 0; j < image.w; ++j) {
            // atan2 returns angles in (-pi, pi], so a sector from -2.0 to 1.5 rad needs no
            // wrap-around handling.
            const double d = std::hypot(j - x, i - y), a = std::atan2(i - y, j - x);
            if (d < r1 || d >= r2 || a < a1 || a > a2) continue;
            // Radial coverage fades over one pixel at each radius. Angular coverage turns angle
            // distance into arc length by multiplying by d. For example, at d = 45 a pixel 0.01
            // rad inside a1 gets 0.45.
            const double radial = std::min({1.0, r2 - d, d - r1 + 1}), angular = std::min({1.0, (a - a1) * d, (a2 - a) * d});
            RGBA& p = image.pixel(j, i);
            p = mivra::blendRGBA(colour, p, uint32_t(std::clamp(radial * angular, 0.0, 1.0) * 255 + 0.5));
        }
}

void discOurs(benchmark::State& state) {
    // An L16 image has two bytes per pixel, so the stride is kW * 2. It uses the same centre and
    // radii as discPlain.
    std::vector<L16> d(size_t(kW * kH), L16{1000});
    const ImageRef<L16> image{kW, kH, kW * 2, d.data()};
    for (auto _ : state) {
        mivra::aaSoftDisc<12>(image, 160.3f, 100.6f, 20, 60, L16{60000}, 1);
        benchmark::DoNotOptimize(d.data());
    }
}

void discPlain(benchmark::State& state) {
    std::vector<L16> d(size_t(kW * kH), L16{1000});
    const ImageRef<L16> image{kW, kH, kW * 2, d.data()};
    for (auto _ : state) {
        plainDisc(image, 160.3f, 100.6f, 20, 60, L16{60000});
        benchmark::DoNotOptimize(d.data());
    }
}

void sectorOurs(benchmark::State& state) {
    Target t;
    for (auto _ : state) {
        mivra::aaFillSector(t.ref(), 160.3f, 100.6f, 30, 60, -2.0f, 1.5f, kColour);
        benchmark::DoNotOptimize(t.pixels.data());
    }
}

void sectorPlain(benchmark::State& state) {
    Target t;
    for (auto _ : state) {
        plainSector(t.ref(), 160.3f, 100.6f, 30, 60, -2.0f, 1.5f, kColour);
        benchmark::DoNotOptimize(t.pixels.data());
    }
}

// The stops are cleared and re-added every iteration, so the timing covers the lookup table
// rebuild. The stops at 0.3 and 0.31 put a steep step into the table.
void gradientTable(benchmark::State& state) {
    mivra::Gradient g;
    for (auto _ : state) {
        g.reset();
        g.addStop(0, 0xff000000u);
        g.addStop(0.3f, 0xff2080ffu);
        g.addStop(0.31f, 0xffffffffu);
        g.addStop(1, 0xff0000ffu);
        benchmark::DoNotOptimize(g.lutLength());
    }
}

// A rectangle painted with a gradient (ours) or the solid colour (peer) through the canvas.
void gradientSpan(benchmark::State& state, int kind) {
    // kind 0 paints the solid colour, 1 a linear gradient along x from kX1 to kX2, and 2 an
    // elliptical gradient. The gradient is built once, outside the timed loop.
    Target t;
    mivra::Canvas canvas;
    mivra::CanvasGradient gradient;
    if (kind == 1)
        gradient.setLinear(kX1, 0, kX2, 0);
    else
        gradient.setElliptical(140, 90, 100, 60);
    gradient.addColorStop(0, RGBA{0, 0, 0, 255});
    gradient.addColorStop(1, RGBA{255, 200, 100, 255});
    for (auto _ : state) {
        // Each iteration re-initializes the canvas, then sets the fill style and path again, so
        // every kind times the same sequence of calls.
        canvas.initialize(t.ref());
        if (kind == 0)
            canvas.fillStyle(kColour);
        else
            canvas.fillStyle(gradient);
        canvas.beginPath();
        canvas.rect(kX1, kY1, kX2 - kX1, kY2 - kY1);
        canvas.fill();
        benchmark::DoNotOptimize(t.pixels.data());
    }
}

// Alpha 100 and alpha 60 each register the cairo and the per-pixel comparisons for the float
// rectangle. The fixed rectangle runs only at full alpha. Both gradient kinds use the solid span,
// kind 0, as their peer.
const bool registered = [] {
    for (int alpha : {100, 60}) {
        benchmark::RegisterBenchmark("aaFillRectFloat_vs_cairo/ours", rectOurs)->Args({0, alpha});
        benchmark::RegisterBenchmark("aaFillRectFloat_vs_cairo/peer", rectCairo)->Args({0, alpha});
        benchmark::RegisterBenchmark("aaFillRectFloat_vs_perpixel/ours", rectOurs)->Args({0, alpha});
        benchmark::RegisterBenchmark("aaFillRectFloat_vs_perpixel/peer", rectPlain)->Args({0, alpha});
    }
    benchmark::RegisterBenchmark("aaFillRect_vs_cairo/ours", rectOurs)->Args({1, 100});
    benchmark::RegisterBenchmark("aaFillRect_vs_cairo/peer", rectCairo)->Args({1, 100});
    benchmark::RegisterBenchmark("aaFillRect_vs_perpixel/ours", rectOurs)->Args({1, 100});
    benchmark::RegisterBenchmark("aaFillRect_vs_perpixel/peer", rectPlain)->Args({1, 100});
    benchmark::RegisterBenchmark("aaSoftDisc_vs_perpixel/ours", discOurs);
    benchmark::RegisterBenchmark("aaSoftDisc_vs_perpixel/peer", discPlain);
    benchmark::RegisterBenchmark("aaFillSector_vs_perpixel/ours", sectorOurs);
    benchmark::RegisterBenchmark("aaFillSector_vs_perpixel/peer", sectorPlain);
    benchmark::RegisterBenchmark("gradient_table_rebuild", gradientTable);
    benchmark::RegisterBenchmark("linear_gradient_vs_solid_span/ours", gradientSpan, 1);
    benchmark::RegisterBenchmark("linear_gradient_vs_solid_span/peer", gradientSpan, 0);
    benchmark::RegisterBenchmark("elliptical_gradient_vs_solid_span/ours", gradientSpan, 2);
    benchmark::RegisterBenchmark("elliptical_gradient_vs_solid_span/peer", gradientSpan, 0);
    return true;
}();

} // namespace
