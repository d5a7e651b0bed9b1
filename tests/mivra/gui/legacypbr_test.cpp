// The PBR compositor: each pass on surfaces whose light is known, the whole composite against a
// reviewed reference picture and against the naive reference, and its independence from tiling
// and from the number of workers.

#include "mivra/gui/legacypbr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mivra/core/cpufeatures.h"
#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/pbrwide.h"
#include "platform/system/sysctl.h"
#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/passscratch.h"
#include "tests/mivra/gui/pbrscene.h"

namespace mivra {
namespace {

using testutil::PBRLighting;
using testutil::PBRScene;

// One flat tile of known layers and the scratch of one thread, for running single passes.
struct PassHarness : testutil::PassScratch {
    // The single tile covers the whole layer, so one render call runs a pass over every pixel.
    static constexpr int kSize = 16;
    Mipmap<RGBA> diffuse, material;
    Mipmap<L16> depth;
    const box2i tile{0, 0, kSize, kSize};

    PassHarness(RGBA colour, RGBA surface, uint16_t height) {
        diffuse.size(5, kSize, kSize);
        material.size(0, kSize, kSize);
        depth.size(4, kSize, kSize);
        depth.level(0).size(kSize, kSize, 1, 2);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                diffuse.level(0).pixel(x, y) = colour;
                material.level(0).pixel(x, y) = surface;
                depth.level(0).pixel(x, y).l = height;
            }
        // The lower levels are built from level 0, so any later edit of level 0 must be followed
        // by regenerate(), as the shadow tests do.
        regenerate();
        wire(diffuse, material, depth, kSize, kSize);
        // Starts the accumulator at zero, so after one pass it holds only that pass's
        // contribution.
        clearAccumulator();
    }
    void regenerate() { testutil::generatePassLevels(diffuse, depth); }
    void clearAccumulator() {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) accumulator.pixel(x, y) = RGBAf{};
    }
    template <typename Pass>
    void run(Pass& pass) {
        // Buffer size and tile size are both 16, so the scratch fits the one tile exactly.
        pass.resizeBuffers(kSize, kSize, kSize, kSize);
        pass.render(0, tile, buffers);
    }
    // Normals and curvature first, as the compositor runs them.
    template <typename Pass>
    void runAfterNormals(Pass& pass) {
        // The directional, specular and skybox passes are run after this one, and it writes the
        // normal and curvature buffers that the tests read back.
        PassComputeNormal normals(1);
        run(normals);
        run(pass);
    }
};

constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kSmoothDielectric{0, 0, 255, 255}; // roughness 0, metalness 0, full specular

TEST(PBRPasses, AFlatLayerFacesTheViewerWithoutCurvature) {
    PassHarness h(kWhite, kSmoothDielectric, 30000);
    PassComputeNormal pass(1);
    h.run(pass);
    for (int y = 0; y < PassHarness::kSize; ++y)
        for (int x = 0; x < PassHarness::kSize; ++x) {
            const RGBf n = h.normal.pixel(x, y);
            // fabs lets a negative zero in red pass, while green must be exactly 0.
            EXPECT_EQ(std::fabs(n.r), 0.0f);
            EXPECT_EQ(n.g, 0.0f);
            EXPECT_NEAR(n.b, 1.0f, 1e-6f);
            EXPECT_EQ(h.curvature.pixel(x, y).l, 0.0f);
        }
}

TEST(PBRPasses, AFlatLayerIsNotOccluded) {
    PassHarness h(kWhite, kSmoothDielectric, 30000);
    PassAmbientOcclusion pass(1);
    pass.amount = 1; // the accumulator then holds the occlusion factor itself
    h.run(pass);
    const RGBAf a = h.accumulator.pixel(7, 9);
    EXPECT_NEAR(a.r, 1.0f, 1e-6f);
    EXPECT_NEAR(a.a, 1.0f, 1e-6f);
}

