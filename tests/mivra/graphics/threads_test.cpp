// The background editor resamples its three layers at once on the thread pool, and the mipmap
// generators may fill disjoint rectangles of a level on several threads: both must share nothing
// writable (the sRGB tables are built once, on whichever thread comes first).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "mivra/graphics/mipmap.h"
#include "mivra/graphics/resample.h"

namespace mivra {
namespace {

TEST(GraphicsThreads, ParallelResizesAgreeWithASerialOne) {
    const int inW = 48, inH = 40, outW = 71, outH = 29;
    std::vector<uint8_t> in(size_t(inW * inH * 4));
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + i / 7);
    auto resize = [&](std::vector<uint8_t>& out) {
        out.assign(size_t(outW * outH * 4), 0);
        resizeImage(in.data(), inW, inH, 0, out.data(), outW, outH, 0, ResizeLayout::rgba, ResizeSampleType::uint8SRGB,
                    ResizeEdge::clamp, ResizeFilter::mks2013HalfSharp);
    };
    std::vector<uint8_t> results[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back(resize, std::ref(results[t]));
    for (std::thread& t : threads) t.join();
    resize(results[3]);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(results[t], results[3]) << "thread " << t;
}

TEST(GraphicsThreads, DisjointRectanglesOfALevelOnTwoThreads) {
    Mipmap<RGBA> serial, parallel;
    for (Mipmap<RGBA>* m : {&serial, &parallel}) {
        m->size(1, 128, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) m->level(0).pixel(x, y) = RGBA{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), 200};
    }
    serial.generateLevel(1, Mipmap<RGBA>::cubic, box2i(0, 0, 64, 32));
    std::thread left([&] { parallel.generateLevel(1, Mipmap<RGBA>::cubic, box2i(0, 0, 32, 32)); });
    std::thread right([&] { parallel.generateLevel(1, Mipmap<RGBA>::cubic, box2i(32, 0, 64, 32)); });
    left.join();
    right.join();
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(std::memcmp(serial.level(1).scanline(y), parallel.level(1).scanline(y), 64 * 4), 0) << y;
}

} // namespace
} // namespace mivra
