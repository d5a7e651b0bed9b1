// The raw slider: the editor's 28 × 58 slider worked by hand (geometry, grab radius, pictures),
// jump or grab, relative drags with their end memory and fine modes, the enabler's own gesture,
// the highlight and the export table.
#include "velmor/gui/rawslider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "tests/mivra/pbrwidgets/lockcarry.h"
#include "tests/velmor/gui/editorstyles.h"
#include "tests/velmor/gui/exporttable.h"
#include "tests/velmor/gui/rawbench.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using testutil::RawBench;
namespace tu = mivra::testutil;

// The editor's slider: 28 × 58 at (100, 100), bound to "Pitch" (-24..24, default 0).
constexpr box2i kRect(100, 100, 128, 158);
constexpr int kX = 100, kY = 100;

UIRawSlider* slider(RawBench& b, mivra::BoolParameter* enabler = nullptr, box2i rect = kRect) {
    auto* s = b.add<UIRawSlider>(rect, b.param(tu::kPitch), enabler);
    testutil::editorSliderStyle(s);
    return s;
}

double pitchNormalized(RawBench& b) { return b.client().floatParam(tu::kPitch).getNormalized(); }

// Sets "Pitch" without a trace in the host log.
void setPitch(RawBench& b, double normalized) {
    b.client().floatParam(tu::kPitch).setFromHost(normalized);
    b.hostLog().clear();
}

TEST(RawSlider, WorkedExampleGeometry) {
    RawBench b;
    const UIRawSlider::Geometry g = slider(b)->geometry();
    EXPECT_EQ(g.thickness, 28.0f);
    EXPECT_NEAR(g.endMargin, 5.5552, 1e-5);
    EXPECT_NEAR(g.pointOf(0).y, 52.4448, 1e-4);
    EXPECT_NEAR(g.pointOf(1).y, 5.5552, 1e-4);
    EXPECT_EQ(g.pointOf(0).x, 14.0f);
    EXPECT_EQ(g.pointOf(1).x, 14.0f);
    EXPECT_NEAR(2 * g.halfTrail.x, 3.92, 1e-5); // track and trail width
    EXPECT_EQ(g.halfTrail.y, 0.0f);
}

// Value 0.5 puts the handle's centre at (14, 28.9999...): 17.92 wide (5.04 to 22.96), about
// 11.11 high (23.44 to 34.56), a mark about 1.444 high (28.28 to 29.72). The track is 3.92 wide
// (12.04 to 15.96) from y 5.5552 to 52.4448.
TEST(RawSlider, WorkedExamplePixels) {
    RawBench b;
    UIRawSlider* s = slider(b);
    b.drawRaw(s);
    const RGBA trail{190, 156, 169, 255}, off{29, 30, 37, 255}, bg = RawBench::kBackground;
    // Handle: whole pixels inside, background beyond its sides.
    EXPECT_EQ(b.at(6, 25), trail);
    EXPECT_EQ(b.at(21, 33), trail);
    EXPECT_EQ(b.at(4, 25), bg);
    EXPECT_EQ(b.at(23, 25), bg);
    EXPECT_EQ(b.at(6, 22), bg);
    EXPECT_EQ(b.at(6, 35), bg);
    // The mark row 28 is covered from 28.28 to 29: 72 % of (13, 14, 18) at alpha 100 / 255.
    const RGBA mark = b.at(10, 28);
    EXPECT_LT(mark.r, trail.r);
    EXPECT_EQ(b.at(10, 29).r, mark.r); // 29 to 29.72: the same coverage
    // The track above the handle, the trail below it (it starts at value 0).
    EXPECT_EQ(b.at(13, 10), off);
    EXPECT_EQ(b.at(14, 10), off);
    EXPECT_EQ(b.at(11, 10), bg);
    EXPECT_EQ(b.at(16, 10), bg);
    EXPECT_EQ(b.at(13, 45), trail);
    EXPECT_EQ(b.at(13, 4), bg); // beyond the end margin
    EXPECT_EQ(b.at(13, 53), bg);
}

