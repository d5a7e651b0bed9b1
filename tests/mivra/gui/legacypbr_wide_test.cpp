// The PBR passes' wide forms (sixteen pixels a step where the processor has them) against their
// four-wide forms: on random layers and random light already accumulated, each pass run once with
// the wide forms switched off and once with them on must leave the same bits in everything it
// writes, for tiles whose rows are shorter than, equal to and longer than a wide step, at the
// UI's edges and inside it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "mivra/core/cpufeatures.h"
#include "mivra/core/nogc.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/gui/pbrwide.h"
#include "tests/mivra/gui/passscratch.h"

namespace mivra {
namespace {

constexpr int kWidth = 101, kHeight = 47;

// Random layers over the whole UI and one thread's scratch, as big as the UI.
struct RandomLayers : testutil::PassScratch {
    Mipmap<RGBA> diffuse, material;
    Mipmap<L16> depth;
    std::mt19937 random{20261215};

    RandomLayers() {
        diffuse.size(5, kWidth, kHeight);
        material.size(0, kWidth, kHeight);
        depth.size(4, kWidth, kHeight);
        depth.level(0).size(kWidth, kHeight, 1, 2);
        std::uniform_int_distribution<int> byte(0, 255), height(0, 65535);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                diffuse.level(0).pixel(x, y) = RGBA{uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)),
                                                    uint8_t(byte(random))};
                // Some rows mirror-like or bare, so that the passes' shortcuts are taken too.
                RGBA m{uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), 255};
                if (y % 5 == 1) m.g = 0;
                if (y % 7 == 2) m.r = 0;
                material.level(0).pixel(x, y) = m;
                // Noise on some rows, smooth slopes and steps on the others.
                depth.level(0).pixel(x, y).l = uint16_t(y % 3 == 0 ? height(random) : (x * 640 + y * 900 + (x / 9) * 7000) % 65536);
            }
        testutil::generatePassLevels(diffuse, depth);
        wire(diffuse, material, depth, kWidth, kHeight);
    }

    // Light already gathered by earlier passes: mostly within [0, 2], some far out, some not numbers.
    void randomAccumulator(unsigned seed) {
        std::mt19937 r(seed);
        std::uniform_real_distribution<float> light(0.0f, 2.0f);
        std::uniform_int_distribution<int> rare(0, 63);
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.0f,
                             -3.5f, 1e30f, 1.0f};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float c[4];
                for (float& v : c) {
                    const int pick = rare(r);
                    v = pick < 6 ? odd[pick] : light(r);
                }
                accumulator.pixel(x, y) = RGBAf{c[0], c[1], c[2], c[3]};
            }
    }
};

// Everything a pass may write, as bytes.
std::string written(const RandomLayers& l) {
    std::string bytes;
    auto append = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    for (int y = 0; y < kHeight; ++y) {
        append(l.accumulator.scanline(y), sizeof(RGBAf) * kWidth);
        append(l.normal.scanline(y), sizeof(RGBf) * kWidth);
        append(l.curvature.scanline(y), sizeof(Lf) * kWidth);
        append(l.output.scanline(y), sizeof(RGBA) * kWidth);
    }
    return bytes;
}

struct PassCase {
    const char* name;
    std::function<std::unique_ptr<CompositorPass>()> make;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

OwnedImage<RGBA>* randomSky() {
    auto* sky = mallocNew<OwnedImage<RGBA>>();
    sky->size(37, 19);
    std::mt19937 r(7);
    for (int y = 0; y < sky->height(); ++y)
        for (int x = 0; x < sky->width(); ++x)
            sky->pixel(x, y) = RGBA{uint8_t(r()), uint8_t(r()), uint8_t(r()), 255};
    return sky;
}

const PassCase kPasses[] = {
    {"normal", [] { return std::make_unique<PassComputeNormal>(1); }},
    {"ambient occlusion", [] { return std::make_unique<PassAmbientOcclusion>(1); }},
    {"oblique shadow", [] { return std::make_unique<PassObliqueShadowLight>(1); }},
    {"directional", [] { return std::make_unique<PassDirectionalLight>(1); }},
    {"specular", [] { return std::make_unique<PassSpecularLight>(1); }},
    {"sky box",
     [] {
         auto pass = std::make_unique<PassSkyboxReflections>(1);
         pass->setSkybox(randomSky());
         return pass;
     }},
    {"emissive", [] { return std::make_unique<PassEmissiveContribution>(1); }},
    {"tone map", [] { return std::make_unique<PassClampAndConvertTo8bit>(1); }},
};

// Tiles: narrower than a wide step, exactly one, several with a rest; at every edge and inside.
const box2i kTiles[] = {
    {0, 0, 13, 9}, {3, 4, 19, 20}, {5, 2, 82, 40}, {0, 0, kWidth, kHeight}, {68, 30, kWidth, kHeight}, {40, 11, 73, 12},
};

class WidePasses : public ::testing::TestWithParam<PassCase> {
protected:
    void TearDown() override { cpu::capWidth(runCap_); }
    const int runCap_ = cpu::cap();
};

TEST_P(WidePasses, EveryWidthGivesTheFourWideBits) {
    if (!pbr::wideKernels()) GTEST_SKIP() << "only the four-wide forms on this processor";
    const PassCase& c = GetParam();
    RandomLayers layers;
    std::unique_ptr<CompositorPass> pass = c.make();
    pass->resizeBuffers(kWidth, kHeight, kWidth, kHeight);
    PassComputeNormal normals(1);
    normals.resizeBuffers(kWidth, kHeight, kWidth, kHeight);
    unsigned seed = 1;
    for (const box2i& tile : kTiles) {
        std::string results[2];
        for (bool wide : {false, true}) {
            // The scratch is addressed from the tile's corner, as the compositor gives it.
            cpu::capWidth(cpu::kWide256);
            normals.render(0, tile, layers.buffers);
            layers.randomAccumulator(seed);
            for (int y = 0; y < kHeight; ++y) std::memset(static_cast<void*>(layers.output.scanline(y)), 0, 4 * kWidth);
            cpu::capWidth(wide ? runCap_ : cpu::kWide256);
            pass->render(0, tile, layers.buffers);
            results[wide] = written(layers);
        }
        ++seed;
        EXPECT_TRUE(results[0] == results[1]) << c.name << " over (" << tile.minX << ", " << tile.minY << ")-(" << tile.maxX
                                              << ", " << tile.maxY << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, WidePasses, ::testing::ValuesIn(kPasses),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 if (*p != ' ') name += *p;
                             return name;
                         });

} // namespace
} // namespace mivra
