// The parameter hint: its text, the fade timing driven by edit gestures, and its drawing phases.
#include "mivra/pbrwidgets/paramhint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mivra/pbrwidgets/valuetext.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

using testutil::WidgetBench;
namespace tu = testutil;

// Ticks of 1/64 s (exact in binary): the fade-in takes 9.6 ticks, the hold 54.4, the fade-out 19.2.
constexpr double kTick = 1.0 / 64;

struct ParamHint : ::testing::Test {
    Font font{plugin::editorFont()};
    WidgetBench bench;
    // 100 × 40 at (100, 100) on kPitch ("st").
    UIParamHint* hint = bench.add<UIParamHint>(box2i(100, 100, 200, 140), bench.param(tu::kPitch), &font);
    Parameter* pitch = bench.param(tu::kPitch);
    void tick() { hint->onAnimate(kTick, 0); }
    void draw() {
        bench.clearLayers(300, 300);
        bench.draw(hint);
    }
    RGBA diffuse(int x, int y) { return bench.diffuse.pixel(100 + x, 100 + y); }
    uint16_t depth(int x, int y) { return bench.depth.pixel(100 + x, 100 + y).l; }
};

TEST_F(ParamHint, FadesInDuringAnEditAndOutAfterTheHold) {
    struct Row {
        int tick;
        float visibility;
        const char* why;
    };
    const Row rows[] = {
        {1, 1.0f / 64 / 0.15f, "the fade-in starts at once"},
        {7, 7.0f / 64 / 0.15f, "last tick of the edit"},
        {9, 9.0f / 64 / 0.15f, "still fading in after the edit ended"},
        {10, 1, "fully shown after 0.15 s"},
        {61, 1, "54 ticks (0.844 s) after the last edit tick: held"},
        {62, 1 - 1.0f / 64 / 0.3f, "55 ticks (0.859 s) after it: fading out"},
        {80, 1 - 19.0f / 64 / 0.3f, "one step from hidden"},
        {81, 0, "hidden 0.3 s later"},
        {120, 0, "stays hidden"},
    };
    pitch->beginParamEdit();
    int t = 0;
    for (const Row& r : rows) {
        while (t < r.tick) {
            tick();
            if (++t == 7) pitch->endParamEdit(); // an edit of about 0.1 s
        }
        EXPECT_NEAR(hint->visibility(), r.visibility, 1e-5) << r.why;
    }
    bench.pullDirty();
    tick();
    EXPECT_FALSE(bench.pullDirty()) << "hidden and unchanged: no redraw";
}

TEST_F(ParamHint, ShowsTheValueAndUnitOfTheLastEditOnly) {
    EXPECT_EQ(hint->shownText(), "");
    pitch->setFromHost(0.75);
    tick();
    EXPECT_EQ(hint->shownText(), "") << "a change without an edit shows nothing";
    EXPECT_EQ(hint->visibility(), 0);
    pitch->beginParamEdit();
    tick();
    EXPECT_EQ(hint->shownText(), "12.00 st");
    bench.client().floatParam(tu::kPitch).assignFromGUI(-3.5);
    tick();
    EXPECT_EQ(hint->shownText(), "-3.50 st");
    pitch->endParamEdit();
    pitch->setFromHost(0.5);
    tick();
    EXPECT_EQ(hint->shownText(), "-3.50 st") << "the host's change after the edit is not shown";
}

TEST_F(ParamHint, ALongUnitIsCutToTheBuffer) {
    const std::string unit(300, 'u');
    LinearFloatParameter p(0, "Long", unit.c_str(), 0, 1, 0.5);
    UIParamHint h(&bench.context(), &p, &font); // goes before the parameter
    const std::string_view text = h.paramString();
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 6), "0.50 u");
}

TEST_F(ParamHint, AParameterWithoutUnitKeepsTheTrailingSpace) {
    LinearFloatParameter none(0, "None", nullptr, 0, 1, 0.5);
    LinearFloatParameter empty(1, "Empty", "", 0, 1, 0.5);
    UIParamHint a(&bench.context(), &none, &font), b(&bench.context(), &empty, &font);
    EXPECT_EQ(a.paramString(), "0.50 ");
    EXPECT_EQ(b.paramString(), "0.50 ");
}

TEST(ValueText, CutsOnCharacterBoundaries) {
    char buffer[8];
    EXPECT_EQ(composeValueText(buffer, sizeof buffer, "12", " ", "dB"), "12 dB");
    EXPECT_EQ(composeValueText(buffer, sizeof buffer, "1234", " ", "dB"), "1234 dB");
    EXPECT_EQ(composeValueText(buffer, sizeof buffer, "12345", " ", "dB"), "12345 d") << "7 bytes and the zero";
    EXPECT_EQ(composeValueText(buffer, sizeof buffer, "12345", "", "\xC2\xB5s"), "12345\xC2\xB5");
    EXPECT_EQ(composeValueText(buffer, sizeof buffer, "123456", "", "\xC2\xB5s"), "123456") << "not half of a µ";
    EXPECT_EQ(composeValueText(buffer, 1, "1", "", ""), "");
}

