// The drop-down: open and closed hit areas, selection and reset gestures, closing on focus loss,
// and the rows it draws (labels or bands of a picture).
#include "velmor/gui/dropdown.h"

#include <gtest/gtest.h>

#include "mivra/core/nogc.h"
#include "mivra/pbrwidgets/slider.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tools/assets/editorfont.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::RGBA;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;

constexpr RGBA kRawBackground{10, 20, 30, 255};

struct Dropdown : ::testing::Test {
    mivra::IntegerParameter range{0, "Range", "", 0, 3, 1}; // outlives the widgets
    mivra::Font font{plugin::editorFont()};
    WidgetBench bench;
    // 0..3 at 80 pixels: rows of 20.
    UIDropdown* dd = bench.add<UIDropdown>(box2i(100, 100, 160, 180), &range, &font);
    mivra::OwnedImage<RGBA> raw;
    void SetUp() override { dd->drawLabels = false; }
    void draw() {
        raw.size(300, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) raw.pixel(x, y) = kRawBackground;
        dd->setDirtyWhole(mivra::UILayer::byFlags);
        const box2i area = dd->position();
        dd->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
    }
    // A buffer pixel over the raw background at the rows' opacity 240:
    // (colour × 240 + (10, 20, 30, 255) × 15) / 255, truncated.
    static RGBA over(RGBA c) {
        auto ch = [&](int s, int d) { return uint8_t((s * 240 + d * 15) / 255); };
        return RGBA{ch(c.r, 10), ch(c.g, 20), ch(c.b, 30), ch(c.a, 255)};
    }
};

TEST_F(Dropdown, ClosedOnlyTheFirstRowTakesTheMouseOpenEveryRow) {
    EXPECT_EQ(dd->rowHeight(), 20);
    EXPECT_TRUE(dd->contains(5, 0));
    EXPECT_TRUE(dd->contains(5, 19));
    EXPECT_FALSE(dd->contains(5, 20));
    EXPECT_FALSE(dd->contains(60, 5)) << "outside the width";
    ASSERT_TRUE(bench.press(110, 105));
    EXPECT_TRUE(dd->isOpen());
    EXPECT_EQ(range.value(), 1) << "opening changes nothing";
    EXPECT_TRUE(dd->contains(5, 79));
    EXPECT_FALSE(dd->contains(5, 80));
}

TEST_F(Dropdown, AClickOnAnItemSelectsItAndCloses) {
    bench.press(110, 105);
    bench.release();
    ASSERT_TRUE(bench.press(110, 145)); // row 2
    bench.release();
    EXPECT_EQ(range.value(), 2);
    EXPECT_FALSE(dd->isOpen());
}

TEST_F(Dropdown, AltOnTheClosedRowResetsWithoutOpening) {
    range.setFromHost(1.0);
    ASSERT_TRUE(bench.press(110, 105, tu::withAlt()));
    bench.release();
    EXPECT_EQ(range.value(), 1);
    EXPECT_FALSE(dd->isOpen());
    bench.press(110, 105);
    bench.release();
    range.setFromHost(1.0);
    ASSERT_TRUE(bench.press(110, 165, tu::withAlt())); // open: Alt on row 3 resets and closes
    EXPECT_EQ(range.value(), 1);
    EXPECT_FALSE(dd->isOpen());
}

TEST_F(Dropdown, LosingTheFocusCloses) {
    bench.add<mivra::UISlider>(box2i(200, 100, 240, 200), bench.param(tu::kPitch));
    bench.press(110, 105);
    bench.release();
    ASSERT_TRUE(dd->isOpen());
    ASSERT_TRUE(bench.press(220, 150)); // an element that takes the focus
    bench.release();
    EXPECT_FALSE(dd->isOpen());
}

TEST_F(Dropdown, RowsTheirColoursAndTheTransparentRest) {
    draw();
    EXPECT_EQ(raw.pixel(110, 105), over(dd->color)) << "closed, mouse elsewhere";
    EXPECT_EQ(raw.pixel(110, 125), kRawBackground) << "closed: the rows below are transparent";
    bench.moveTo(110, 105);
    draw();
    EXPECT_EQ(raw.pixel(110, 105), over(dd->colorSelected)) << "closed row under the mouse";

    bench.press(110, 105);
    bench.release();
    bench.moveTo(110, 125); // row 1 = the current item
    draw();
    EXPECT_EQ(raw.pixel(110, 125), over(dd->colorHovered)) << "hovered wins over selected";
    EXPECT_EQ(raw.pixel(110, 105), over(dd->color));
    bench.moveTo(110, 165);
    draw();
    EXPECT_EQ(raw.pixel(110, 125), over(dd->colorSelected));
    EXPECT_EQ(raw.pixel(110, 165), over(dd->colorHovered));
}