TEST(PBRPasses, AFlatLayerIsFullyLitByTheObliqueLight) {
    PassHarness h(kWhite, kSmoothDielectric, 30000);
    PassObliqueShadowLight pass(1);
    pass.color = vec3f(1, 1, 1);
    h.run(pass);
    for (int x : {0, 5, 15}) {
        const RGBAf a = h.accumulator.pixel(x, 8);
        EXPECT_NEAR(a.r, 1.0f, 1e-7f) << x;
        // The oblique light writes colour only, so alpha keeps the 0 set by clearAccumulator().
        EXPECT_EQ(a.a, 0.0f) << "alpha untouched";
    }
}

TEST(PBRPasses, APixelBelowHighNeighboursIsInShadow) {
    // Every row above the last is higher by more than 15360 + 10.
    PassHarness h(kWhite, kSmoothDielectric, 60000);
    // The bottom row drops to 0 under rows at 60000. Using the falloff described further down, a
    // neighbour at reach 10 gives t = 10 - 60000, far below -15360, so f is 0 and no light reaches
    // that row.
    for (int x = 0; x < PassHarness::kSize; ++x) h.depth.level(0).pixel(x, PassHarness::kSize - 1).l = 0;
    h.regenerate();
    PassObliqueShadowLight pass(1);
    pass.color = vec3f(1, 1, 1);
    h.run(pass);
    EXPECT_EQ(h.accumulator.pixel(8, PassHarness::kSize - 1).r, 0.0f);
    EXPECT_GT(h.accumulator.pixel(8, 0).r, 0.99f) << "the top row sees nothing above it";
}

TEST(PBRPasses, AFlatLayerGetsTheDirectionalLightOfItsSlope) {
    PassHarness h(kWhite, kSmoothDielectric, 30000);
    PassDirectionalLight pass(1);
    pass.color = vec3f(1, 1, 1);
    h.runAfterNormals(pass);
    // l = 0.5 x 0.0995 + 0.5 = 0.5498, then the roughness term with t0 = 0.24 at roughness 0.
    const float l = 0.5f * 0.0995037183f + 0.5f;
    EXPECT_NEAR(l, 0.5498f, 1e-4f);
    // Only green is checked; (0.5498 - 0.24) / 0.76 comes to about 0.4076.
    EXPECT_NEAR(h.accumulator.pixel(3, 3).g, (l - 0.24f) / (1 - 0.24f), 1e-6f);
}

