/*
 * Tests the colour-correction widget's per-channel 256-entry lookup tables and its raw-layer
 * drawing. The curve tests call the static buildTable through table() and probe chosen entries for
 * lift, gamma, gain and contrast, including clamping and NaN or zero parameters. The widget tests
 * attach it under a FakeRoot and set grades through each setter form. They check that a setter
 * dirties exactly the widget's area, that onDrawRaw remaps colour only inside the given
 * rectangles, and that clicks pass through to what lies beneath.
 */
#include "mivra/flatwidgets/colorcorrection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;

// The static builder fills a zeroed table, so curve tests need no widget.
std::array<uint8_t, 256> table(float lift, float gamma, float gain, float contrast) {
    std::array<uint8_t, 256> t{};
    UIColorCorrection::buildTable(lift, gamma, gain, contrast, std::span<uint8_t, 256>(t));
    return t;
}

struct Probe {
    int entry;
    int value;
};

struct CurveCase {
    const char* name;
    float lift, gamma, gain, contrast;
    std::vector<Probe> probes;
};

TEST(ColorCorrectionCurve, EdgeCases) {
    // Gain 2 doubles and clamps (64 → 128, 128 → 255). Lift 0.5 maps 64 to 0.5 + 0.5·64/255 ≈
    // 0.63, which is 160. Gamma 2 maps 64 to √(64/255)·255 ≈ 128. Contrast 1 bends the curve about
    // 128, darks down and brights up. Lift -0.5 maps 85 to -0.5 + 1.5·85/255 = 0, and lower
    // entries clamp there.
    const CurveCase cases[] = {
        {"gain 2", 0, 1, 2, 0, {{0, 0}, {64, 128}, {127, 254}, {128, 255}, {200, 255}, {255, 255}}},
        {"lift 0.5", 0.5f, 1, 1, 0, {{0, 128}, {64, 160}, {128, 192}, {255, 255}}},
        {"gamma 2", 0, 2, 1, 0, {{64, 128}, {128, 181}}},
        {"contrast 1", 0, 1, 1, 1, {{0, 0}, {32, 11}, {64, 40}, {128, 128}, {192, 216}, {223, 244}, {255, 255}}},
        {"negative lift", -0.5f, 1, 1, 0, {{0, 0}, {50, 0}, {85, 0}, {255, 255}}},
    };
    for (const CurveCase& c : cases) {
        const auto t = table(c.lift, c.gamma, c.gain, c.contrast);
        for (const Probe& p : c.probes) EXPECT_EQ(t[size_t(p.entry)], p.value) << c.name << " entry " << p.entry;
    }
    const auto identity = table(0, 1, 1, 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[size_t(i)], i);
    // From entry 128 up, gain 2 saturates everywhere.
    const auto gain2 = table(0, 1, 2, 0);
    for (int i = 128; i < 256; ++i) EXPECT_EQ(gain2[size_t(i)], 255) << i;
}

TEST(ColorCorrectionCurve, NonsenseParametersGiveADefinedTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gamma 0 is an infinite exponent: everything below white goes black.
    const auto gamma0 = table(0, 0, 1, 0);
    EXPECT_EQ(gamma0[0], 0);
    EXPECT_EQ(gamma0[254], 0);
    EXPECT_EQ(gamma0[255], 255);
    // A NaN in any single parameter must still give a defined table, with entry 128 at 0.
    for (const auto& t : {table(nan, 1, 1, 0), table(0, nan, 1, 0), table(0, 1, nan, 0), table(0, 1, 1, nan)})
        EXPECT_EQ(t[128], 0);
}