TEST_F(ParamHint, DrawingPhases) {
    hint->fadeInDuration = 1;
    pitch->beginParamEdit();
    // v = 0.03125: the panel is 2.5 pixels high and the display (0.6125 of the size, centred)
    // does not reach it: nothing shows.
    hint->onAnimate(0.03125, 0);
    draw();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(diffuse(x, y), WidgetBench::kBackgroundDiffuse) << x << "," << y;

    // v = 0.25: panel rows [20, 40), display (15, 20)-(85, 34) in the panel's colour at depth 0,
    // everything at opacity 128 over the background.
    hint->onAnimate(0.21875, 0);
    ASSERT_EQ(hint->visibility(), 0.25f);
    draw();
    const RGBA blended{50, 55, 60, 19}; // ((90, 90, 90, 0) × 128 + (10, 20, 30, 40) × 127) / 255
    EXPECT_EQ(diffuse(16, 21), blended);
    EXPECT_EQ(diffuse(2, 38), blended) << "panel beside the display";
    EXPECT_EQ(depth(2, 38), (0 * 128 * 257 + 1000 * (65535 - 128 * 257)) / 65535);

    // v = 0.75: display 0.9 of the size, half lit: colour int(90 / 2 + 245 / 2 + 0.5) = 168,
    // emission 15, depth 25000; opaque.
    hint->onAnimate(0.5, 0);
    draw();
    EXPECT_EQ(diffuse(5, 2), (RGBA{168, 168, 168, 15}));
    EXPECT_EQ(depth(5, 2), 25000);
    EXPECT_EQ(diffuse(4, 2), (RGBA{90, 90, 90, 0})) << "the panel around the display";
    EXPECT_EQ(depth(4, 2), 0);

    // Fully shown: the lit display over the whole element, with the text in it.
    hint->onAnimate(0.5, 0);
    draw();
    EXPECT_EQ(diffuse(0, 0), (RGBA{245, 245, 245, 30}));
    EXPECT_EQ(depth(99, 39), 50000);
    EXPECT_EQ(bench.material.pixel(150, 120), (RGBA{0, 255, 192, 255}));
    int textPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) textPixels += diffuse(x, y).r < 245;
    EXPECT_GT(textPixels, 10);
}

// v = 0.375: the panel (e = 0.75) covers rows [10, 40); above it the material buffer, cleared to
// (128, 255, 128, 255), takes `backMaterial` (0, 0, 0, 0) at 0.5, that is weight 128:
// (63, 127, 63, 127). The whole element shows at opacity int(0.75 x 255 + 0.5) = 191 over the
// background material (50, 60, 70, 80): ((buffer x 191 + background x 64) / 255).
TEST_F(ParamHint, TheBackMaterialTintsOnlyWhatLiesAboveThePanel) {
    hint->fadeInDuration = 1;
    hint->backMaterial = RGBA{0, 0, 0, 0};
    hint->backMaterialAlpha = 0.5f;
    pitch->beginParamEdit();
    hint->onAnimate(0.375, 0);
    ASSERT_EQ(hint->visibility(), 0.375f);
    draw();
    const RGBA above{59, 110, 64, 115}, panel{108, 206, 113, 211};
    const auto material = [&](int x, int y) { return bench.material.pixel(100 + x, 100 + y); };
    EXPECT_EQ(material(2, 0), above);
    EXPECT_EQ(material(99, 9), above) << "the last row above the panel";
    EXPECT_EQ(material(2, 10), panel) << "the panel's first row keeps the cleared material";
    EXPECT_EQ(material(2, 39), panel);
}

// The text's anchor in the display: x = dw - (x1 + x2) / 2 and y = dh - s H / 2 + half the height
// of the letter x, in the display's coordinates. While the display grows its side margin puts the
// text left of the display's centre; while the panel cuts the display the text keeps its place.
TEST_F(ParamHint, TheTextIsAnchoredAsTheDisplayGrows) {
    hint->fadeInDuration = 1;
    hint->textColorOff = RGBA{0, 0, 0, 255}; // visible before the display lights up
    hint->textColorOn = RGBA{0, 0, 0, 255};
    pitch->beginParamEdit();
    // The inked columns and rows of the display: pixels that differ from its corner.
    struct Ink {
        int left = 1000, right = -1, top = 1000, bottom = -1;
    };
    const auto inkIn = [&](box2i display) {
        const RGBA colour = diffuse(display.minX, display.minY);
        Ink ink;
        for (int y = display.minY; y < display.maxY; ++y)
            for (int x = display.minX; x < display.maxX; ++x)
                if (diffuse(x, y) != colour) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    };
    const struct {
        double step;
        box2i display;       // element coordinates
        float anchorX;       // element coordinates
        float baselineAbove; // element y of the baseline minus half the x height
        float size;          // text size 9.5 s
    } rows[] = {
        // v = 0.375, s = 0.75: the display (12.5, 5)-(87.5, 35) cut by the panel at 10, rounded
        // to (13, 10)-(88, 35); x = 75 - 50 = 25, y = 25 - 15 + xh / 2 from the display's corner.
        {0.375, box2i(13, 10, 88, 35), 13 + 25.0f, 10 + 10.0f, 9.5f * 0.75f},
        // v = 0.75, s = 0.9: the display (5, 2)-(95, 38); x = 90 - 50 = 40, y = 36 - 18 + xh / 2.
        {0.375, box2i(5, 2, 95, 38), 5 + 40.0f, 2 + 18.0f, 9.5f * 0.9f},
        // Fully shown: centred, x = 100 - 50.
        {0.25, box2i(0, 0, 100, 40), 50.0f, 20.0f, 9.5f},
    };
    for (const auto& r : rows) {
        hint->onAnimate(r.step, 0);
        draw();
        const Ink ink = inkIn(r.display);
        ASSERT_GE(ink.right, ink.left) << "visibility " << hint->visibility();
        // Centred on the anchor within a pixel or so (the glyphs' side bearings).
        EXPECT_NEAR((ink.left + ink.right + 1) / 2.0f, r.anchorX, 1.5f) << "visibility " << hint->visibility();
        // No descender: the ink ends on the row above the baseline.
        const float baseline = r.baselineAbove + font.getHeightOfx(r.size) / 2;
        EXPECT_NEAR(float(ink.bottom + 1), baseline, 1.0f) << "visibility " << hint->visibility();
    }
}

} // namespace
} // namespace mivra
