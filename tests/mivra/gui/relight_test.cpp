// Areas to relight: a widget that changes only part of its area frame after frame (a turning
// knob) redraws that part and has the rest of its area lit again once it stops. Compared with a
// root where every change dirties the whole widget, as a plain PBR change does: the pictures
// differ only while the changes go on.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/pixelbytes.h"
#include "tests/mivra/gui/rootfixture.h"

namespace mivra {
namespace {

using testutil::bytesOf;
using testutil::FlatElement;
using testutil::TestRoot;

box2i unionOf(const Vec<box2i>& list) {
    box2i u;
    for (const box2i& b : list) u = u.expand(b);
    return u;
}

int64_t pixelsOf(const Vec<box2i>& list) {
    int64_t n = 0;
    for (const box2i& b : list) n += int64_t(b.width()) * b.height();
    return n;
}

const box2i kWidget(100, 100, 260, 260);
const box2i kWidgetAndMargin(80, 80, 280, 280); // the root's update margin is 20
const box2i kTurning(150, 150, 210, 210);        // the part that changes, well inside the widget
const box2i kNeighbour(300, 120, 320, 140); // outside the widget and its margin, within the
                                            // reach of the emission's coarse levels

// A root with a widget whose middle turns: `relit` marks each turn as such a widget does (the
// middle on the PBR list, the widget on the relight list), otherwise the whole widget is dirtied.
struct TurningRoot {
    explicit TurningRoot(bool relit) : relit(relit) {
        root.add("widget", kWidget, UIElement::drawsPBR, RGBA{90, 120, 150, 30});
        middle = root.add("middle", kTurning, UIElement::drawsPBR, RGBA{200, 40, 40, 0});
        neighbour = root.add("neighbour", kNeighbour, UIElement::drawsPBR, RGBA{20, 20, 20, 0});
        root.doResize(576, 414);
        root.frame();
    }
    void turn(int step) {
        middle->colour = RGBA{uint8_t(40 * step), uint8_t(250 - 30 * step), 90, uint8_t(60 + 20 * step)};
        middle->depth = uint16_t(20000 + 5000 * step);
        if (relit) {
            middle->setDirtyWhole(UILayer::byFlags);
            root.uiContext().dirtyListRelight.addRect(kWidget);
        } else {
            root.getElementById("widget")->setDirtyWhole(UILayer::byFlags);
        }
    }
    void lightNeighbour() {
        neighbour->colour = RGBA{255, 255, 255, 255};
        neighbour->depth = 60000;
        neighbour->setDirtyWhole(UILayer::byFlags);
    }

    bool relit;
    TestRoot root;
    FlatElement* middle;
    FlatElement* neighbour;
};

TEST(Relight, WhileTheMiddleTurnsOnlyItIsCompositedAndTheRestWaits) {
    TurningRoot t(true);
    for (int step = 1; step <= 3; ++step) {
        t.turn(step);
        t.root.windowListener().recomputeDirtyAreas();
        EXPECT_EQ(unionOf(t.root.compositeAreas()), kTurning) << "no margin inside the area to relight";
        EXPECT_LT(pixelsOf(t.root.tiles()), int64_t(kWidget.width()) * kWidget.height());
        t.root.windowListener().onDraw(WindowPixelFormat::ARGB8);
        EXPECT_EQ(unionOf(t.root.deferredAreas()), kWidgetAndMargin) << "the widget and its margin wait";
    }
    t.root.windowListener().recomputeDirtyAreas();
    EXPECT_EQ(unionOf(t.root.settlingAreas()), kWidgetAndMargin);
    EXPECT_EQ(t.root.getDirtyRectangle(), kWidgetAndMargin) << "a frame that only settles is drawn";
    t.root.windowListener().onDraw(WindowPixelFormat::ARGB8);
    EXPECT_TRUE(t.root.deferredAreas().empty());
    t.root.frame();
    EXPECT_TRUE(t.root.tiles().empty()) << "then nothing is left to do";
}

TEST(Relight, OnceTheTurningStopsThePictureIsTheOneWholeChangesMake) {
    TurningRoot relit(true), whole(false);
    for (TurningRoot* t : {&relit, &whole}) {
        for (int step = 1; step <= 4; ++step) {
            t->turn(step);
            t->root.frame();
        }
        t->root.frame();
        t->root.frame();
    }
    EXPECT_TRUE(bytesOf(relit.root.compositedPicture().toRef()) == bytesOf(whole.root.compositedPicture().toRef()));
    EXPECT_TRUE(bytesOf(relit.root.windowBuffer()) == bytesOf(whole.root.windowBuffer()));
}

// What waits is lit from the layers of the frame that owed it, not from those of a later change
// beside it: the neighbour's change reaches the widget's margin through the coarse mipmap
// levels, but whole changes lit the margin before the neighbour changed.
TEST(Relight, WhatWaitsIsLitBeforeAChangeBesideItRedrawsTheLayers) {
    TurningRoot relit(true), whole(false);
    for (TurningRoot* t : {&relit, &whole}) {
        for (int step = 1; step <= 2; ++step) {
            t->turn(step);
            t->root.frame();
        }
        t->lightNeighbour();
        t->root.frame();
    }
    EXPECT_TRUE(bytesOf(relit.root.compositedPicture().toRef()) == bytesOf(whole.root.compositedPicture().toRef()));
    EXPECT_TRUE(bytesOf(relit.root.windowBuffer()) == bytesOf(whole.root.windowBuffer()));
}

} // namespace
} // namespace mivra
