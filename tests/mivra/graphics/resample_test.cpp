#include "mivra/graphics/resample.h"

#include <gtest/gtest.h>
#include <stb/stb_image_resize.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace mivra {
namespace {

std::vector<uint8_t> picture(int w, int h, int channels, uint32_t seed) {
    std::vector<uint8_t> p(size_t(w) * h * channels);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                s = s * 1664525u + 1013904223u;
                int smooth = (x * 7 + y * 5 + c * 60) % 256;
                int v = ((x / 5 + y / 3) % 3 == 0) ? int(s >> 24) : smooth;
                if (c == 3 && (x + y) % 11 == 0) v = 0;
                p[(size_t(y) * w + x) * channels + c] = uint8_t(v);
            }
    return p;
}

TEST(ResampleProbe, MatchesPeer) {
    struct Size { int w, h; };
    for (auto [inW, inH, outW, outH] : {std::array{37, 29, 61, 47}, std::array{37, 29, 13, 11}, std::array{40, 30, 80, 15}}) {
        for (int f = 0; f <= 5; ++f) {
            for (int mode = 0; mode < 4; ++mode) {
                auto in = picture(inW, inH, 4, 7);
                std::vector<uint8_t> ours(size_t(outW) * outH * 4), peer(ours.size());
                ResizeLayout layout = mode % 2 == 0 ? ResizeLayout::fourChannels : ResizeLayout::rgba;
                ResizeSampleType type = mode < 2 ? ResizeSampleType::uint8 : ResizeSampleType::uint8SRGB;
                ASSERT_TRUE(resizeImage(in.data(), inW, inH, 0, ours.data(), outW, outH, 0, layout, type,
                                        ResizeEdge::clamp, ResizeFilter(f)));
                int alpha = layout == ResizeLayout::rgba ? 3 : -1;
                stbir_resize(in.data(), inW, inH, 0, peer.data(), outW, outH, 0, STBIR_TYPE_UINT8, 4, alpha, 0,
                             STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, stbir_filter(f), stbir_filter(f),
                             mode < 2 ? STBIR_COLORSPACE_LINEAR : STBIR_COLORSPACE_SRGB, nullptr);
                int worst = 0;
                for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(peer[i])));
                std::printf("%dx%d->%dx%d filter %d mode %d worst %d\n", inW, inH, outW, outH, f, mode, worst);
                EXPECT_LE(worst, 1);
            }
        }
    }
}

} // namespace
} // namespace mivra
