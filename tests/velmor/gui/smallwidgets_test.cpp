// The light tuning widget, the conditional LED and the channel mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "velmor/gui/channelmixer.h"
#include "velmor/gui/condled.h"
#include "velmor/gui/pbrtuning.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::vec3f;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

// A compositor that records its setters' calls.
class RecordingCompositor : public mivra::PBRCompositor {
public:
    // The base compositor is built from one creation context shared by every instance; as an
    // inline static it exists before any compositor is made and outlives each one.
    RecordingCompositor() : PBRCompositor(&creation_) {}
    // Setter names in call order; vector setters append to vectors and float setters to amounts,
    // so vectors[k] is the k-th vector call, not the k-th call.
    std::vector<std::string> calls;
    std::vector<vec3f> vectors;
    std::vector<float> amounts;
    void light1Color(vec3f c) override { record("light1Color", c); }
    void light2Dir(vec3f d) override { record("light2Dir", d); }
    void light2Color(vec3f c) override { record("light2Color", c); }
    void light3Dir(vec3f d) override { record("light3Dir", d); }
    void light3Color(vec3f c) override { record("light3Color", c); }
    void ambientLight(float a) override { record("ambientLight", a); }
    void skyboxAmount(float a) override { record("skyboxAmount", a); }

private:
    void record(const char* what, vec3f v) {
        calls.emplace_back(what);
        vectors.push_back(v);
    }
    void record(const char* what, float a) {
        calls.emplace_back(what);
        amounts.push_back(a);
    }
    inline static mivra::CompositorCreationContext creation_{nullptr};
};

// With the default settings, vectors holds light1Color, light2Dir, light2Color, light3Dir and
// light3Color in that order, and amounts holds ambientLight then skyboxAmount.
TEST(PBRTuning, DefaultsSendTheLightsScaledByBrightnessTimes1_4) {
    WidgetBench bench;
    RecordingCompositor compositor;
    auto* tuning = bench.add<UIPBRTuning>(box2i(0, 0, 10, 10), &compositor);
    bench.draw(tuning);
    EXPECT_EQ(compositor.calls, (std::vector<std::string>{"light1Color", "light2Dir", "light2Color", "light3Dir",
                                                          "light3Color", "ambientLight", "skyboxAmount"}));
    ASSERT_EQ(compositor.vectors.size(), 5u);
    EXPECT_NEAR(compositor.vectors[0].x, 0.168 * 1.4, 1e-6);
    EXPECT_NEAR(compositor.vectors[0].z, 0.168 * 1.4, 1e-6);
    // Length of a direction whose components are 0.5, 1 and 0.23 in size; dividing by it gives the
    // unit vector the compositor is expected to receive.
    const double n2 = std::sqrt(0.25 + 1 + 0.23 * 0.23);
    EXPECT_NEAR(compositor.vectors[1].x, -0.5 / n2, 1e-6);
    EXPECT_NEAR(compositor.vectors[1].y, 1 / n2, 1e-6);
    EXPECT_NEAR(compositor.vectors[2].z, 0.3936 * 1.4, 1e-6);
    EXPECT_NEAR(compositor.vectors[3].z, 0.1 / std::sqrt(1.01), 1e-6);
    EXPECT_NEAR(compositor.vectors[4].y, 0.12 * 1.4, 1e-6);
    ASSERT_EQ(compositor.amounts.size(), 2u);
    EXPECT_NEAR(compositor.amounts[0], 0.042, 1e-6);
    EXPECT_NEAR(compositor.amounts[1], 0.56, 1e-6);
}

// Brightness 2 turns the factor 1.4 into 2.8, and light1Intensity 0.5 scales light 1 too: 0.168 ×
// 0.5 × 2.8 = 0.2352.
TEST(PBRTuning, ZeroOrNonFiniteDirectionsAreNotSent) {
    WidgetBench bench;
    RecordingCompositor compositor;
    auto* tuning = bench.add<UIPBRTuning>(box2i(0, 0, 10, 10), &compositor);
    // A zero vector has no direction and NaN has no length, so both light2Dir and light3Dir calls
    // are expected to be dropped while every colour is still sent.
    tuning->light2Dir = vec3f(0, 0, 0);
    tuning->light3Dir = vec3f(std::nanf(""), 1, 0);
    tuning->brightness = 2;
    tuning->light1Intensity = 0.5f;
    bench.draw(tuning);
    EXPECT_EQ(compositor.calls,
              (std::vector<std::string>{"light1Color", "light2Color", "light3Color", "ambientLight", "skyboxAmount"}));
    EXPECT_NEAR(compositor.vectors[0].x, 0.168 * 0.5 * 2.8, 1e-6);
    // 1e30 squared is beyond float range, so the length is infinite and the direction is dropped
    // again: five calls, not six.
    tuning->light3Dir = vec3f(1e30f, 1e30f, 0); // its length overflows
    compositor.calls.clear();
    bench.draw(tuning);
    EXPECT_EQ(compositor.calls.size(), 5u);
}

