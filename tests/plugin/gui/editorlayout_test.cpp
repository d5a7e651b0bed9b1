// The editor's compiled placements: the scaling rule and the tables, against the design sheet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/gui/editorlayout.h"
#include "tools/assets/editordesign.h"

namespace {

using mivra::box2i;
using namespace plugin;

// Searches design::kWidgets in order for the id and truncates its float edges with int(); an
// unknown id records a failure and returns an empty box, so the comparison after it fails but the
// test keeps going.
box2i designRect(std::string_view id) {
    for (const design::Widget& w : design::kWidgets)
        if (w.id == id) return box2i(int(w.rect.x0), int(w.rect.y0), int(w.rect.x1), int(w.rect.y1));
    ADD_FAILURE() << id << " is not in the design sheet";
    return {};
}

TEST(EditorLayout, AtTheDesignWidthEveryRectangleIsTheDesignSheets) {
    // 576 is the design width, so the scale is exactly 1 and scaleEdges should leave every layout
    // rectangle unchanged.
    const float s = layoutScale(576);
    EXPECT_EQ(s, 1.0f);
    for (const PitchSpotLayout& spot : pitchSpotLayouts())
        EXPECT_EQ(scaleEdges(spot.rect, s), designRect(widgetId(spot.widget))) << widgetId(spot.widget);
    for (const PushRowLayout& row : pushRowLayouts())
        EXPECT_EQ(scaleEdges(row.row, s), designRect(widgetId(row.widget))) << widgetId(row.widget);
    const auto& timeDiv = design::kTimeDivButtons;
    // Row 0 holds the time-division buttons and row 1 the quality buttons; their button boxes are
    // compared without scaling, because at scale 1 they must match the sheet as they stand.
    ASSERT_EQ(pushRowLayouts()[0].buttons.size(), timeDiv.size());
    for (size_t i = 0; i < timeDiv.size(); ++i)
        EXPECT_EQ(pushRowLayouts()[0].buttons[i],
                  box2i(int(timeDiv[i].x0), int(timeDiv[i].y0), int(timeDiv[i].x1), int(timeDiv[i].y1)));
    const auto& quality = design::kQualityButtons;
    ASSERT_EQ(pushRowLayouts()[1].buttons.size(), quality.size());
    for (size_t i = 0; i < quality.size(); ++i)
        EXPECT_EQ(pushRowLayouts()[1].buttons[i],
                  box2i(int(quality[i].x0), int(quality[i].y0), int(quality[i].x1), int(quality[i].y1)));
}

TEST(EditorLayout, ThreeQuartersRoundsEachEdgeOnItsOwn) {
    // At width 432 the scale is 0.75. Each edge is rounded by itself, so neighbouring buttons can
    // share an edge (11, 11) or leave a one-pixel gap (22, 23).
    const float s = layoutScale(432);
    EXPECT_EQ(scaleEdges(pushRowLayouts()[0].row, s), box2i(352, 23, 407, 34));
    std::vector<int> edges;
    for (const box2i& b : pushRowLayouts()[0].buttons) {
        const box2i scaled = scaleEdges(b, s);
        edges.push_back(scaled.minX);
        edges.push_back(scaled.maxX);
    }
    EXPECT_EQ(edges, (std::vector<int>{0, 11, 11, 22, 23, 33, 34, 44, 45, 56}));
}

TEST(EditorLayout, PitchZeroAtTwoWidths) {
    const PitchSpotLayout& zero = pitchSpotLayouts()[0];
    ASSERT_STREQ(widgetId(zero.widget), "_pitch0");
    // 1051 / 576 ≈ 1.82465, and the spot's factor of 2.9 times that gives a radius of about
    // 5.2915; at 3.5 the radius is 2.9 × 3.5 = 10.15.
    const float s1051 = layoutScale(1051);
    EXPECT_EQ(scaleEdges(zero.rect, s1051), box2i(261, 82, 283, 104));
    EXPECT_NEAR(hotSpotRadius(zero.radiusFactor, s1051), 5.2915, 1e-4);
    const float s2016 = layoutScale(2016);
    EXPECT_EQ(s2016, 3.5f);
    EXPECT_EQ(scaleEdges(zero.rect, s2016), box2i(501, 158, 543, 200));
    EXPECT_FLOAT_EQ(hotSpotRadius(zero.radiusFactor, s2016), 10.15f);
}

TEST(EditorLayout, SpotsMirrorAboutThePitchKnobsCentre) {
    for (const PitchSpotLayout& a : pitchSpotLayouts())
        for (const PitchSpotLayout& b : pitchSpotLayouts())
            if (const float v = widgetRow(a.widget).value; v == -widgetRow(b.widget).value && v > 0) {
                // The left edge of one spot plus the right edge of its mirror equals twice 149,
                // the mirror's x axis.
                EXPECT_EQ(a.rect.minX + b.rect.maxX, 2 * 149) << widgetId(a.widget);
                EXPECT_EQ(a.rect.minY, b.rect.minY) << widgetId(a.widget);
                EXPECT_EQ(a.radiusFactor, b.radiusFactor) << widgetId(a.widget);
            }
}

// Placed (and given their radii) in one order, created in another: +-7 before +-10 when placed,
// +-10 before +-7 when created.
TEST(EditorLayout, PitchSpotsArePlacedAndCreatedInTheirOwnOrders) {
    const std::vector<std::string> placed{"_pitch0", "_pitch12", "_pitchm12", "_pitch24", "_pitchm24", "_pitch19",
                                          "_pitchm19", "_pitch7", "_pitchm7", "_pitch10", "_pitchm10", "_pitch3",
                                          "_pitchm3", "_pitch4", "_pitchm4", "_pitch5", "_pitchm5", "_pitch17",
                                          "_pitchm17"};
    const std::vector<std::string> created{"_pitch0", "_pitch12", "_pitchm12", "_pitch24", "_pitchm24", "_pitch19",
                                           "_pitchm19", "_pitch10", "_pitchm10", "_pitch7", "_pitchm7", "_pitch3",
                                           "_pitchm3", "_pitch4", "_pitchm4", "_pitch5", "_pitchm5", "_pitch17",
                                           "_pitchm17"};
    std::vector<std::string> ids, made;
    std::vector<float> radii;
    for (const PitchSpotLayout& spot : pitchSpotLayouts()) {
        ids.push_back(widgetId(spot.widget));
        radii.push_back(spot.radiusFactor);
    }
    // Creation order is the order of kWidgetRows, keeping the rows whose field name starts with
    // "pitch".
    for (const WidgetRow& row : kWidgetRows)
        if (std::string_view(row.field).starts_with("pitch")) made.push_back(row.id);
    EXPECT_EQ(ids, placed);
    EXPECT_EQ(made, created);
    // The first five spots (0, ±12, ±24) have factor 2.9, the next four (±19, ±7) have 2.4, and
    // the last ten have 2.0.
    std::vector<float> factors(5, 2.9f);
    factors.resize(9, 2.4f);
    factors.resize(19, 2.0f);
    EXPECT_EQ(radii, factors);
}

TEST(EditorLayout, RadiiOfTheScriptPlacedSpots) {
    const float s = 1.5f;
    std::vector<float> radii;
    for (const SpotRadius& r : scriptPlacedSpotRadii()) radii.push_back(hotSpotRadius(r.radiusFactor, s));
    // The first two script-placed spots have factor 2.4 and scale to 3.6; the third comes to 6.0
    // at scale 1.5.
    EXPECT_EQ(radii, (std::vector<float>{2.4f * 1.5f, 2.4f * 1.5f, 6.0f}));
}

} // namespace