struct PictureCase {
    const char* name;
    double value;
    int scale10; // size in tenths of 28 × 58
    void (*setUp)(RawBench&, UIRawSlider*);
};

const PictureCase kPictureCases[] = {
    {"rawslider_editor_1x", 0.3, 10, [](RawBench&, UIRawSlider*) {}},
    {"rawslider_editor_3.5x", 0.3, 35, [](RawBench&, UIRawSlider*) {}},
    // Default colours, round handle, trail from the middle, the mouse low on the slider
    // (the potential handle).
    {"rawslider_round_hovered", 0.75, 20,
     [](RawBench& b, UIRawSlider* s) {
         s->type = UIRawSlider::circular;
         s->trailBase = 0.5f;
         s->colorPotentialHandle = RGBA{65, 65, 65, 255};
         s->colorHovered = RGBA{255, 255, 255, 255};
         b.moveTo(kX + 28, kY + 100);
     }},
    {"rawslider_horizontal", 0.6, 20,
     [](RawBench&, UIRawSlider* s) {
         s->vertical = false;
         s->trailBase = 0.5f;
     }},
};

void drawPictureCase(RawBench& b, const PictureCase& c) {
    int w = 28 * c.scale10 / 10, h = 58 * c.scale10 / 10;
    if (c.name == std::string("rawslider_horizontal")) std::swap(w, h);
    UIRawSlider* s = slider(b, nullptr, box2i(kX, kY, kX + w, kY + h));
    setPitch(b, c.value);
    c.setUp(b, s);
    b.drawRaw(s);
}

TEST(RawSlider, ReferencePictures) {
    for (const PictureCase& c : kPictureCases) {
        RawBench b;
        drawPictureCase(b, c);
        EXPECT_TRUE(testutil::matchesPicture(b, c.name)) << c.name;
    }
}

// Pixels of three of the reference pictures worked by hand, each wholly inside or outside every
// shape over it. Where no shape's edge crosses the pixel's group of four columns the canvas sets
// an opaque colour exactly, and blends the mark (alpha 100) with m = 65535 x 25600 / 65536 = 25599:
// channel = old x (65535 - m) / 65536 + mark x m / 65536, (120, 100, 109, 194) over the handle.
// In a group an edge crosses, a covered pixel is blended with m = 65277: white over the track
// gives 29 + 253 - 28 = 254.
TEST(RawSlider, ReferencePicturePixelsByHand) {
    const RGBA handle{190, 156, 169, 255}, off{29, 30, 37, 255}, mark{120, 100, 109, 194};
    const RGBA bg = RawBench::kBackground, white{255, 255, 255, 255}, potential{65, 65, 65, 255};
    struct Pixel {
        int x, y;
        RGBA expected;
        const char* why;
    };
    struct Case {
        const char* name;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        // 98 × 203: T 98, m 19.4432, value 0.3 at y 134.32; handle x 17.64 to 80.36, y 114.88 to
        // 153.77; mark y 131.80 to 136.85; track x 42.14 to 55.86 from y 19.44 to 183.56.
        {"rawslider_editor_3.5x",
         {{30, 120, handle, "handle"},
          {30, 133, mark, "mark"},
          {30, 137, handle, "below the mark"},
          {10, 120, bg, "left of the handle"},
          {45, 60, off, "track above the handle"},
          {45, 170, handle, "trail below the handle, from value 0"},
          {45, 190, bg, "below the track's start"}}},
        // 56 × 116, circular: T 56, m 17.92, value 0.75 at y 37.96, base 0.5 at y 58; the pointer at
        // (28, 100) is under value 0, so the potential handle (radius 17.92) is centred at y 98.08.
        {"rawslider_round_hovered",
         {{28, 45, white, "handle, hovered"},
          {28, 57, RGBA{254, 254, 254, 255}, "trail from the base up to the handle, white over the track"},
          {28, 60, off, "below the base: track only"},
          {28, 19, off, "above the handle: track only"},
          {28, 90, potential, "potential handle over the track"},
          {28, 81, potential, "the potential handle's top row: its radius 17.92 reaches up to y 80.16"},
          {20, 100, potential, "potential handle beside the track"}}},
        // 116 × 56, horizontal: T 56, m 11.11, value 0.6 at x 67.38 on y 28; handle x 56.27 to 78.49,
        // y 10.08 to 45.92; the mark a band across it, y 25.67 to 30.33; track y 24.08 to 31.92.
        {"rawslider_horizontal",
         {{60, 15, handle, "handle"},
          {75, 15, handle, "handle"},
          {80, 15, bg, "right of the handle"},
          {65, 27, mark, "mark"},
          {65, 29, mark, "mark"},
          {65, 24, handle, "above the mark"},
          {65, 31, handle, "below the mark"},
          {40, 27, off, "track left of the handle"},
          {90, 27, off, "track right of the handle"},
          {40, 20, bg, "beside the track"},
          {5, 27, bg, "before the track's start"}}},
    };
    for (const Case& c : cases) {
        const PictureCase* picture = nullptr;
        for (const PictureCase& p : kPictureCases)
            if (std::string(p.name) == c.name) picture = &p;
        ASSERT_NE(picture, nullptr) << c.name;
        RawBench b;
        drawPictureCase(b, *picture);
        for (const Pixel& p : c.pixels) EXPECT_EQ(b.at(p.x, p.y), p.expected) << c.name << ": " << p.why;
    }
}