// The condition holds while the enabled parameter equals 1: alpha 215 when lit, 40 when not, and
// the depth layer is left at its background both times.
TEST(CondLED, LightsWhileItsConditionsHoldAndLetsClicksThrough) {
    WidgetBench bench;
    auto* led = bench.add<UICondLED>(box2i(100, 100, 110, 106));
    led->condLogic().add(Condition{ConditionType::equal, bench.param(tu::kEnabled), 1, 1});
    bench.clearLayers(300, 300);
    bench.draw(led);
    EXPECT_EQ(bench.diffuse.pixel(105, 103), (RGBA{255, 140, 220, 215}));
    EXPECT_EQ(bench.depth.pixel(105, 103), WidgetBench::kBackgroundDepth);
    bench.pullDirty();
    bench.param(tu::kEnabled)->setFromHost(0);
    EXPECT_TRUE(bench.pullDirty()) << "the condition redraws the LED";
    bench.draw(led);
    EXPECT_EQ(bench.diffuse.pixel(105, 103), (RGBA{255, 140, 220, 40}));
    // press returns false, so the LED does not take the click and it goes to whatever lies under
    // it.
    EXPECT_FALSE(bench.press(105, 103));
}

// The 30 × 30 picture extends past the mixer's 10 × 10 box, so pixels outside the box show whether
// the mixer wrote beyond it; pixel (x, y) starts as (8x, 8y, x + y, 77).
struct ChannelMixer : ::testing::Test {
    WidgetBench bench;
    UIChannelMixer* mixer = bench.add<UIChannelMixer>(box2i(10, 10, 20, 20));
    mivra::OwnedImage<RGBA> raw;
    void SetUp() override {
        raw.size(30, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) raw.pixel(x, y) = RGBA{uint8_t(8 * x), uint8_t(8 * y), uint8_t(x + y), 77};
    }
    // Renders only the mixer's own box, as one area.
    void draw() {
        const box2i area = mixer->position();
        mixer->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
    }
};

TEST_F(ChannelMixer, IdentityLeavesThePictureAndOffset300SaturatesRed) {
    draw();
    // (15, 12) starts as (120, 96, 27); the identity matrix with zero offsets keeps it.
    EXPECT_EQ(raw.pixel(15, 12), (RGBA{120, 96, 27, 77}));
    // Clearing red's row leaves red = offset 300, which clamps to 255; green, blue and alpha stay
    // as they were.
    mixer->matrix[0] = mixer->matrix[1] = mixer->matrix[2] = 0;
    mixer->offsets[0] = 300;
    draw();
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) ASSERT_EQ(raw.pixel(x, y), (RGBA{255, uint8_t(8 * y), uint8_t(x + y), 77}));
    // Column 9 is just left of the box: 8 × 9 = 72, untouched.
    EXPECT_EQ(raw.pixel(9, 10).r, 72) << "outside the mixer";
    EXPECT_FALSE(mixer->contains(5, 5));
}

// Row c of the 3 × 3 matrix, with offsets[c], gives output channel c from the pixel's old R, G and
// B.
TEST_F(ChannelMixer, RoundsTruncatesAndClamps) {
    // Red := -B; green := 0.5 R - 1 B - 0.7; blue := 0.25 G + 0.49.
    const float m[9] = {0, 0, -1, 0.5f, 0, -1, 0, 0.25f, 0};
    std::copy(m, m + 9, mixer->matrix);
    mixer->offsets[1] = -0.7f;
    mixer->offsets[2] = 0.49f;
    draw();
    const RGBA p = raw.pixel(15, 12); // (120, 96, 27)
    EXPECT_EQ(p.g, 32) << "60 - 27 - 0.7 + 0.5 = 32.8";
    EXPECT_EQ(p.b, 24) << "24 + 0.49 + 0.5 = 24.99";
    EXPECT_EQ(p.r, 0) << "-27 + 0.5: clamped at 0";
    mixer->enabled = false;
    const RGBA before = raw.pixel(15, 12);
    draw();
    EXPECT_EQ(raw.pixel(15, 12), before);
}

// A linear congruential generator; next keeps the top 24 bits of the state.
TEST_F(ChannelMixer, EveryPixelFollowsTheFormulaWhateverItsPlaceInARow) {
    // Random matrices, offsets (some not numbers) and pictures, in rows of 1 to 11 pixels: the
    // pixels of whole groups of four and of the row ends must all follow the one-pixel formula.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Weights run from -2 to 2 in steps of 0.001; offsets reach ±200.
    auto weight = [&] { return float(int(next() % 4001) - 2000) / 1000.0f; };
    for (int round = 0; round < 40; ++round) {
        for (float& m : mixer->matrix) m = weight();
        for (float& o : mixer->offsets) o = weight() * 100;
        // One round in ten puts NaN into one offset, which the formula below sends to 0.
        if (round % 10 == 9) mixer->offsets[round % 3] = std::nanf("");
        // Widths 1 to 11 cover rows shorter than a group of four, whole groups and groups with a
        // remainder.
        const int w = 1 + round % 11;
        mivra::OwnedImage<RGBA> picture, before;
        picture.size(w, 3);
        before.size(w, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                before.pixel(x, y) = picture.pixel(x, y) =
                    RGBA{uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next())};
        mixer->applyColorMatrix(picture.toRef());
        const float* m = mixer->matrix;
        auto expected = [&](int c, RGBA p) {
            const float v = m[3 * c] * float(p.r) + m[3 * c + 1] * float(p.g) + m[3 * c + 2] * float(p.b) +
                            mixer->offsets[c] + 0.5f;
            // Adding 0.5 and then truncating rounds halves up; NaN and non-positive results give
            // 0, and 255 or more gives 255.
            return uint8_t(!(v > 0) ? 0 : v >= 255 ? 255 : int(v));
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const RGBA p = before.pixel(x, y);
                ASSERT_EQ(picture.pixel(x, y), (RGBA{expected(0, p), expected(1, p), expected(2, p), p.a}))
                    << "round " << round << " pixel " << x << "," << y;
            }
    }
}

} // namespace
} // namespace velmor