TEST(PBRPasses, FullRoughnessHasNoSpecularAndZeroMetalnessNoReflection) {
    // By the channel order of kSmoothDielectric, red 255 is full roughness and green 255 is full
    // metalness.
    PassHarness rough(kWhite, RGBA{255, 255, 255, 255}, 30000);
    PassSpecularLight specular(1);
    rough.runAfterNormals(specular);
    EXPECT_EQ(rough.accumulator.pixel(4, 4).r, 0.0f);

    // Roughness drops to 200 while metalness and specular stay full, so any light that appears
    // comes from the smoother surface.
    PassHarness smoother(kWhite, RGBA{200, 255, 255, 255}, 30000);
    PassSpecularLight shiny(1);
    smoother.runAfterNormals(shiny);
    EXPECT_GT(smoother.accumulator.pixel(4, 4).r, 0.01f) << "the same light on a smoother surface";

    // Metalness is 0 here, so even an all-white sky must reflect nothing.
    PassHarness dielectric(kWhite, kSmoothDielectric, 30000);
    PassSkyboxReflections sky(1);
    auto* picture = mallocNew<OwnedImage<RGBA>>();
    picture->size(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture->pixel(x, y) = kWhite;
    sky.setSkybox(picture);
    dielectric.runAfterNormals(sky);
    EXPECT_EQ(dielectric.accumulator.pixel(4, 4).r, 0.0f);
}

TEST(PBRPasses, NoSkyBoxNoReflection) {
    // Roughness 0 and full metalness would reflect, but no skybox is set.
    PassHarness metal(kWhite, RGBA{0, 255, 255, 255}, 30000);
    PassSkyboxReflections sky(1);
    metal.runAfterNormals(sky);
    EXPECT_EQ(metal.accumulator.pixel(4, 4).r, 0.0f);
    EXPECT_EQ(metal.accumulator.pixel(4, 4).a, 0.0f);
}

TEST(PBRPasses, ToneMapSpillsLightAboveTheThresholdAndClampsAsFloats) {
    struct Case {
        RGBAf light;
        RGBA expected;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Third case: the 1.0 above the threshold spills 0.1 × 0.2127 × 1.0 = 0.02127 into each
    // channel, and 0.02127 × 255 = 5.42 gives 5. The first case shows that 127.5 is truncated to
    // 127.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 9.0f}, {255, 127, 0, 255}, "1.0 gives 255, 0.5 gives 127; alpha is opaque"},
        {{1.0f, 1.0f, 1.0f, 0.0f}, {255, 255, 255, 255}, "at the threshold nothing spills"},
        {{2.0f, 0.0f, 0.0f, 0.0f}, {255, 5, 5, 255}, "0.1 x 0.2127 x 1.0 spills into every channel"},
        {{-3.0f, -0.5f, 0.25f, 0.0f}, {0, 0, 63, 255}, "below zero is black"},
        {{9e6f, 1e30f, 2.0f, 0.0f}, {255, 255, 255, 255}, "beyond the int range when scaled"},
        {{nan, 0.5f, 0.5f, 0.0f}, {0, 127, 127, 255}, "a NaN channel is black and spills nothing"},
    };
    for (const Case& c : cases) {
        PassHarness h(kWhite, kSmoothDielectric, 30000);
        // Only row 2 is filled, and only row 2 is checked, at the left edge, inside, and at the
        // right edge.
        for (int x = 0; x < PassHarness::kSize; ++x) h.accumulator.pixel(x, 2) = c.light;
        PassClampAndConvertTo8bit pass(1);
        h.run(pass);
        for (int x : {0, 13, 15}) EXPECT_EQ(h.output.pixel(x, 2), c.expected) << c.why << ", x " << x;
    }
}

// ---- The whole compositor ----------------------------------------------------------------------

constexpr int kSceneWidth = 160, kSceneHeight = 120;

// Without `lighting` the compositor keeps its own defaults.
void composite(const PBRScene& scene, ThreadPool* pool, int tileSize, OwnedImage<RGBA>& picture,
               const PBRLighting* lighting = nullptr, std::span<const box2i> only = {}) {
    CompositorCreationContext context{pool};
    PBRCompositor compositor(&context);
    if (lighting) lighting->applyTo(compositor);
    // The cast assumes that the sixth pass in the compositor's list is the skybox pass.
    static_cast<PassSkyboxReflections*>(compositor.passes()[5])->setSkybox(scene.skyboxPicture());
    compositor.resizeBuffers(scene.width, scene.height, tileSize, tileSize);
    // The picture is sized and filled with the marker {1, 2, 3, 4} only on first use. That way any
    // pixel the compositor never writes still shows the marker.
    if (picture.width() != scene.width) {
        picture.size(scene.width, scene.height, 0, 3, 16);
        for (int y = 0; y < scene.height; ++y)
            for (int x = 0; x < scene.width; ++x) picture.pixel(x, y) = RGBA{1, 2, 3, 4};
    }
    Vec<box2i> tiles;
    const box2i whole[] = {box2i(0, 0, scene.width, scene.height)};
    // An empty `only` composites the whole scene. Otherwise only the given areas are cut into
    // tiles of tileSize.
    tileAreas(only.empty() ? std::span<const box2i>(whole) : only, tileSize, tileSize, tiles);
    compositor.compositeTile(picture.toRef(), std::span<const box2i>(tiles.data(), tiles.length()), scene.diffuse,
                             scene.material, scene.depth, nullptr);
}

TEST(PBRCompositor, TheSceneMatchesItsReferencePictureHoweverItIsCut) {
    const PBRScene scene(kSceneWidth, kSceneHeight);
    // A 160 by 120 scene in tiles of 64 gives three columns (64, 64, 32) and two rows (64, 56), so
    // edge tiles are partial. Tiles of 32 give 5 by 4 tiles, with a short last row of 24.
    for (int workers : {1, 3}) {
        ThreadPool pool(workers);
        for (int tileSize : {64, 32}) {
            OwnedImage<RGBA> picture;
            composite(scene, &pool, tileSize, picture);
            EXPECT_TRUE(testutil::matchesGolden(picture.toRef(), "pbr_scene"))
                << workers << " workers, tiles of " << tileSize;
        }
    }
}

TEST(PBRCompositor, APoolWithoutWorkersCompositesOnTheCaller) {
    const int32_t noCores = 0;
    // With the reported core count at 0, the pool below starts no threads. The override is
    // restored only after the block, so the pool is destroyed first.
    standin_sysctl_override("machdep.cpu.core_count", &noCores, sizeof noCores);
    {
        ThreadPool pool(0, 3, 0);
        ASSERT_EQ(pool.numThreads(), 0);
        const PBRScene scene(kSceneWidth, kSceneHeight);
        OwnedImage<RGBA> picture;
        composite(scene, &pool, 64, picture);
        EXPECT_TRUE(testutil::matchesGolden(picture.toRef(), "pbr_scene"));
    }
    standin_sysctl_restore();
}

TEST(PBRCompositor, AnyTileSubsetGivesTheFullCompositesPixelsThere) {
    const PBRScene scene(kSceneWidth, kSceneHeight);
    ThreadPool pool(3);
    OwnedImage<RGBA> full, part;
    composite(scene, &pool, 64, full);
    // Odd areas, tiled again by 64, as the editor's dirty areas come.
    const box2i areas[] = {box2i(3, 5, 40, 17), box2i(70, 60, 160, 61), box2i(100, 0, 131, 120), box2i(0, 119, 1, 120)};
    composite(scene, &pool, 64, part, nullptr, areas);
    int checked = 0;
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x) {
            bool inside = false;
            for (const box2i& a : areas) inside |= a.contains(x, y);
            if (inside) {
                ASSERT_EQ(part.pixel(x, y), full.pixel(x, y)) << x << "," << y;
                ++checked;
            } else {
                // Outside the areas the marker must survive, so no tile may write beyond its own
                // area.
                ASSERT_EQ(part.pixel(x, y), (RGBA{1, 2, 3, 4})) << "written outside the tiles at " << x << "," << y;
            }
        }
    // The areas hold 444 + 90 + 3720 + 1 pixels, less 31 shared by the second and third, so 4224
    // pixels are checked.
    EXPECT_GT(checked, 4000);
}

