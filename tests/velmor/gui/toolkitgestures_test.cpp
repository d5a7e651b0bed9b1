// What the host hears from each toolkit widget that edits a parameter, for each mouse action:
// begin, automate and end calls in order, as the recording IHostCommand logs them.
#include <gtest/gtest.h>

#include <functional>

#include "mivra/flatwidgets/flatknob.h"
#include "mivra/flatwidgets/flatslider.h"
#include "mivra/pbrwidgets/slider.h"
#include "tests/mivra/flatwidgets/strips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"
#include "tests/velmor/gui/gesturetable.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/radiobutton.h"
#include "velmor/gui/valuelabel.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::testutil::WidgetBench;
namespace tu = mivra::testutil;
using testutil::GestureCase;

// Every widget is 40 × 100 at (0, 0) on kPitch (index 1, normalised 0.5) unless said otherwise:
// a move of 10 rows is a tenth of the range.

mivra::Font& font() {
    // Built on first use and shared by every case; only the label cases draw text with it.
    static mivra::Font f{plugin::editorFont()};
    return f;
}
// Shared by both filmstrip cases; a zero width means the strip has not been made yet, so it is
// made once, with the same 3 the filmstrip widgets are given.
mivra::OwnedImage<mivra::RGBA>& strip() {
    static mivra::OwnedImage<mivra::RGBA> s;
    if (s.width() == 0) tu::makeNumberedStrip(s, 40, 100, 3);
    return s;
}

void slider(WidgetBench& b) { b.add<mivra::UISlider>(box2i(0, 0, 40, 100), b.param(tu::kPitch)); }
void filmSlider(WidgetBench& b) { b.add<mivra::UIFilmstripSlider>(box2i(0, 0, 40, 100), b.param(tu::kPitch), &strip(), 3); }
void filmKnob(WidgetBench& b) { b.add<mivra::UIFilmstripKnob>(box2i(0, 0, 40, 100), b.param(tu::kPitch), &strip(), 3); }
void draggableLabel(WidgetBench& b) {
    // Only a draggable label takes the mouse, so without this flag no case on it would reach the
    // host.
    b.add<UIValueLabel>(box2i(0, 0, 40, 100), b.param(tu::kPitch), &font())->draggable = true;
}
// kTimeDiv (index 4, 2..6 at 3): five rows of 20.
void radioSet(WidgetBench& b) { b.add<UIRadioButtonSet>(box2i(0, 0, 40, 100), b.param(tu::kTimeDiv)); }

void dragUpTen(WidgetBench& b) {
    b.press(20, 50);
    b.moveTo(20, 40);
    b.release();
}
// The parameter is moved to 0.9 first so that a reset to its default 0.5 shows as an automate
// call; the host-side change itself logs nothing.
void altClick(WidgetBench& b) {
    b.param(tu::kPitch)->setFromHost(0.9);
    b.press(20, 50, tu::withAlt());
    b.release();
}
void doubleClick(WidgetBench& b) {
    b.param(tu::kPitch)->setFromHost(0.9);
    b.press(20, 50, {}, true);
    b.release();
}

// Expected log of one drag: a single begin, one automate per move, and a single end.
const std::vector<std::string> kDrag{"begin 1", "automate 1 0.600000024", "end 1"};
// The reset is a gesture of its own; the press then opens a second gesture that ends on release
// with no automate, as the pointer never moves.
const std::vector<std::string> kResetThenDrag{"begin 1", "automate 1 0.5", "end 1", "begin 1", "end 1"};

class ToolkitGestures : public ::testing::TestWithParam<GestureCase> {};

TEST_P(ToolkitGestures, TheHostHearsExactlyThis) { testutil::expectHostHears(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ToolkitGestures,
    ::testing::Values(
        GestureCase{"SliderDrag", slider, dragUpTen, kDrag},
        GestureCase{"SliderAltClickResetsThenDrags", slider, altClick, kResetThenDrag},
        GestureCase{"SliderDoubleClickResetsThenDrags", slider, doubleClick, kResetThenDrag},
        GestureCase{"SliderAltDuringADrag", slider,
                    [](WidgetBench& b) {
                        // The second move carries Alt, so the value goes back to its default 0.5
                        // inside the gesture that is already open.
                        b.press(20, 50);
                        b.moveTo(20, 40);
                        b.moveTo(20, 30, tu::withAlt());
                        b.release();
                    },
                    {"begin 1", "automate 1 0.600000024", "automate 1 0.5", "end 1"}},
        GestureCase{"FilmstripSliderDrag", filmSlider, dragUpTen, kDrag},
        GestureCase{"FilmstripSliderAltClick", filmSlider, altClick, kResetThenDrag},
        GestureCase{"FilmstripKnobDrag", filmKnob, dragUpTen, kDrag},
        GestureCase{"FilmstripKnobDoubleClick", filmKnob, doubleClick, kResetThenDrag},
        GestureCase{"FilmstripKnobOutsideItsDisc", filmKnob,
                    [](WidgetBench& b) {
                        // Row 5 lies outside the knob's disc, so nothing reaches the host and the
                        // expected log is empty.
                        b.press(20, 5);
                        b.release();
                    },
                    {}},
        GestureCase{"ValueLabelPressAndReleaseWithoutAMove", draggableLabel,
                    [](WidgetBench& b) {
                        b.press(20, 50);
                        // A marker between press and release: it shows the gesture begins on the
                        // press and ends only on the release.
                        b.hostLog().push_back("release");
                        b.release();
                    },
                    {"begin 1", "release", "end 1"}},
        GestureCase{"ValueLabelDrag", draggableLabel, dragUpTen, kDrag},
        GestureCase{"ValueLabelAltClickResetsInsideItsGesture", draggableLabel, altClick,
                    {"begin 1", "automate 1 0.5", "end 1"}},
        GestureCase{"RadioSetSelection", radioSet,
                    [](WidgetBench& b) {
                        // Rows 80 to 99 are the last of five: value 6, normalised (6 - 2) / 4 = 1;
                        // the whole gesture, end included, is logged before the release marker.
                        b.press(20, 90); // row 4: value 6
                        b.hostLog().push_back("release");
                        b.release();
                    },
                    {"begin 4", "automate 4 1", "end 4", "release"}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmor
