// Mipmap generation against stb_image_resize v1 doing the same halvings with its box filter:
// - the whole chain of a 1152x828 RGBA picture (6 levels: box for levels 1 and 2, cubic below);
// - the editor's update of a dirty 64x64 region of its diffuse layer: level 1 by the coverage
//   reduction, the lower levels by the cubic one, each only where the region reaches (the peer
//   resamples the same sub-rectangles).

#include <benchmark/benchmark.h>
#include <stb/stb_image_resize.h>

#include <cstdint>

#include "mivra/graphics/mipmap.h"

namespace {

using mivra::box2i;
using mivra::Mipmap;
using mivra::RGBA;

constexpr int kWidth = 1152, kHeight = 828, kMaxLevel = 5;
const box2i kDirty(517, 301, 517 + 64, 301 + 64);

void fill(Mipmap<RGBA>& m) {
    m.size(kMaxLevel, kWidth, kHeight);
    auto& top = m.level(0);
    uint32_t s = 77;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            s = s * 1664525u + 1013904223u;
            top.pixel(x, y) = RGBA{uint8_t(x), uint8_t(y), uint8_t(s >> 24), uint8_t((x + y) & 0xFF)};
        }
}

void peerHalve(const mivra::OwnedImage<RGBA>& from, mivra::OwnedImage<RGBA>& to, box2i rect) {
    if (rect.empty()) return;
    stbir_resize_uint8_generic(reinterpret_cast<const uint8_t*>(&from.pixel(2 * rect.minX, 2 * rect.minY)),
                               2 * rect.width(), 2 * rect.height(), from.pitch(),
                               reinterpret_cast<uint8_t*>(&to.pixel(rect.minX, rect.minY)), rect.width(), rect.height(),
                               to.pitch(), 4, -1, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR,
                               nullptr);
}

void wholeChainOurs(benchmark::State& state) {
    Mipmap<RGBA> m;
    fill(m);
    for (auto _ : state) {
        m.generateMipmaps(Mipmap<RGBA>::box);
        benchmark::ClobberMemory();
    }
}

void wholeChainPeer(benchmark::State& state) {
    Mipmap<RGBA> m;
    fill(m);
    for (auto _ : state) {
        for (int k = 1; k < m.numLevels(); ++k)
            peerHalve(m.level(k - 1), m.level(k), box2i(0, 0, m.level(k).width(), m.level(k).height()));
        benchmark::ClobberMemory();
    }
}

// Rebuilds the chain below the dirty region level by level, each level where the region reaches.
template <typename Generate>
void updateDirtyRegion(benchmark::State& state, Generate generate) {
    Mipmap<RGBA> m;
    fill(m);
    for (auto _ : state) {
        box2i r = kDirty;
        for (int k = 1; k < m.numLevels(); ++k) r = generate(m, k, r);
        benchmark::ClobberMemory();
    }
}

void dirtyRegionOurs(benchmark::State& state) {
    updateDirtyRegion(state, [](Mipmap<RGBA>& m, int k, box2i r) {
        auto q = k == 1 ? Mipmap<RGBA>::boxAlphaCovIntoPremul : Mipmap<RGBA>::cubic;
        r = Mipmap<RGBA>::impactOnNextLevel(q, r, m.level(k - 1).width(), m.level(k - 1).height());
        if (k == 1)
            mivra::generateLevelBoxAlphaCovIntoPremulRGBA(m.level(k), m.level(k - 1), r);
        else
            mivra::generateLevelCubicRGBA(m.level(k), m.level(k - 1), r);
        return r;
    });
}

void dirtyRegionPeer(benchmark::State& state) {
    updateDirtyRegion(state, [](Mipmap<RGBA>& m, int k, box2i r) {
        r = Mipmap<RGBA>::impactOnNextLevel(Mipmap<RGBA>::box, r, m.level(k - 1).width(), m.level(k - 1).height());
        peerHalve(m.level(k - 1), m.level(k), r);
        return r;
    });
}

BENCHMARK(wholeChainOurs)->Name("mipmap_1152x828/ours");
BENCHMARK(wholeChainPeer)->Name("mipmap_1152x828/peer");
BENCHMARK(dirtyRegionOurs)->Name("mipmap_dirty_64x64/ours");
BENCHMARK(dirtyRegionPeer)->Name("mipmap_dirty_64x64/peer");

} // namespace