// The compositor at its own defaults against the reference at the described ones.
TEST(PBRCompositor, TheNaiveReferenceAgreesWithinOneCode) {
    const PBRScene scene(kSceneWidth, kSceneHeight);
    ThreadPool pool(3);
    OwnedImage<RGBA> ours, reference;
    composite(scene, &pool, 64, ours);
    reference.size(kSceneWidth, kSceneHeight);
    testutil::referenceComposite(scene, PBRLighting{}, true, reference.toRef());
    int worst = 0, differing = 0;
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x) {
            const RGBA a = ours.pixel(x, y), b = reference.pixel(x, y);
            // A pixel's difference is its largest difference over the four channels.
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            worst = std::max(worst, d);
            differing += d != 0;
        }
    EXPECT_LE(worst, 1);
    // 160 × 120 / 100 allows fewer than 192 differing pixels.
    EXPECT_LT(differing, kSceneWidth * kSceneHeight / 100) << "off by one only now and then";
}

TEST(PBRCompositorDeath, ATileOutsideTheUIOrLargerThanTheScratchStops) {
    const PBRScene scene(48, 40);
    CompositorCreationContext context{nullptr};
    PBRCompositor compositor(&context);
    // The scratch is sized for tiles of 16 in a 48 by 40 UI.
    compositor.resizeBuffers(48, 40, 16, 16);
    OwnedImage<RGBA> picture;
    picture.size(48, 40);
    // The first tile runs past the UI's right and bottom edges, the second is larger than the 16
    // by 16 scratch, and the third starts at x = -1. Each must stop the process with "outside the
    // UI".
    for (const box2i tile : {box2i(40, 30, 56, 46), box2i(0, 0, 32, 32), box2i(-1, 0, 15, 16)}) {
        const box2i tiles[] = {tile};
        EXPECT_DEATH(compositor.compositeTile(picture.toRef(), tiles, scene.diffuse, scene.material, scene.depth, nullptr),
                     "outside the UI");
    }
}