TEST(ColorCorrection, TheEditorsGradeAndItsDrawing) {
    FakeRoot root;
    auto* cc = mallocNew<UIColorCorrection>(&root.context);
    root.root->attachChild(cc);
    cc->setPosition(box2i(0, 0, 8, 2));
    // The first pullDirty drains the dirt from attaching and positioning, so later checks see only
    // what the setter adds.
    root.pullDirty();

    // Identity until a setter runs.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(cc->blueTable()[size_t(i)], i);

    // Three rows of lift, gamma, gain and contrast; the expected tables below take them as red,
    // green and blue.
    const ColorGradeMatrix editor{{{-0.08f, 0.96f, 1.19f, 0.65f}, {0.02f, 0.96f, 1.04f, 0.53f}, {0.02f, 1.0f, 1.08f, 0.16f}}};
    cc->setLiftGammaGainContrastRGB(editor);
    Vec<box2i> raw;
    // The setter must mark the whole 8 × 2 widget dirty in the raw layer as a single rectangle.
    root.pullDirty(nullptr, &raw);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0], box2i(0, 0, 8, 2));

    const int entries[] = {0, 16, 64, 128, 192, 255};
    const int red[] = {0, 0, 39, 140, 235, 255};
    const int green[] = {2, 11, 54, 133, 212, 255};
    const int blue[] = {5, 20, 70, 142, 213, 255};
    for (int k = 0; k < 6; ++k) {
        const size_t e = size_t(entries[k]);
        EXPECT_EQ(cc->redTable()[e], red[k]) << entries[k];
        EXPECT_EQ(cc->greenTable()[e], green[k]) << entries[k];
        EXPECT_EQ(cc->blueTable()[e], blue[k]) << entries[k];
    }

    // Only the dirty pixels change, and never their alpha.
    RGBA pixels[2][8];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) pixels[y][x] = RGBA{128, 64, 16, uint8_t(x * 30 + y)};
    const ImageRef<RGBA> map{8, 2, ptrdiff_t(sizeof(pixels[0])), &pixels[0][0]};
    // The rectangles are half-open: x 2..4 of row 0 and x 6..7 of row 1.
    const box2i rects[] = {box2i(2, 0, 5, 1), box2i(6, 1, 8, 2)};
    cc->onDrawRaw(map, rects);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = (y == 0 && x >= 2 && x < 5) || (y == 1 && x >= 6);
            // Inside the rectangles each channel goes through its own table: red[128] = 140,
            // green[64] = 54, blue[16] = 20.
            const RGBA expected = inside ? RGBA{140, 54, 20, uint8_t(x * 30 + y)} : RGBA{128, 64, 16, uint8_t(x * 30 + y)};
            EXPECT_EQ(pixels[y][x], expected) << x << "," << y;
        }
}

TEST(ColorCorrection, TheSettersAgree) {
    FakeRoot root;
    auto* a = mallocNew<UIColorCorrection>(&root.context);
    auto* b = mallocNew<UIColorCorrection>(&root.context);
    auto* c = mallocNew<UIColorCorrection>(&root.context);
    root.root->attachChild(a);
    root.root->attachChild(b);
    root.root->attachChild(c);
    a->setLiftGammaGainContrast(0.1f, 1.2f, 0.9f, 0.3f);
    // The single-grade setter must equal the same grade given to all three channels.
    b->setLiftGammaGainContrastRGB(0.1f, 1.2f, 0.9f, 0.3f, 0.1f, 1.2f, 0.9f, 0.3f, 0.1f, 1.2f, 0.9f, 0.3f);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(a->redTable()[size_t(i)], b->redTable()[size_t(i)]);
        ASSERT_EQ(a->blueTable()[size_t(i)], b->blueTable()[size_t(i)]);
    }
    // Contrast 0 per channel, with the channels kept apart.
    c->setLiftGammaGainRGB(0, 1, 2, 0.5f, 1, 1, 0, 2, 1);
    EXPECT_EQ(c->redTable()[64], 128);
    EXPECT_EQ(c->greenTable()[0], 128);
    EXPECT_EQ(c->blueTable()[128], 181);
}

TEST(ColorCorrection, NeverTakesTheMouse) {
    FakeRoot root;
    auto* below = root.add("below", box2i(0, 0, 100, 100));
    below->clickAnswer = Click::handledKeepFocus;
    auto* cc = mallocNew<UIColorCorrection>(&root.context);
    root.root->attachChild(cc);
    cc->setPosition(box2i(0, 0, 100, 100));
    // The widget is above the one below in z-order and covers it, yet contains() is false, so the
    // click reaches the one below.
    cc->setZOrder(12);
    EXPECT_FALSE(cc->contains(10, 10));
    EXPECT_TRUE(root.root->mouseClick(10, 10, MouseButton::left, false, MouseState{}));
    EXPECT_TRUE(root.log.has("below:click 10,10"));
}

} // namespace
} // namespace mivra