TEST(RawSlider, OtherTypesDrawTrackAndTrailWithoutHandle) {
    RawBench b;
    UIRawSlider* s = slider(b);
    s->type = 2;
    b.moveTo(kX + 14, kY + 50); // hovered: no potential handle either
    b.drawRaw(s);
    EXPECT_EQ(b.at(6, 25), RawBench::kBackground);
    EXPECT_EQ(b.at(13, 10), (RGBA{29, 30, 37, 255}));
    EXPECT_EQ(b.at(13, 45), (RGBA{241, 156, 169, 255})); // the trail, hovered
}

TEST(RawSlider, PotentialHandleOnlyWhileHoveredAwayFromTheHandle) {
    RawBench b;
    UIRawSlider* s = slider(b);
    s->colorPotentialHandle = RGBA{65, 65, 65, 255};
    setPitch(b, 1.0); // the handle at the top
    const RGBA potential{65, 65, 65, 255};
    // Under the mouse at y 50: a potential handle there, 17.92 wide.
    b.moveTo(kX + 14, kY + 50);
    b.drawRaw(s);
    EXPECT_EQ(b.at(6, 50), potential);
    // Within the grab radius of the handle: none.
    b.moveTo(kX + 14, kY + 15);
    b.drawRaw(s);
    EXPECT_EQ(b.at(6, 15), RawBench::kBackground);
    // While dragged (the pointer low again): none.
    b.moveTo(kX + 14, kY + 50);
    b.context().dragged = s;
    b.drawRaw(s);
    EXPECT_EQ(b.at(6, 50), RawBench::kBackground);
    b.context().dragged = nullptr;
    // Gone with the mouse.
    s->onMouseExit();
    b.context().hovered = nullptr;
    b.drawRaw(s);
    EXPECT_EQ(b.at(6, 50), RawBench::kBackground);
}

TEST(RawSlider, ClickGrabsWithinTheRadiusAndJumpsBeyond) {
    // The handle is at y 29 for value 0.5; the grab radius is 28 × 0.6 = 16.8.
    const struct {
        int y;
        bool jumps;
    } cases[] = {{45, false}, {13, false}, {46, true}, {12, true}, {29, false}};
    for (const auto& c : cases) {
        RawBench b;
        slider(b);
        setPitch(b, 0.5);
        ASSERT_TRUE(b.press(kX + 14, kY + c.y));
        if (c.jumps) {
            // 1 - (y - m) / (58 - 2m) with m = 5.5552.
            EXPECT_NEAR(pitchNormalized(b), 1 - (c.y - 5.5552) / 46.8896, 1e-6) << c.y;
            ASSERT_EQ(b.hostLog().size(), 2u) << c.y;
        } else {
            EXPECT_EQ(pitchNormalized(b), 0.5) << c.y;
            EXPECT_EQ(b.hostLog(), std::vector<std::string>{"begin 1"}) << c.y;
        }
        b.release();
        EXPECT_EQ(b.hostLog().back(), "end 1");
    }
}