TEST(PBRCompositor, ALightWithoutDirectionDoesNotBreakTheFrame) {
    // A tuning control that divides by a zero length hands the compositor NaN directions.
    const PBRScene scene(48, 40);
    PBRLighting lighting;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lighting.light2Dir = vec3f(nan, nan, nan);
    lighting.light3Dir = vec3f(nan, nan, nan);
    ThreadPool pool(1);
    OwnedImage<RGBA> picture;
    composite(scene, &pool, 64, picture, &lighting);
    // The NaN light must not spread: the pixel comes out opaque black.
    EXPECT_EQ(picture.pixel(20, 20), (RGBA{0, 0, 0, 255})) << "NaN light shows black";
}

// f(t) = clamp(1 + t / 15360, 0, 1) is taken as t x 6.51041628e-05 + 1 up to reach 8 and as
// (t + 15360) x 6.51041701e-05 at reaches 9 and 10; at t = -4005 the two forms differ in the last
// bit. The bottom row's pixel (8, 15) at 30000 under neighbours at 60000 is in full shadow but for
// its up-right neighbour at one reach k, which is 4005 + k higher: the light is that term alone,
// 0.181000292 x w_k x f(-4005).
TEST(PBRPasses, TheShadowFalloffTakesItsNearAndFarForms) {
    // The weights for reaches 1 to 10, indexed by k - 1; each is 0.78 times the one before.
    const float weights[10] = {0.779999971f, 0.608399987f, 0.474552006f, 0.370150566f, 0.288717449f,
                               0.225199595f, 0.175655693f, 0.137011439f, 0.106868923f, 0.0833577588f};
    const auto nearForm = [](float t) { return std::clamp(t * 6.51041628e-05f + 1.0f, 0.0f, 1.0f); };
    const auto farForm = [](float t) { return std::clamp((t + 15360.0f) * 6.51041701e-05f, 0.0f, 1.0f); };
    constexpr float kT = -4005;
    // The test only means something if the two forms give different bits at this t.
    ASSERT_NE(nearForm(kT), farForm(kT));
    constexpr int kX = 8, kY = PassHarness::kSize - 1;
    for (int k : {1, 8, 9, 10}) {
        PassHarness h(kWhite, kSmoothDielectric, 60000);
        h.depth.level(0).pixel(kX, kY).l = 30000;
        // The x is clamped to the last column, so reaches 8, 9 and 10 all land in column 15. At
        // reach 1 the neighbour is (9, 14) at 34006.
        h.depth.level(0).pixel(std::min(kX + k, PassHarness::kSize - 1), kY - k).l = uint16_t(30000 + k + 4005);
        h.regenerate();
        // Reaches up to 8 must use the near form, and reaches 9 and 10 the far form.
        const float expected = 0.181000292f * (weights[k - 1] * (k <= 8 ? nearForm(kT) : farForm(kT)));
        for (bool wide : {true, false}) {
            // The pass must give identical bits at the detected width and when capped to kWide256.
            const cpu::CapScope width(wide ? cpu::cap() : cpu::kWide256);
            PassObliqueShadowLight pass(1);
            pass.color = vec3f(1, 1, 1);
            // The harness is reused for both widths, so each run starts from a zeroed accumulator.
            h.clearAccumulator();
            h.run(pass);
            EXPECT_EQ(h.accumulator.pixel(kX, kY).r, expected) << "reach " << k << (wide ? ", wide" : ", four-wide");
        }
    }
}

} // namespace
} // namespace mivra
