// The edit gestures the editor's clickable widgets send to the host: one table of widget, click,
// parameter states before, the host's log and the values after.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;

// The four clickable widgets a table row can build.
enum class Widget { tapTempo, selector, pictogram, eqView };

// One case of the table. Each field holds one part of the case.
struct Row {
    // Shown in failure traces.
    const char* what;
    Widget widget;
    // Whether Alt is held during the click.
    bool alt;
    // Passed to onMouseClick as its double-click flag.
    bool doubleClick;
    // The value onMouseClick must return.
    mivra::Click answer;
    // Parameter index and plain value, set before the click.
    std::vector<std::pair<int, double>> before;
    // The host's lines after the click, compared whole, so their order and count both matter.
    std::vector<std::string> log;
    // Only the parameters listed here are checked afterwards; the others are not looked at.
    std::vector<std::pair<int, double>> after;
};

// Reads any parameter as a double: float and integer values directly, a bool as 1 or 0; anything
// that is neither float nor integer is taken as a BoolParameter.
double plainValue(mivra::Parameter* p) {
    if (auto* f = dynamic_cast<mivra::FloatParameter*>(p)) return f->value();
    if (auto* i = dynamic_cast<mivra::IntegerParameter*>(p)) return i->value();
    return dynamic_cast<mivra::BoolParameter*>(p)->value() ? 1 : 0;
}

// Counterpart of plainValue for writing: integers receive v truncated by int(), bools become true
// for any non-zero v.
void setPlain(mivra::Parameter* p, double v) {
    if (auto* f = dynamic_cast<mivra::FloatParameter*>(p)) return f->assignFromGUI(v);
    if (auto* i = dynamic_cast<mivra::IntegerParameter*>(p)) return i->assignFromGUI(int(v));
    dynamic_cast<mivra::BoolParameter*>(p)->assignFromGUI(v != 0);
}