TEST(RawSlider, ClickBeyondTheEndsJumpsToThem) {
    RawBench b;
    slider(b);
    setPitch(b, 0.5);
    b.press(kX + 14, kY + 57);
    b.release();
    EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 1", "automate 1 0", "end 1"}));
    b.hostLog().clear();
    b.press(kX + 3, kY + 1);
    b.release();
    EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 1", "automate 1 1", "end 1"}));
}

TEST(RawSlider, AltClickAndDoubleClickSetTheDefaultAndAltDragsKeepIt) {
    const struct {
        const char* name;
        mivra::MouseState state;
        bool doubleClick;
    } cases[] = {{"alt", tu::withAlt(), false}, {"double", {}, true}};
    for (const auto& c : cases) {
        RawBench b;
        slider(b);
        setPitch(b, 0.9);
        b.press(kX + 14, kY + 50, c.state, c.doubleClick);
        EXPECT_EQ(pitchNormalized(b), 0.5) << c.name;
        b.moveTo(kX + 14, kY + 20, tu::withAlt());
        b.moveTo(kX + 14, kY + 40, tu::withAlt());
        b.release();
        EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 1", "automate 1 0.5", "end 1"})) << c.name;
    }
}

TEST(RawSlider, DragPastTheTopStaysUntilThePointerComesBack) {
    RawBench b;
    UIRawSlider* s = slider(b);
    s->sensivity = 1;
    setPitch(b, 0.5);
    b.press(kX + 14, kY + 29); // grabs
    b.moveTo(kX + 14, kY + 15); // up 14 of 58
    EXPECT_NEAR(pitchNormalized(b), 0.5 + 14.0 / 58, 1e-6);
    b.moveTo(kX + 14, kY - 10); // up 25 more: past 1, reached at y -10
    EXPECT_EQ(pitchNormalized(b), 1.0);
    EXPECT_EQ(s->highCrossPoint(), -10.0f);
    b.moveTo(kX + 14, kY - 20);
    b.moveTo(kX + 14, kY - 15); // back down, still above -10: ignored
    EXPECT_EQ(pitchNormalized(b), 1.0);
    b.moveTo(kX + 14, kY - 5); // across: this movement of 10 counts
    EXPECT_NEAR(pitchNormalized(b), 1 - 10.0 / 58, 1e-6);
    EXPECT_EQ(s->highCrossPoint(), -INFINITY);
    b.release();
}

TEST(RawSlider, DragPastTheBottomOfAHorizontalSlider) {
    RawBench b;
    auto* s = b.add<UIRawSlider>(box2i(kX, kY, kX + 100, kY + 20), b.param(tu::kPitch), nullptr);
    s->vertical = false;
    setPitch(b, 0.5);
    // Value 0.5 is at x 50; the drag coordinate is 100 - x.
    b.press(kX + 50, kY + 10);
    b.moveTo(kX - 10, kY + 10); // left 60 of 100: past 0 at coordinate 110
    EXPECT_EQ(pitchNormalized(b), 0.0);
    EXPECT_EQ(s->lowCrossPoint(), 110.0f);
    b.moveTo(kX - 5, kY + 10); // coordinate 105, back below 110: this movement counts
    EXPECT_NEAR(pitchNormalized(b), 0.05, 1e-6);
    b.release();
}

TEST(RawSlider, CtrlOrShiftDragsATenthAsFar) {
    const struct {
        const char* name;
        mivra::MouseState state;
        double expected;
    } cases[] = {{"plain", {}, 0.0}, {"ctrl", tu::withCtrl(), 0.45}, {"shift", tu::withShift(), 0.45}};
    for (const auto& c : cases) {
        RawBench b;
        slider(b)->sensivity = 1;
        setPitch(b, 0.5);
        b.press(kX + 14, kY + 29);
        b.moveTo(kX + 14, kY + 58, c.state); // down half the height
        EXPECT_NEAR(pitchNormalized(b), c.expected, 1e-7) << c.name;
        b.release();
    }
}

