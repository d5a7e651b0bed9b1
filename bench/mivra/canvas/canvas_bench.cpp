// Filled paths on the canvas against cairo on an image surface of the same size: non-zero rule,
// source-over, one solid colour per shape. Scenes: 100 circles of radius 3 to 40, a 64-point star
// over most of the surface, and a mix of thin quads and cubics; at the editor's default size
// (576 × 414) and at 3.5 times it (2016 × 1449).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mivra/canvas/canvas.h"

namespace {

// Both sides draw into this same layout: w × h 32-bit words, four bytes each, so a row's stride is
// w * 4 bytes. It starts filled with one opaque background value, and nothing resets it between
// iterations, so each frame paints over the previous one.
struct Surface {
    int w, h;
    std::vector<uint32_t> pixels;
    Surface(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height), 0xff202020u) {}
};

// Deterministic scene data, the same for both sides.
struct Circle {
    float x, y, r;
    uint32_t colour;
};

// Makes 100 circles from a linear congruential generator with a fixed seed, so every call at the
// same size gives ours and peer the identical scene. The radius is 3 + (n % 3700) / 100, which
// spans 3.00 to 39.99. Centres fall in [0, w) × [0, h). The OR forces the top byte on, and only
// the low three bytes are read as colour channels.
std::vector<Circle> circles(int w, int h) {
    std::vector<Circle> out;
    uint32_t seed = 12345;
    // The multiply and add wrap modulo 2^32 through unsigned overflow, which is well defined.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 100; ++i) {
        const float r = 3.0f + float(next() % 3700) / 100.0f;
        out.push_back(Circle{float(next() % unsigned(w)), float(next() % unsigned(h)), r, next() | 0xff000000u});
    }
    return out;
}

enum Scene { kCircles, kStar, kMix };

// Emits 128 vertices that alternate between the outer radius and 0.35 of it, each a step of pi/64,
// so the path makes one full turn with 64 tips. The callback gets the index so the caller can move
// to vertex 0 and draw lines to the rest. At 576 × 414 the centre is (288, 207), outer is 414 ×
// 0.48 = 198.72 and inner is about 69.55.
template <typename Path>
void starPath(int w, int h, Path&& point) {
    const float cx = float(w) / 2, cy = float(h) / 2, outer = float(std::min(w, h)) * 0.48f;
    for (int i = 0; i < 128; ++i) {
        const float a = float(i) * 3.14159265f / 64.0f, r = (i & 1) ? outer * 0.35f : outer;
        point(i, cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

void oursScene(benchmark::State& state, Scene scene) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Surface s(w, h);
    mivra::Canvas canvas;
    const auto shapes = circles(w, h);
    for (auto _ : state) {
        // Re-initialized every iteration so each frame starts from fresh canvas state, as the peer
        // does by creating a new cairo context per iteration.
        canvas.initialize(mivra::ImageRef<mivra::RGBA>{w, h, ptrdiff_t(w) * 4, reinterpret_cast<mivra::RGBA*>(s.pixels.data())});
        if (scene == kCircles) {
            for (const Circle& c : shapes) {
                // Bytes 0, 1 and 2 of the packed colour become red, green and blue, the same split
                // the peer uses.
                canvas.fillStyle(mivra::RGBA{uint8_t(c.colour), uint8_t(c.colour >> 8), uint8_t(c.colour >> 16), 255});
                canvas.fillCircle(c.x, c.y, c.r);
            }
        } else if (scene == kStar) {
            canvas.fillStyle(mivra::RGBA{200, 150, 60, 255});
            canvas.beginPath();
            starPath(w, h, [&](int i, float x, float y) { i == 0 ? canvas.moveTo(x, y) : canvas.lineTo(x, y); });
            canvas.fill();
        } else {
            canvas.fillStyle(mivra::RGBA{90, 200, 120, 255});
            // Draws sixty pairs of shapes: a parallelogram about 1.5 px thick and 120 px long,
            // then a closed loop of two cubics. Start points wrap around the surface. For example,
            // i = 20 at 576 × 414 starts at (740 % 576, 1060 % 414) = (164, 232).
            for (int i = 0; i < 60; ++i) {
                const float x = float((i * 37) % w), y = float((i * 53) % h);
                canvas.beginPath();
                canvas.moveTo(x, y);
                canvas.lineTo(x + 120, y + 40);
                canvas.lineTo(x + 121.5f, y + 42);
                canvas.lineTo(x + 1.5f, y + 2);
                canvas.fill();
                canvas.beginPath();
                canvas.moveTo(x, y + 30);
                canvas.bezierCurveTo(x + 40, y - 20, x + 80, y + 90, x + 130, y + 30);
                canvas.bezierCurveTo(x + 90, y + 60, x + 40, y + 10, x, y + 30);
                canvas.fill();
            }
        }
        benchmark::DoNotOptimize(s.pixels.data());
    }
}

void peerScene(benchmark::State& state, Scene scene) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Surface s(w, h);
    const auto shapes = circles(w, h);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4);
    for (auto _ : state) {
        // A new context per frame starts with default fill rule, operator, source and path, so
        // each of these is set again every time.
        cairo_t* cr = cairo_create(surface);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (scene == kCircles) {
            for (const Circle& c : shapes) {
                cairo_set_source_rgb(cr, (c.colour & 255) / 255.0, ((c.colour >> 8) & 255) / 255.0,
                                     ((c.colour >> 16) & 255) / 255.0);
                // Clears the path so the arc cannot begin with a line from a leftover current
                // point.
                cairo_new_path(cr);
                cairo_arc(cr, c.x, c.y, c.r, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        } else if (scene == kStar) {
            cairo_set_source_rgb(cr, 200 / 255.0, 150 / 255.0, 60 / 255.0);
            starPath(w, h, [&](int i, float x, float y) { i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y); });
            cairo_fill(cr);
        } else {
            cairo_set_source_rgb(cr, 90 / 255.0, 200 / 255.0, 120 / 255.0);
            for (int i = 0; i < 60; ++i) {
                const double x = (i * 37) % w, y = (i * 53) % h;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + 120, y + 40);
                cairo_line_to(cr, x + 121.5, y + 42);
                cairo_line_to(cr, x + 1.5, y + 2);
                cairo_fill(cr);
                cairo_move_to(cr, x, y + 30);
                cairo_curve_to(cr, x + 40, y - 20, x + 80, y + 90, x + 130, y + 30);
                cairo_curve_to(cr, x + 90, y + 60, x + 40, y + 10, x, y + 30);
                cairo_fill(cr);
            }
        }
        cairo_destroy(cr);
        // Flushes after the context is destroyed so cairo's writes into the pixel vector are
        // complete before it reaches DoNotOptimize.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(s.pixels.data());
    }
    cairo_surface_destroy(surface);
}

// Each scene runs at the editor's default size and at 3.5 times it, reported in microseconds.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({576, 414})->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
}

// The /ours and /peer suffixes pair each run with its cairo twin for the ours / peer ratio of the
// shared main. The lambda runs during static initialization, before main.
const bool registered = [] {
    const std::pair<const char*, Scene> scenes[] = {
        {"canvas_circles", kCircles}, {"canvas_star", kStar}, {"canvas_quads_cubics", kMix}};
    for (auto [name, scene] : scenes) {
        benchmark::RegisterBenchmark((std::string(name) + "/ours").c_str(), oursScene, scene)->Apply(sizes);
        benchmark::RegisterBenchmark((std::string(name) + "/peer").c_str(), peerScene, scene)->Apply(sizes);
    }
    return true;
}();

} // namespace
