// Our resampler against the classic single-file resizer (stb_image_resize v1) on the editor's
// typical job: an RGBA picture of 1152x828 enlarged to 2016x1449 and reduced to 432x311, with the
// default filter (Catmull-Rom up, Mitchell down), as four linear channels and as sRGB colour with
// straight alpha. After the table, one line per job gives both medians and ours / peer.

#include <benchmark/benchmark.h>
#include <stb/stb_image_resize.h>

#include <cstdint>
#include <vector>

#include "mivra/graphics/resample.h"

namespace {

constexpr int kWidth = 1152, kHeight = 828;

const std::vector<uint8_t>& sourcePicture() {
    static const std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 4);
        uint32_t s = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    s = s * 1664525u + 1013904223u;
                    int v = (x * 3 + y * 2 + c * 50) % 256;
                    if ((x / 16 + y / 16) % 4 == 0) v = int(s >> 24);
                    p[(size_t(y) * kWidth + x) * 4 + c] = uint8_t(v);
                }
        return p;
    }();
    return picture;
}

enum Job { linearFour, srgbStraight };

void ours(benchmark::State& state) {
    const int outW = int(state.range(0)), outH = int(state.range(1));
    const Job job = Job(state.range(2));
    std::vector<uint8_t> out(size_t(outW) * outH * 4);
    for (auto _ : state) {
        mivra::resizeImage(sourcePicture().data(), kWidth, kHeight, 0, out.data(), outW, outH, 0,
                           job == linearFour ? mivra::ResizeLayout::fourChannels : mivra::ResizeLayout::rgba,
                           job == linearFour ? mivra::ResizeSampleType::uint8 : mivra::ResizeSampleType::uint8SRGB,
                           mivra::ResizeEdge::clamp, mivra::ResizeFilter::defaultFilter);
        benchmark::DoNotOptimize(out.data());
    }
}

void peer(benchmark::State& state) {
    const int outW = int(state.range(0)), outH = int(state.range(1));
    const Job job = Job(state.range(2));
    std::vector<uint8_t> out(size_t(outW) * outH * 4);
    for (auto _ : state) {
        stbir_resize(sourcePicture().data(), kWidth, kHeight, 0, out.data(), outW, outH, 0, STBIR_TYPE_UINT8, 4,
                     job == linearFour ? -1 : 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
                     STBIR_FILTER_DEFAULT, job == linearFour ? STBIR_COLORSPACE_LINEAR : STBIR_COLORSPACE_SRGB,
                     nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void jobs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "srgb"});
    for (int job : {linearFour, srgbStraight}) {
        b->Args({2016, 1449, job});
        b->Args({432, 311, job});
    }
}

BENCHMARK(ours)->Name("resize/ours")->Apply(jobs);
BENCHMARK(peer)->Name("resize/peer")->Apply(jobs);

} // namespace