// A first drag (sensitivity 4) reaches 1 at y 21 and is released there. While the value stays at 1
// the cross point holds the next drag too, until the pointer is back below y 21. Once the value
// has left 1 (the host, a double-click reset to 0.5) it would hold a mid-range value: up or down,
// every move above y 21 would be ignored. The press at y 18 grabs the handle at 1 (y 5.56) or at
// 0.5 (y 29) without a jump.
TEST(RawSlider, ACrossPointOutlivesItsDragOnlyWhileTheValueStaysAtItsEnd) {
    RawBench b;
    slider(b)->sensivity = 4;
    const tu::LockCarryCase cases[] = {
        {"still at 1", false, {}, false, {1, 1, 1 - 12.0 / 58}},
        {"host set 0.5", true, {}, false, {0.5 + 16.0 / 58, 0.5 - 8.0 / 58, 0.5 - 20.0 / 58}},
        {"double-click reset to 0.5", false, {}, true, {0.5 + 16.0 / 58, 0.5 - 8.0 / 58, 0.5 - 20.0 / 58}},
    };
    // 8 / 58 x 4 > 0.5: 1 at y 21; the second drag moves to y 14, 20 and 23.
    tu::checkLockCarry(b, b.param(tu::kPitch),
                       {kX + 14, 0.5, kY + 29, kY + 21, 1, kY + 18, {kY + 14, kY + 20, kY + 23}}, cases);
}

TEST(RawSlider, EnablerIsSwitchedOnInItsOwnGestureFirst) {
    RawBench b;
    mivra::BoolParameter& enabled = b.client().boolParam(tu::kEnabled);
    enabled.setFromHost(0);
    UIRawSlider* s = slider(b, &enabled);
    setPitch(b, 0.5);
    b.drawRaw(s);
    const RGBA disabled{108, 110, 119, 255};
    EXPECT_EQ(b.at(6, 25), disabled);
    EXPECT_EQ(b.at(13, 45), disabled);
    b.press(kX + 14, kY + 57);
    b.release();
    EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 0", "automate 0 1", "end 0", "begin 1", "automate 1 0",
                                                     "end 1"}));
    EXPECT_TRUE(enabled.value());
    // Already on: no gesture on it.
    b.hostLog().clear();
    b.press(kX + 14, kY + 50); // grabs the handle at value 0
    b.release();
    EXPECT_EQ(b.hostLog(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST(RawSlider, ListenersAndPointerMarkItDirty) {
    RawBench b;
    mivra::BoolParameter& enabled = b.client().boolParam(tu::kEnabled);
    UIRawSlider* s = slider(b, &enabled);
    b.pullRawDirty();
    setPitch(b, 0.2);
    EXPECT_TRUE(b.pullRawDirty());
    enabled.setFromHost(0);
    EXPECT_TRUE(b.pullRawDirty());
    b.moveTo(kX + 3, kY + 4);
    EXPECT_TRUE(b.pullRawDirty());
    EXPECT_EQ(s->mousePosition(), (mivra::vec2i{3, 4}));
    s->onMouseExit();
    b.context().hovered = nullptr;
    EXPECT_TRUE(b.pullRawDirty());
    EXPECT_EQ(s->mousePosition(), (mivra::vec2i{1000, 1000}));
}

TEST(RawSlider, HighlightEasesTowardHoverAndBack) {
    RawBench b;
    UIRawSlider* s = slider(b);
    s->animationSpeed = 8;
    b.pullRawDirty();
    s->onAnimate(1.0 / 60, 0);
    EXPECT_EQ(s->highlight(), 0.0f);
    EXPECT_FALSE(b.pullRawDirty());
    b.moveTo(kX + 5, kY + 5);
    b.pullRawDirty();
    s->onAnimate(1.0 / 60, 0);
    EXPECT_EQ(s->highlight(), float(1 - std::exp(-8.0 * (1.0 / 60))));
    EXPECT_TRUE(b.pullRawDirty());
    for (int i = 0; i < 200; ++i) s->onAnimate(1.0 / 60, 0);
    EXPECT_GT(s->highlight(), 0.99f);
    b.pullRawDirty();
    s->onAnimate(1.0 / 60, 0); // settled: steps of 0.001 or less are dropped
    EXPECT_FALSE(b.pullRawDirty());
}

// Each piece is filled by the canvas translated to the piece's corner, so edge coverage may round
// differently by one step; nothing may be missing or doubled at the seams.
TEST(RawSlider, PiecesMatchTheWholeDrawing) {
    RawBench whole, pieces;
    for (RawBench* b : {&whole, &pieces}) setPitch(*b, 0.4);
    UIRawSlider* w = slider(whole);
    UIRawSlider* p = slider(pieces);
    whole.drawRaw(w);
    pieces.drawRaw(p, {box2i(100, 100, 128, 127), box2i(100, 127, 111, 158), box2i(111, 127, 128, 158)});
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 28; ++x) {
            const RGBA a = whole.at(x, y), b = pieces.at(x, y);
            for (auto [u, v] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}, {a.a, b.a}})
                ASSERT_LE(std::abs(int(u) - int(v)), 1) << x << "," << y;
        }
}

