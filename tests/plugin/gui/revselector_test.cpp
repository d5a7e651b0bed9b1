// The engine selector's bars and colours, and the mouth picture's evaluation and drawing.

#include "plugin/gui/revselector.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/plugin/gui/widgetfixture.h"

namespace plugin {
namespace {

using mivra::box2i;
using mivra::RGBA;

class RevSelector : public ::testing::Test {
protected:
    RevSelector() {
        selector = bench.addSelector(box2i(0, 0, 100, 40));
        selector->diffuse = kRest;
        selector->diffuseHovered = kLit;
        bench.root.pullDirty();
    }

    // The diffuse layer after a redraw of the whole selector, in two dirty rectangles.
    testutil::Layer draw() {
        testutil::Layer diffuse(100, 40);
        const box2i rects[] = {box2i(0, 0, 50, 40), box2i(50, 0, 100, 40)};
        selector->onDrawPBR(diffuse.ref, {}, diffuse.ref, rects);
        return diffuse;
    }

    static constexpr RGBA kRest{217, 217, 217, 0}, kLit{217, 217, 217, 150};
    testutil::EditorBench bench;
    UIRevSelector* selector = nullptr;
};

TEST_F(RevSelector, OneBarForEngineZeroAndTwoOtherwise) {
    // 100 x 40: bars from y 10 to 30; one bar x 43.5 to 56.5, or two, x 27 to 40 and 60 to 73.
    struct Probe {
        int x;
        bool oneBar, twoBars;
    };
    const Probe probes[] = {{44, true, false}, {50, true, false}, {55, true, false}, {42, false, false},
                            {58, false, false}, {27, false, true}, {33, false, true}, {39, false, true},
                            {60, false, true},  {72, false, true},  {41, false, false}, {74, false, false}};
    for (int engine : {0, 1}) {
        bench.intParam(param::engine)->assignFromGUI(engine);
        const testutil::Layer layer = draw();
        for (const Probe& p : probes) {
            const bool lit = engine == 0 ? p.oneBar : p.twoBars;
            EXPECT_EQ(layer.at(p.x, 20), lit ? kRest : RGBA{}) << "engine " << engine << ", x " << p.x;
        }
        EXPECT_EQ(layer.at(50 - 27 * engine, 9), RGBA{}) << "above the bars";
        EXPECT_EQ(layer.at(50 - 17 * engine, 30), RGBA{}) << "below the bars";
        EXPECT_EQ(layer.at(50 - 17 * engine, 29), kRest);
    }
}

TEST_F(RevSelector, HeldTheBarsStayUnlitAndLightAfterTheRelease) {
    bench.root.context.hovered = selector;
    bench.root.context.dragged = selector;
    EXPECT_EQ(draw().at(50 - 17, 20), kRest);
    bench.root.context.dragged = nullptr;
    bench.root.pullDirty();
    selector->onStopDrag();
    mivra::Vec<mivra::box2i> pbr;
    bench.root.pullDirty(&pbr, nullptr);
    EXPECT_EQ(pbr.length(), 1u) << "the release redraws";
    EXPECT_EQ(draw().at(50 - 17, 20), kLit);
    bench.root.context.hovered = nullptr;
}

TEST_F(RevSelector, HoverIsReportedToEngine) {
    selector->onMouseEnter();
    selector->onMouseExit();
    EXPECT_TRUE(bench.host.lines.empty()) << "hover is not an edit";
    mivra::Vec<mivra::box2i> pbr;
    bench.root.pullDirty(&pbr, nullptr);
    EXPECT_EQ(pbr.length(), 1u);
}

TEST_F(RevSelector, HoverNoticesGoToEngineAlone) {
    testutil::HoverLog log({bench.intParam(param::engine), bench.boolParam(param::enabled)});
    selector->onMouseEnter();
    selector->onMouseExit();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"hover 26", "unhover 26"}));
}

class BirdMouth : public ::testing::Test {
protected:
    BirdMouth() {
        mouth = bench.addMouth(box2i(0, 0, 100, 100));
        bench.pullRaw();
    }
    testutil::EditorBench bench;
    UIBirdMouth* mouth = nullptr;
};