TEST_F(Dropdown, AHeightThatIsNotAMultipleLeavesATransparentStrip) {
    dd->setPosition(box2i(100, 100, 160, 182));
    bench.press(110, 105);
    bench.release();
    draw();
    EXPECT_EQ(raw.pixel(110, 179), over(dd->color));
    EXPECT_EQ(raw.pixel(110, 180), kRawBackground);
    EXPECT_FALSE(dd->contains(5, 81));
}

TEST_F(Dropdown, RowsOfZeroHeightAreNeverHitNorDrawn) {
    dd->setPosition(box2i(100, 100, 160, 103));
    EXPECT_FALSE(dd->contains(5, 1));
    EXPECT_FALSE(bench.press(110, 101));
    draw();
    EXPECT_EQ(raw.pixel(110, 101), kRawBackground);
}

TEST_F(Dropdown, ABandPictureReplacesTheLabels) {
    dd->drawLabels = true;
    auto* bands = mivra::mallocNew<mivra::OwnedImage<RGBA>>();
    bands->size(60, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) bands->pixel(x, y) = RGBA{uint8_t(50 * (y / 20)), 255, 0, uint8_t(x < 30 ? 255 : 0)};
    dd->setImage(bands);
    EXPECT_FALSE(dd->drawLabels);
    range.setFromHost(range.toNormalized(3));
    draw();
    // Band 3 over the row's colour: opaque on the left, nothing on the right.
    EXPECT_EQ(raw.pixel(110, 105), over(RGBA{150, 255, 0, 255}));
    EXPECT_EQ(raw.pixel(140, 105), over(dd->color));
    auto* second = mivra::mallocNew<mivra::OwnedImage<RGBA>>();
    second->size(60, 80);
    dd->setImage(second); // the first is freed (ASan)
}

TEST_F(Dropdown, LabelsComeFromTheParameterAndMissingOnesDrawNothing) {
    UIDropdown quality(&bench.context(), bench.param(tu::kQuality), &font);
    ASSERT_EQ(quality.labels().size(), 3u);
    EXPECT_EQ(quality.labels()[2], "MAX");
    dd->drawLabels = true;
    dd->setLabels({"zero"});
    bench.press(110, 105);
    bench.release();
    draw(); // rows 1 to 3 have no label
    EXPECT_EQ(raw.pixel(102, 150), over(dd->color));
}

TEST_F(Dropdown, SelectionsAndResetsAreCompleteGestures) {
    UIDropdown* d = bench.add<UIDropdown>(box2i(0, 0, 50, 100), bench.param(tu::kTimeDiv), &font);
    (void)d;
    bench.hostLog().clear();
    bench.press(10, 5);   // opens
    bench.release();
    bench.press(10, 65);  // row 3: value 5
    bench.release();
    bench.press(10, 5, tu::withAlt());
    bench.release();
    EXPECT_EQ(bench.hostLog(), (std::vector<std::string>{"begin 4", "automate 4 0.75", "end 4", "begin 4",
                                                         "automate 4 0.25", "end 4"}));
}

// A band pixel (1, 3, 200, 128) over an opaque black row, rounded to the nearest as the picture
// blend does, (picture a + buffer (255 - a) + 127) / 255: (1, 2, 100, 191) where truncation
// would give (0, 1, 100, 191). The opaque row shows the buffer as it is.
TEST_F(Dropdown, BandPicturesBlendRoundedToTheNearest) {
    auto* bands = mivra::mallocNew<mivra::OwnedImage<RGBA>>();
    bands->size(60, 80); // W x count rh: copied, not resampled
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) bands->pixel(x, y) = RGBA{1, 3, 200, 128};
    dd->setImage(bands);
    dd->color = RGBA{0, 0, 0, 255};
    draw();
    EXPECT_EQ(raw.pixel(110, 105), (RGBA{1, 2, 100, 191}));
}

} // namespace
} // namespace velmor