TEST(RawSlider, ScriptExportTable) {
    using K = mivra::ScriptPropertyKind;
    testutil::expectExportTable<UIRawSlider>("velmor.gui.rawslider.UIRawSlider", {
        {"type", K::int32},
        {"vertical", K::boolean},
        {"colorOff", K::rgba},
        {"colorTrail", K::rgba},
        {"colorDragged", K::rgba},
        {"colorHovered", K::rgba},
        {"colorDisabled", K::rgba},
        {"colorPotentialHandle", K::rgba},
        {"trailBase", K::float32},
        {"sensivity", K::float32},
        {"trailWidth", K::float32},
        {"handleRadius", K::float32},
        {"handleRectRatio", K::float32},
        {"handleMarkWidth", K::float32},
        {"colorHandleMark", K::rgba},
        {"colorHandleMarkDragged", K::rgba},
        {"marginPotentialHandle", K::float32},
        {"handleRadiusHighlighted", K::float32},
        {"animationSpeed", K::float32},
    });
}

TEST(RawSlider, DefaultsAndFlags) {
    RawBench b;
    auto* s = b.add<UIRawSlider>(kRect, b.param(tu::kPitch), nullptr);
    EXPECT_EQ(s->flags(), mivra::UIElement::drawsRaw | mivra::UIElement::animated);
    EXPECT_EQ(s->type, 0);
    EXPECT_TRUE(s->vertical);
    EXPECT_EQ(s->colorTrail, (RGBA{90, 90, 120, 255}));
    EXPECT_EQ(s->handleRectRatio, 1.7f);
    EXPECT_EQ(s->animationSpeed, 8.0f);
    EXPECT_EQ(s->lowCrossPoint(), INFINITY);
    EXPECT_EQ(s->highCrossPoint(), -INFINITY);
    EXPECT_EQ(s->mousePosition(), (mivra::vec2i{1000, 1000}));
}

TEST(RawSliderDeathTest, OnlyFloatParameters) {
    EXPECT_DEATH(
        {
            RawBench b;
            b.add<UIRawSlider>(kRect, b.param(tu::kTimeDiv), nullptr);
        },
        "UIRawSlider");
}

// Handle radius 0.2 at rest and 0.4 highlighted on a 20 x 100 vertical slider (thickness 20), so
// the two cannot stand in for each other: the end margins come from the highlighted radius,
// the handle grows from 4 to 8 pixels with the highlight, the potential handle keeps 4.
UIRawSlider* twoRadiiSlider(RawBench& b, int type, float ratio) {
    auto* s = b.add<UIRawSlider>(box2i(kX, kY, kX + 20, kY + 100), b.param(tu::kPitch), nullptr);
    s->type = type;
    s->handleRectRatio = ratio;
    s->handleRadius = 0.2f;
    s->handleRadiusHighlighted = 0.4f;
    return s;
}

