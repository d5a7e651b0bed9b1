// The ping-pong pictogram: where it lies in its box and which colour it takes.

#include "plugin/gui/pingpongcontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::RGBA;

// The pictogram fills a 960 x 600 box, and its four state colours are set far apart so that a
// sampled pixel shows which state was drawn.
class PingPong : public ::testing::Test {
protected:
    PingPong() {
        control = bench.addPictogram(box2i(0, 0, 960, 600));
        control->colorOn = kOn;
        control->colorOff = kOff;
        control->colorDragged = kDragged;
        control->colorHovered = kHovered;
    }
    // The three rectangles tile the whole layer: the left half, then the upper and lower right
    // quarters. The pictogram is therefore drawn across rectangle edges.
    testutil::Layer draw() {
        testutil::Layer layer(960, 600);
        const box2i rects[] = {box2i(0, 0, 480, 600), box2i(480, 0, 960, 300), box2i(480, 300, 960, 600)};
        control->onDrawRaw(layer.ref, rects);
        return layer;
    }
    static constexpr RGBA kOn{200, 0, 0, 255}, kOff{0, 200, 0, 255}, kDragged{0, 0, 200, 255},
        kHovered{200, 200, 0, 255};
    testutil::EditorBench bench;
    UIPingPongPictoControl* control = nullptr;
};

TEST_F(PingPong, ThePictogramCoversItsDesignPlaceInTheBox) {
    const testutil::Layer layer = draw();
    // The bounds start past the opposite edges, so any drawn pixel moves them. If nothing is
    // drawn, maxX and maxY stay at -1 and the checks below fail.
    int minX = 960, maxX = -1, minY = 600, maxY = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 960; ++x)
            if (layer.at(x, y).a != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // A tolerance of one pixel allows for antialiased edges.
    EXPECT_NEAR(minX, 228, 1);
    EXPECT_NEAR(maxX, 701, 1);
    EXPECT_NEAR(minY, 117, 1);
    EXPECT_NEAR(maxY, 475, 1);
    // Inside the lower-left band, and between the two arrow heads.
    EXPECT_TRUE(testutil::nearColour(layer.at(250, 390), kOff));
    EXPECT_EQ(layer.at(640, 295), RGBA{});
}

TEST_F(PingPong, ColourPriority) {
    struct Row {
        const char* what;
        bool dragged, hovered, delay, pingPong;
        RGBA colour;
    };
    // The rows encode the priority order: dragged wins over hovered, hovered wins over on, and on
    // needs both Delay and Ping-Pong.
    const Row table[] = {
        {"dragged over hovered", true, true, true, true, kDragged},
        {"hovered", false, true, true, true, kHovered},
        {"on with both", false, false, true, true, kOn},
        {"Ping-Pong alone is off", false, false, false, true, kOff},
        {"Delay alone is off", false, false, true, false, kOff},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        bench.root.context.dragged = row.dragged ? control : nullptr;
        bench.root.context.hovered = row.hovered ? control : nullptr;
        bench.boolParam(param::delay)->assignFromGUI(row.delay);
        bench.boolParam(param::pingPong)->assignFromGUI(row.pingPong);
        EXPECT_TRUE(testutil::nearColour(draw().at(250, 390), row.colour));
    }
    // Clears the context so that it no longer points at the control.
    bench.root.context.dragged = nullptr;
    bench.root.context.hovered = nullptr;
}

TEST_F(PingPong, ReleaseAndHoverRedraw) {
    // Drains whatever was queued before, so that each pullRaw below counts one event's redraw.
    bench.pullRaw();
    control->onMouseEnter();
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    control->onStopDrag();
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    control->onMouseExit();
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    // None of these events sends anything to the host.
    EXPECT_TRUE(bench.host.lines.empty());
}

TEST_F(PingPong, HoverNoticesGoToPingPongAlone) {
    // The log watches both parameters, but only the Ping-Pong parameter gets the notices.
    testutil::HoverLog log({bench.boolParam(param::pingPong), bench.boolParam(param::delay)});
    control->onMouseEnter();
    control->onMouseExit();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"hover 21", "unhover 21"}));
}

} // namespace
} // namespace plugin