// When the widget's section switch (Delay, Enabled, Ping-Pong, Spectrum) starts off, the log holds
// a full begin, automate and end for that switch before the widget's own gesture. For example, a
// tap with Delay off logs parameter 18, then 19, and moves time from 321 to 200. The one exception
// is a click on the EQ view with Spectrum off: it only switches Spectrum on and leaves EQ Low at
// -10.
TEST(WidgetGestures, EachClickIsOneGesturePrecededByOneSwitchingItsSectionOn) {
    using P = std::vector<std::pair<int, double>>;
    using L = std::vector<std::string>;
    // Named flags so each row reads as words rather than bare true and false.
    constexpr bool plain = false, alt = true, once = false, twice = true;
    // Every row expects the widget to start a drag, except the EQ click that only switches
    // Spectrum on.
    constexpr mivra::Click drag = mivra::Click::handledStartDrag, focus = mivra::Click::handledTakeFocus;
    const std::vector<Row> table = {
        {"tap with Delay off", Widget::tapTempo, plain, once, drag, P{{param::delay, 0}, {param::time, 321}},
         L{"begin 18", "automate 18", "end 18", "begin 19", "automate 19", "end 19"},
         P{{param::delay, 1}, {param::time, 200}}},
        {"tap with Delay on", Widget::tapTempo, plain, once, drag, P{{param::delay, 1}, {param::time, 321}},
         L{"begin 19", "automate 19", "end 19"}, P{{param::delay, 1}, {param::time, 200}}},
        {"selector with Enabled off", Widget::selector, plain, once, drag, P{{param::enabled, 0}, {param::engine, 1}},
         L{"begin 0", "automate 0", "end 0", "begin 26", "automate 26", "end 26"},
         P{{param::enabled, 1}, {param::engine, 0}}},
        {"selector toggles 0 to 1", Widget::selector, plain, once, drag, P{{param::enabled, 1}, {param::engine, 0}},
         L{"begin 26", "automate 26", "end 26"}, P{{param::engine, 1}}},
        {"selector Alt-click to the default 1", Widget::selector, alt, once, drag,
         P{{param::enabled, 1}, {param::engine, 0}}, L{"begin 26", "automate 26", "end 26"}, P{{param::engine, 1}}},
        {"selector Alt-click at the default", Widget::selector, alt, once, drag,
         P{{param::enabled, 1}, {param::engine, 1}}, L{"begin 26", "automate 26", "end 26"}, P{{param::engine, 1}}},
        {"pictogram with Delay and Ping-Pong off", Widget::pictogram, plain, once, drag,
         P{{param::delay, 0}, {param::pingPong, 0}},
         L{"begin 18", "automate 18", "end 18", "begin 21", "automate 21", "end 21"},
         P{{param::delay, 1}, {param::pingPong, 1}}},
        {"pictogram turns Ping-Pong off", Widget::pictogram, plain, once, drag,
         P{{param::delay, 1}, {param::pingPong, 1}}, L{"begin 21", "automate 21", "end 21"},
         P{{param::delay, 1}, {param::pingPong, 0}}},
        {"pictogram Alt-click to the default off", Widget::pictogram, alt, once, drag,
         P{{param::delay, 1}, {param::pingPong, 1}}, L{"begin 21", "automate 21", "end 21"}, P{{param::pingPong, 0}}},
        // The EQ view's click lands on handle 1 ("EQ Low"); a handle's gesture stays open for the drag.
        {"EQ click with Spectrum off", Widget::eqView, plain, once, focus, P{{param::spectrum, 0}, {param::eqLow, -10}},
         L{"begin 24", "automate 24", "end 24"}, P{{param::spectrum, 1}, {param::eqLow, -10}}},
        {"EQ click on a handle", Widget::eqView, plain, once, drag, P{{param::spectrum, 1}, {param::eqLow, -10}},
         L{"begin 13"}, P{{param::eqLow, -10}}},
        {"EQ Alt-click on a handle", Widget::eqView, alt, once, drag, P{{param::spectrum, 1}, {param::eqLow, -10}},
         L{"begin 13", "automate 13"}, P{{param::eqLow, 0}}},
        {"EQ double click on a handle", Widget::eqView, plain, twice, drag,
         P{{param::spectrum, 1}, {param::eqLow, -10}}, L{"begin 13", "automate 13"}, P{{param::eqLow, 0}}},
    };
    // A fresh bench for each row, so neither parameter values nor the host log carry over from one
    // row to the next.
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        testutil::EditorBench bench;
        mivra::UIElement* widget = nullptr;
        // Every widget except the EQ view gets a 40 x 20 box and is clicked at (10, 10), inside
        // it.
        const box2i box(0, 0, 40, 20);
        int x = 10, y = 10;
        switch (row.widget) {
        case Widget::tapTempo: {
            auto* pad = bench.addTapTempo(box);
            pad->onAnimate(1, 1); // past the wait after construction
            widget = pad;
            break;
        }
        case Widget::selector:
            widget = bench.addSelector(box);
            break;
        case Widget::pictogram:
            widget = bench.addPictogram(box);
            break;
        case Widget::eqView:
            // 256 x 360: -10 dB at y 220, 63 Hz (the low band's centre) at x 42.7.
            widget = bench.addEQView(box2i(0, 0, 256, 360));
            // 42.7 rounded, to land on the low band's handle.
            x = 43;
            y = 220;
            break;
        }
        // The row's starting values are written through the GUI setters before the log is cleared.
        for (auto [index, value] : row.before) setPlain(bench.client->param(index), value);
        // Cleared after the setup writes, so the log holds only what the click itself sends.
        bench.host.clear();
        mivra::MouseState state;
        state.altPressed = row.alt;
        // Alt travels in the MouseState; the double-click flag is a separate argument.
        EXPECT_EQ(widget->onMouseClick(x, y, mivra::MouseButton::left, row.doubleClick, state), row.answer);
        // On an EQ handle, a plain click logs only "begin 13": the gesture stays open. An
        // Alt-click or a double click adds "automate 13" and resets EQ Low from -10 to its default
        // of 0.
        EXPECT_EQ(bench.host.lines, row.log);
        // Rows such as the selector toggles list only the parameter the click changes, so Enabled
        // is not checked again there.
        for (auto [index, value] : row.after)
            EXPECT_DOUBLE_EQ(plainValue(bench.client->param(index)), value) << "parameter " << index;
    }
}

} // namespace
} // namespace plugin