TEST(RawSlider, TheEndMarginsComeFromTheHighlightedRadius) {
    const struct {
        int type;
        float ratio;
        double expected; // value under y 28: 1 - (28 - m) / (100 - 2m)
        const char* why;
    } cases[] = {
        {UIRawSlider::circular, 1.7f, 1 - 20.0 / 84, "m = 20 x 0.4 = 8; the ratio is not used"},
        {UIRawSlider::rectangular, 1.5f, 1 - 16.0 / 76, "m = 20 x 0.4 x 1.5 = 12"},
    };
    for (const auto& c : cases) {
        RawBench b;
        twoRadiiSlider(b, c.type, c.ratio);
        setPitch(b, 0); // the handle at the bottom, far from y 28: the click jumps
        b.press(kX + 10, kY + 28);
        EXPECT_NEAR(pitchNormalized(b), c.expected, 1e-6) << c.why;
        b.release();
    }
}

TEST(RawSlider, TheHandleGrowsWithTheHighlightAndThePotentialHandleDoesNot) {
    RawBench b;
    UIRawSlider* s = twoRadiiSlider(b, UIRawSlider::rectangular, 1.5f);
    s->colorHovered = RGBA{200, 0, 0, 255};
    s->colorPotentialHandle = RGBA{0, 200, 0, 255};
    s->animationSpeed = 1;
    setPitch(b, 0.5); // the handle's centre at (10, 50): m = 12, value 0.5 halfway from 88 to 12
    b.moveTo(kX + 10, kY + 50); // hovered, on the handle: no potential handle
    // Red where the handle covers the pixel, background elsewhere (edge pixels may differ by a
    // step of coverage, so the two are told apart by the red channel alone).
    const auto handleAt = [&](int x, int y) { return b.at(x, y).r > 110; };
    const struct {
        double dt;      // animation step from the previous row
        float highlight;
        int halfWidth;  // radius r = 20 x (0.2 + 0.2 h); the handle covers x in [10 - r, 10 + r)
        int top;        // and y in [50 - 1.5 r, 50 + 1.5 r)
    } rows[] = {
        {0, 0.0f, 4, 44},
        {std::log(2.0), 0.5f, 6, 41}, // e = exp(-1 x ln 2): halfway
        {100, 1.0f, 8, 38},
    };
    for (const auto& r : rows) {
        if (r.dt > 0) s->onAnimate(r.dt, 0);
        ASSERT_EQ(s->highlight(), r.highlight);
        b.drawRaw(s);
        const int left = 10 - r.halfWidth, right = 10 + r.halfWidth;
        EXPECT_FALSE(handleAt(left - 1, 50)) << "highlight " << r.highlight;
        EXPECT_TRUE(handleAt(left, 50)) << "highlight " << r.highlight;
        EXPECT_TRUE(handleAt(right - 1, 50)) << "highlight " << r.highlight;
        EXPECT_FALSE(handleAt(right, 50)) << "highlight " << r.highlight;
        EXPECT_FALSE(handleAt(left, r.top - 1)) << "highlight " << r.highlight;
        EXPECT_TRUE(handleAt(left, r.top)) << "highlight " << r.highlight;
    }
    // Fully highlighted, the pointer low on the slider: the potential handle at y 80 (value
    // 1 - 68 / 76) has the resting radius 4, x in [6, 14) and y in [74, 86).
    b.moveTo(kX + 10, kY + 80);
    b.drawRaw(s);
    const auto potentialAt = [&](int x, int y) { return b.at(x, y).g > 110; };
    EXPECT_FALSE(potentialAt(5, 80));
    EXPECT_TRUE(potentialAt(6, 80));
    EXPECT_TRUE(potentialAt(13, 80));
    EXPECT_FALSE(potentialAt(14, 80));
    EXPECT_FALSE(potentialAt(6, 73));
    EXPECT_TRUE(potentialAt(6, 74));
}

} // namespace
} // namespace velmor