TEST_F(BirdMouth, OpensWithTheLevelAboveTwoTenths) {
    struct Row {
        float level;
        bool flag;
        bool open;
        float amount;
    };
    const Row table[] = {
        {0.2f, true, false, 0}, {0.6f, true, true, 0.5f}, {1.0f, true, true, 1.0f}, {1.0f, false, false, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.level);
        mouth->receiveFeedback(row.level, row.flag);
        mouth->onAnimate(0.25, 0);
        EXPECT_EQ(mouth->shownOpen(), row.open);
        EXPECT_NEAR(mouth->shownAmount(), row.amount, 1e-6);
    }
}

TEST_F(BirdMouth, EvaluatesAtMostSixTimesASecondAndClosesASecondAfterTheLastRecord) {
    mouth->receiveFeedback(1.0f, true);
    mouth->onAnimate(0.125, 0);
    EXPECT_FALSE(mouth->shownOpen()) << "an eighth of a second: not evaluated yet";
    EXPECT_EQ(bench.pullRaw().length(), 0u);
    mouth->onAnimate(0.125, 0);
    EXPECT_TRUE(mouth->shownOpen());
    EXPECT_EQ(bench.pullRaw().length(), 1u);
    for (int i = 0; i < 2; ++i) { // 0.5 and 0.75 s after the record: unchanged, not redrawn
        mouth->onAnimate(0.25, 0);
        EXPECT_TRUE(mouth->shownOpen());
        EXPECT_EQ(bench.pullRaw().length(), 0u);
    }
    mouth->onAnimate(0.25, 0); // 1 s after the record
    EXPECT_FALSE(mouth->shownOpen());
    EXPECT_EQ(bench.pullRaw().length(), 1u);
}

TEST_F(BirdMouth, DrawsTheBeakOnlyWhenOpenByAThousandthOrMore) {
    const RGBA beak{186, 83, 102, 255};
    const box2i rects[] = {box2i(0, 0, 100, 100)};
    // Fully open: tip (11, 40), back corners (90, 10) and (80, 50).
    mouth->receiveFeedback(1.0f, true);
    mouth->onAnimate(0.25, 0);
    testutil::Layer open(100, 100);
    mouth->onDrawRaw(open.ref, rects);
    EXPECT_TRUE(testutil::nearColour(open.at(60, 33), beak));
    EXPECT_TRUE(testutil::nearColour(open.at(80, 20), beak));
    EXPECT_EQ(open.at(20, 80), RGBA{});
    EXPECT_EQ(open.at(95, 30), RGBA{});
    EXPECT_EQ(open.at(30, 10), RGBA{});

    // 0.2005 opens by 0.000625: open, but nothing is drawn.
    mouth->receiveFeedback(0.2005f, true);
    mouth->onAnimate(0.25, 0);
    ASSERT_TRUE(mouth->shownOpen());
    testutil::Layer barely(100, 100);
    mouth->onDrawRaw(barely.ref, rects);
    for (const RGBA& p : barely.pixels) ASSERT_EQ(p, RGBA{});
}

TEST_F(BirdMouth, RobotChangesRedrawIt) {
    bench.boolParam(param::robot)->assignFromGUI(true);
    EXPECT_EQ(bench.pullRaw().length(), 1u);
}

// The evaluation waits until 1/6 s of ticks has gathered (ticks of 1/16 s: the third, not the
// second nor the fourth), then starts over from 0: 0.15 s later it has not run again (a
// remainder carried over would make it run), 0.0625 s after that it has.
TEST_F(BirdMouth, EvaluatesOnTheTickThatGathersASixthOfASecond) {
    const struct {
        double dt;
        float level; // a record before the tick, or 0 for none
        bool open;
        float amount;
    } ticks[] = {
        {0.0625, 1.0f, false, 0}, {0.0625, 0, false, 0}, {0.0625, 0, true, 1.0f}, // 0.1875 s
        {0.15, 0.6f, true, 1.0f}, {0.0625, 0, true, 0.5f},                       // 0.2125 s
    };
    int n = 0;
    for (const auto& t : ticks) {
        ++n;
        if (t.level > 0) mouth->receiveFeedback(t.level, true);
        mouth->onAnimate(t.dt, 0);
        EXPECT_EQ(mouth->shownOpen(), t.open) << "tick " << n;
        EXPECT_NEAR(mouth->shownAmount(), t.amount, 1e-6) << "tick " << n;
    }
}

} // namespace
} // namespace plugin
