// Widgets draw from the pool's workers: canvases pointed at touching rectangles of one image, and
// text with one shared font, must give what drawing one after the other gives.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mivra/canvas/canvas.h"
#include "mivra/graphics/font.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

// A widget's drawing into one dirty rectangle, in widget coordinates.
void drawWidget(const ImageRef<RGBA>& layer, box2i rect, int seed) {
    Canvas canvas;
    canvas.initialize(layer.crop(rect));
    canvas.translate(-float(rect.minX), -float(rect.minY));
    for (int i = 0; i < 12; ++i) {
        canvas.fillStyle(RGBA{uint8_t(40 * seed + 17 * i), uint8_t(200 - 9 * i), uint8_t(90 + 13 * i), 230});
        canvas.fillCircle(float(rect.minX + (i * 7 + seed * 3) % rect.width()), float(rect.minY + (i * 11) % rect.height()),
                          6.5f + float(i % 4));
    }
}

TEST(CanvasThreads, TouchingRectanglesOnTwoWorkersEqualSerialDrawing) {
    const int w = 67, h = 40;
    const box2i left(0, 0, 29, h), right(29, 0, w, h); // widths not multiples of 4
    std::vector<RGBA> serial(size_t(w * h), RGBA{10, 10, 10, 255});
    std::vector<RGBA> parallel = serial;
    const ImageRef<RGBA> a{w, h, w * 4, serial.data()}, b{w, h, w * 4, parallel.data()};
    drawWidget(a, left, 1);
    drawWidget(a, right, 2);
    for (int round = 0; round < 4; ++round) {
        std::fill(parallel.begin(), parallel.end(), RGBA{10, 10, 10, 255});
        std::thread t1(drawWidget, b, left, 1), t2(drawWidget, b, right, 2);
        t1.join();
        t2.join();
        ASSERT_EQ(parallel, serial);
    }
}

TEST(TextThreads, ThreeWorkersShareOneFont) {
    Font font(plugin::editorFont());
    const int w = 160, h = 30;
    auto draw = [&](std::vector<RGBA>& pixels, int size) {
        pixels.assign(size_t(w * h), RGBA{0, 0, 0, 255});
        const ImageRef<RGBA> image{w, h, w * 4, pixels.data()};
        for (int i = 0; i < 6; ++i)
            fillText(image, font, "Formant -3.5 st, Wet 50%", float(size), 0.5f, RGBA{255, 255, 255, 255},
                     2.0f + 0.125f * float(i), 22.0f);
    };
    std::vector<RGBA> results[3], reference[3];
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) workers.emplace_back(draw, std::ref(results[t]), 11 + t);
    for (std::thread& t : workers) t.join();
    for (int t = 0; t < 3; ++t) {
        draw(reference[t], 11 + t);
        EXPECT_EQ(results[t], reference[t]) << t;
    }
}

} // namespace
} // namespace mivra
