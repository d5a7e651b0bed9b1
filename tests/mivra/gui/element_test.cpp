// The element tree: dispatch of clicks, wheel, moves and keys; visibility; dirtying; drawing
// clips; ids and user pointers.

#include "mivra/gui/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/gui/context.h"
#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;
using testutil::RecordingElement;

constexpr MouseState kNoButtons{};

std::vector<box2i> toVector(const Vec<box2i>& v) { return std::vector<box2i>(v.begin(), v.end()); }

// Both elements hold (60, 70) and share the default z-order. The later sibling gets the click, in
// its own coordinates: 60 - 50, 70 - 50.
TEST(ElementClick, EqualZOrderGoesToTheSiblingAddedLast) {
    FakeRoot f;
    RecordingElement* first = f.add("first", box2i(0, 0, 100, 100));
    RecordingElement* second = f.add("second", box2i(50, 50, 150, 150));
    first->clickAnswer = second->clickAnswer = Click::handledKeepFocus;
    EXPECT_TRUE(f.root->mouseClick(60, 70, MouseButton::left, false, kNoButtons));
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"second:click 10,20"}));
}

TEST(ElementClick, HigherZOrderWinsWhateverTheOrderOfAdding) {
    FakeRoot f;
    RecordingElement* first = f.add("first", box2i(0, 0, 100, 100));
    f.add("second", box2i(0, 0, 100, 100));
    // z-order 5 beats the default of the sibling added after it.
    first->setZOrder(5);
    first->clickAnswer = Click::handledKeepFocus;
    EXPECT_TRUE(f.root->mouseClick(10, 10, MouseButton::left, false, kNoButtons));
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"first:click 10,10"}));
}

TEST(ElementClick, UnhandledStopsAtTheParentWhileTheWheelGoesOnToTheChildBelow) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100));
    RecordingElement* child = f.add("child", box2i(10, 10, 50, 50), UIElement::drawsPBR, parent);
    parent->setZOrder(2);
    child->setZOrder(1); // below its parent: tried after it
    child->clickAnswer = Click::handledKeepFocus;
    child->wheelAnswer = true;

    // The parent is hit first and does not handle the click; the call returns false and the child,
    // which would, is never asked.
    EXPECT_FALSE(f.root->mouseClick(20, 20, MouseButton::left, false, kNoButtons));
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"parent:click 20,20"}));

    f.log.clear();
    EXPECT_TRUE(f.root->mouseWheel(20, 20, 0, 1, kNoButtons));
    // The wheel, by contrast, moves on after the parent declines: the child receives it at local
    // (20 - 10, 20 - 10).
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"parent:wheel 20,20", "child:wheel 10,10"}));
}

TEST(ElementClick, ChildAtItsParentsZOrderIsTriedFirst) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100));
    RecordingElement* child = f.add("child", box2i(10, 10, 50, 50), UIElement::drawsPBR, parent);
    child->clickAnswer = Click::handledKeepFocus;
    // With equal z-order the child is tried before its parent and takes the click.
    EXPECT_TRUE(f.root->mouseClick(20, 20, MouseButton::left, false, kNoButtons));
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"child:click 10,10"}));
}

TEST(ElementClick, AnswersMoveFocusHoverAndDrag) {
    FakeRoot f;
    RecordingElement* a = f.add("a", box2i(0, 0, 10, 10));
    RecordingElement* b = f.add("b", box2i(20, 0, 30, 10));

    a->clickAnswer = Click::handledTakeFocus;
    // handledTakeFocus moves focus but does not set the hovered element.
    f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons);
    EXPECT_EQ(f.context.focused, a);
    EXPECT_EQ(f.context.hovered, nullptr);

    b->clickAnswer = Click::handledKeepFocus;
    f.root->mouseClick(25, 5, MouseButton::left, false, kNoButtons);
    EXPECT_EQ(f.context.focused, a) << "keep focus";

    b->clickAnswer = Click::handledStartDrag;
    f.log.clear();
    f.root->mouseClick(25, 5, MouseButton::left, false, kNoButtons);
    // Starting a drag logs the click first, then hover enters the element, the drag begins, and
    // focus moves last: the old holder exits before the new one enters.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"b:click 5,5", "b:enter", "b:beginDrag", "a:focusExit", "b:focusEnter"}));
    EXPECT_EQ(f.context.dragged, b);
    EXPECT_EQ(f.context.hovered, b);
    EXPECT_EQ(f.context.focused, b);

    // A new drag first stops the one in progress.
    a->clickAnswer = Click::handledStartDrag;
    f.log.clear();
    // A new drag logs stopDrag and exit for the old element before the new one's enter and
    // beginDrag.
    f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons);
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"a:click 5,5", "b:stopDrag", "b:exit", "a:enter", "a:beginDrag",
                                                     "b:focusExit", "a:focusEnter"}));
    EXPECT_EQ(f.context.dragged, a);
}

TEST(ElementClick, FocusFieldIsSetBeforeTheOldElementHearsOfIt) {
    FakeRoot f;
    RecordingElement* a = f.add("a", box2i(0, 0, 10, 10));
    RecordingElement* b = f.add("b", box2i(20, 0, 30, 10));
    a->clickAnswer = b->clickAnswer = Click::handledTakeFocus;
    f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons);
    UIElement* focusedDuringExit = nullptr;
    f.log.probe = [&](const std::string& line) {
        if (line == "a:focusExit") focusedDuringExit = f.context.focused;
    };
    f.root->mouseClick(25, 5, MouseButton::left, false, kNoButtons);
    // `focused` already points at b while a runs its focusExit.
    EXPECT_EQ(focusedDuringExit, b);
}

TEST(ElementClick, EmptyOrInvisibleElementsAreNeverHit) {
    FakeRoot f;
    RecordingElement* empty = f.add("empty", box2i(0, 0, 0, 0));
    RecordingElement* hidden = f.add("hidden", box2i(0, 0, 10, 10));
    empty->clickAnswer = hidden->clickAnswer = Click::handledKeepFocus;
    hidden->setVisibility(false);
    // (0, 0) lies on the zero-size element and (5, 5) in the hidden one. Neither is hit, and
    // nothing is logged.
    EXPECT_FALSE(f.root->mouseClick(0, 0, MouseButton::left, false, kNoButtons));
    EXPECT_FALSE(f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons));
    EXPECT_TRUE(f.log.lines.empty());
}

TEST(ElementClick, InvertedRectangleIsStoredEmptyAndHitNowhere) {
    FakeRoot f;
    RecordingElement* e = f.add("e", box2i(50, 50, 10, 60));
    // The inverted rectangle is stored with maxX raised to minX, which gives zero width, so no x
    // can hit it.
    EXPECT_EQ(e->position(), box2i(50, 50, 50, 60));
    e->clickAnswer = Click::handledKeepFocus;
    for (int x : {-1000, 0, 20, 50, 51, 1000})
        EXPECT_FALSE(f.root->mouseClick(x, 55, MouseButton::left, false, kNoButtons)) << x;
    EXPECT_FALSE(e->contains(-5, 3));
}

TEST(ElementClick, FarAwayRectanglesWrapInsteadOfOverflowing) {
    FakeRoot f;
    // The width INT32_MAX - INT32_MIN does not fit in int32. Hit testing must still find (100,
    // -100) inside the element.
    RecordingElement* e = f.add("e", box2i(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    e->clickAnswer = Click::handledKeepFocus;
    EXPECT_TRUE(f.root->mouseClick(100, -100, MouseButton::left, false, kNoButtons));
    EXPECT_FALSE(f.root->mouseClick(INT32_MAX, 0, MouseButton::left, false, kNoButtons)) << "max is exclusive";
}

TEST(ElementClickDeath, AClickAnswerOutOfRangeStops) {
    FakeRoot f;
    RecordingElement* e = f.add("e", box2i(0, 0, 10, 10));
    // Click(4) is a value outside the answers used here, and dispatching it must abort.
    e->clickAnswer = Click(4);
    EXPECT_DEATH(f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons), "Click out of range");
}

TEST(ElementMove, HoverFollowsThePointerUntilADragFreezesIt) {
    FakeRoot f;
    RecordingElement* a = f.add("a", box2i(0, 0, 10, 10));
    RecordingElement* b = f.add("b", box2i(20, 0, 30, 10));
    EXPECT_TRUE(f.root->mouseMove(5, 5, 1, 0, kNoButtons, false));
    EXPECT_TRUE(f.root->mouseMove(25, 5, 1, 0, kNoButtons, false));
    // Crossing from a to b logs a's exit before b's enter, and each move reaches the hovered
    // element in its local coordinates.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"a:enter", "a:move 5,5", "a:exit", "b:enter", "b:move 5,5"}));
    EXPECT_EQ(f.context.hovered, b);

    a->clickAnswer = Click::handledStartDrag;
    f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons);
    f.log.clear();
    f.root->mouseMove(25, 5, 20, 0, kNoButtons, false);
    // While a is dragged, every move goes to a as a drag, even at (-7, 3) outside it, and hover
    // stays on a.
    f.root->mouseMove(-7, 3, -32, 0, kNoButtons, false);
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"a:drag 25,5", "a:drag -7,3"}));
    EXPECT_EQ(f.context.hovered, a);
}

TEST(ElementMove, OnlyTheTopmostElementUnderThePointerIsHovered) {
    FakeRoot f;
    f.add("below", box2i(0, 0, 10, 10));
    f.add("above", box2i(0, 0, 10, 10));
    EXPECT_TRUE(f.root->mouseMove(5, 5, 0, 0, kNoButtons, false));
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"above:enter", "above:move 5,5"}));
    f.log.clear();
    // The last argument says an earlier handler already claimed the move, so it returns true and
    // no element hears it.
    EXPECT_TRUE(f.root->mouseMove(5, 5, 0, 0, kNoButtons, true)) << "an earlier claim holds";
    EXPECT_TRUE(f.log.lines.empty());
}

TEST(ElementVisibility, HidingAParentHidesItsSubtreeAndShowingRestoresIt) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100));
    RecordingElement* shown = f.add("shown", box2i(0, 0, 10, 10), UIElement::drawsPBR, parent);
    RecordingElement* hidden = f.add("hidden", box2i(20, 0, 30, 10), UIElement::drawsRaw, parent);
    hidden->setVisibility(false);
    // This empties the dirty lists, so only the changes that follow are counted.
    f.pullDirty();

    parent->setVisibility(false);
    EXPECT_FALSE(shown->isEffectivelyVisible());
    EXPECT_TRUE(shown->visibility()) << "own flag untouched";
    Vec<box2i> pbr, raw;
    f.pullDirty(&pbr, &raw);
    // The parent and the shown child changed (both PBR); the hidden child did not change.
    EXPECT_EQ(toVector(pbr), (std::vector<box2i>{box2i(0, 0, 100, 100)}));
    EXPECT_TRUE(raw.empty());

    shown->clickAnswer = Click::handledKeepFocus;
    EXPECT_FALSE(f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons));
    Vec<UIElement*> rawList, pbrList;
    f.root->getDrawLists(rawList, pbrList);
    EXPECT_TRUE(rawList.empty());
    EXPECT_TRUE(pbrList.empty());

    parent->setVisibility(true);
    EXPECT_TRUE(shown->isEffectivelyVisible());
    EXPECT_FALSE(hidden->isEffectivelyVisible());
    f.root->getDrawLists(rawList, pbrList);
    // The parent comes before its child in the PBR list, and the child hidden by its own flag
    // stays out of both lists.
    EXPECT_EQ(std::vector<UIElement*>(pbrList.begin(), pbrList.end()), (std::vector<UIElement*>{parent, shown}));
    EXPECT_TRUE(rawList.empty());
}

TEST(ElementVisibility, HiddenElementsStillGetKeysAndAnimation) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100), UIElement::animated);
    RecordingElement* first = f.add("first", box2i(0, 0, 10, 10), UIElement::animated, parent);
    RecordingElement* second = f.add("second", box2i(0, 0, 10, 10), 0, parent);
    parent->setVisibility(false);
    // Animation ignores visibility, but only elements with the animated flag take part; `second`
    // has none.
    f.root->animate(1.0 / 60, 1.0);
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"parent:animate", "first:animate"}));

    f.log.clear();
    second->keyAnswer = true;
    EXPECT_TRUE(f.root->keyDown(Key::a));
    // keyDown walks the tree in pre-order, from the root down, and stops at the first element that
    // handles the key.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"root:keyDown", "parent:keyDown", "first:keyDown", "second:keyDown"}));
    f.log.clear();
    first->keyAnswer = true;
    EXPECT_TRUE(f.root->keyUp(Key::a));
    // keyUp stops at `first`, so `second` never hears it.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"root:keyUp", "parent:keyUp", "first:keyUp"}));
}

struct LayerCase {
    uint32_t flags;
    UILayer layer;
    bool toPBR;
    bool toRaw;
};

TEST(ElementDirty, TheLayerChoosesTheList) {
    const LayerCase cases[] = {
        {UIElement::drawsPBR, UILayer::byFlags, true, false},
        {UIElement::drawsRaw, UILayer::byFlags, false, true},
        {UIElement::drawsRaw | UIElement::drawsPBR, UILayer::byFlags, true, false},
        {0, UILayer::byFlags, false, false},
        {0, UILayer::raw, false, true},
        {UIElement::drawsPBR, UILayer::raw, false, true},
        {0, UILayer::pbrAndRaw, true, false},
    };
    for (const LayerCase& c : cases) {
        FakeRoot f;
        RecordingElement* e = f.add("e", box2i(10, 20, 30, 40), c.flags);
        f.pullDirty();
        e->setDirty(box2i(1, 2, 3, 4), c.layer);
        Vec<box2i> pbr, raw;
        f.pullDirty(&pbr, &raw);
        // A dirty rectangle is given in local coordinates and shifts by the element's corner, (10,
        // 20): local (1, 2, 3, 4) becomes UI (11, 22, 13, 24).
        const std::vector<box2i> moved{box2i(11, 22, 13, 24)};
        EXPECT_EQ(toVector(pbr), c.toPBR ? moved : std::vector<box2i>{}) << c.flags << " " << uint32_t(c.layer);
        EXPECT_EQ(toVector(raw), c.toRaw ? moved : std::vector<box2i>{}) << c.flags << " " << uint32_t(c.layer);
    }
}

TEST(ElementDirty, MovingDirtiesOldAndNewAreaThenReflows) {
    FakeRoot f;
    struct Reflowing : RecordingElement {
        using RecordingElement::RecordingElement;
        int reflows = 0;
        void reflow() override { ++reflows; }
    };
    auto* e = mallocNew<Reflowing>(&f.context, &f.log, "e");
    f.root->attachChild(e);
    e->setPosition(box2i(0, 0, 10, 10));
    // The first setPosition already caused one reflow, and this empties the dirty list.
    f.pullDirty();
    e->setPosition(box2i(0, 0, 10, 10));
    EXPECT_EQ(e->reflows, 1) << "an equal rectangle does nothing";
    e->setPosition(box2i(5, 0, 15, 10));
    Vec<box2i> pbr;
    f.pullDirty(&pbr);
    EXPECT_EQ(e->reflows, 2);
    // The old box (0, 0, 10, 10) is cut around the new (5, 0, 15, 10): its left part stays, and
    // the new box follows whole.
    EXPECT_EQ(toVector(pbr), (std::vector<box2i>{box2i(0, 0, 5, 10), box2i(5, 0, 15, 10)}));

    e->setZOrder(0);
    // pullDirty appends to `pbr`, so its length counts all that has been pulled. It stays at 2
    // after an unchanged z-order and grows by one when z-order really changes.
    f.pullDirty(&pbr);
    EXPECT_EQ(pbr.length(), 2u) << "an equal z-order dirties nothing";
    e->setZOrder(3);
    f.pullDirty(&pbr);
    EXPECT_EQ(pbr.length(), 3u);
}

TEST(ElementDirtyDeath, ALayerOutOfRangeStops) {
    FakeRoot f;
    RecordingElement* e = f.add("e", box2i(0, 0, 10, 10));
    // UILayer(3) lies outside the layers used here, and setDirtyWhole must abort.
    EXPECT_DEATH(e->setDirtyWhole(UILayer(3)), "UILayer out of range");
}

TEST(ElementDraw, AreasAreClippedToTheVisiblePartAndMadeLocal) {
    FakeRoot f;
    OwnedImage<RGBA> map;
    map.size(100, 80);
    // Partly outside the UI on the right and at the bottom, and at the left and top.
    RecordingElement* right = f.add("right", box2i(90, 70, 120, 95), UIElement::drawsRaw);
    RecordingElement* left = f.add("left", box2i(-10, -5, 20, 15), UIElement::drawsRaw);
    const box2i areas[] = {box2i(0, 0, 100, 80), box2i(5, 5, 5, 50)};
    // The right element (90, 70, 120, 95) shows only 10 by 10 inside the 100 by 80 map. Its
    // sub-image starts at map pixel (90, 70), and the area is clipped to local (0, 0, 10, 10).
    right->renderRaw(map.toRef(), areas);
    EXPECT_EQ(right->lastRawMap.w, 10);
    EXPECT_EQ(right->lastRawMap.h, 10);
    EXPECT_EQ(right->lastRawMap.pixels, &map.pixel(90, 70));
    EXPECT_EQ(right->lastRects, (std::vector<box2i>{box2i(0, 0, 10, 10)}));

    // The left element (-10, -5, 20, 15) shows (0, 0, 20, 15). Clipped areas are relative to that
    // sub-image, not to the element's own corner. The empty area (5, 5, 5, 50) is dropped in both
    // calls.
    left->renderRaw(map.toRef(), areas);
    EXPECT_EQ(left->lastRawMap.pixels, &map.pixel(0, 0)) << "the sub-image starts at the UI's corner";
    EXPECT_EQ(left->lastRawMap.w, 20);
    EXPECT_EQ(left->lastRects, (std::vector<box2i>{box2i(0, 0, 20, 15)}));
}

TEST(ElementDraw, TouchingOrEmptyAreasDrawNothing) {
    FakeRoot f;
    OwnedImage<RGBA> map;
    map.size(100, 80);
    RecordingElement* e = f.add("e", box2i(10, 10, 20, 20), UIElement::drawsRaw);
    RecordingElement* empty = f.add("empty", box2i(0, 0, 0, 0), UIElement::drawsRaw);
    // The first three areas only touch the element's edges, since max is exclusive. The fourth has
    // zero width and the fifth is inverted, so none of them overlaps the element.
    const box2i touching[] = {box2i(0, 0, 10, 80), box2i(20, 0, 30, 80), box2i(10, 20, 20, 30), box2i(12, 12, 12, 18),
                              box2i(15, 15, 11, 19)};
    e->renderRaw(map.toRef(), touching);
    const box2i everything[] = {box2i(0, 0, 100, 80)};
    empty->renderRaw(map.toRef(), everything);
    EXPECT_EQ(e->drawCalls, 0);
    EXPECT_EQ(empty->drawCalls, 0);
}

TEST(ElementDraw, DefaultPBRLookIsACheckerboard) {
    FakeRoot f;
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    diffuse.size(40, 40);
    material.size(40, 40);
    depth.size(40, 40);
    UIElement* e = mallocNew<UIElement>(&f.context, UIElement::drawsPBR);
    f.root->attachChild(e);
    e->setPosition(box2i(4, 4, 36, 36));
    const box2i areas[] = {box2i(0, 0, 40, 40)};
    e->renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), areas);
    // Sub-image coordinates decide the squares: (x ^ y) & 8 at local (8, 0) is dark.
    EXPECT_EQ(diffuse.pixel(4 + 8, 4), (RGBA{100, 100, 100, 0}));
    EXPECT_EQ(diffuse.pixel(4 + 7, 4), (RGBA{150, 150, 150, 0}));
    EXPECT_EQ(diffuse.pixel(4 + 8, 4 + 8), (RGBA{150, 150, 150, 0}));
    EXPECT_EQ(depth.pixel(20, 20).l, 15000);
    EXPECT_EQ(material.pixel(35, 35), (RGBA{128, 25, 128, 255}));
}

TEST(ElementIds, SearchIsDepthFirstPreOrder) {
    FakeRoot f;
    RecordingElement* a = f.add("a", box2i());
    RecordingElement* inner = f.add("x", box2i(), 0, a);
    f.add("x", box2i());
    auto* unnamed = mallocNew<UIElement>(&f.context, 0u);
    inner->attachChild(unnamed);
    // The search goes depth first in pre-order: the "x" under `a` is found before the "x" attached
    // to the root later.
    EXPECT_EQ(f.root->getElementById("x"), inner);
    // An empty id matches `unnamed`, the first element in that order whose id was never set.
    EXPECT_EQ(f.root->getElementById(""), unnamed) << "the first element whose id was never set";
    EXPECT_EQ(f.root->getElementById("nothing"), nullptr);
}

TEST(ElementIds, SixtyThreeCharactersFit) {
    FakeRoot f;
    const std::string longest(63, 'i');
    RecordingElement* e = f.add("", box2i());
    // 63 characters is the longest id kept whole; 64 aborts in the next test.
    e->setId(longest.c_str());
    EXPECT_EQ(std::string(e->id()), longest);
}

TEST(ElementIdsDeath, ALongerIdStops) {
    FakeRoot f;
    RecordingElement* e = f.add("", box2i());
    const std::string tooLong(64, 'i');
    EXPECT_DEATH(e->setId(tooLong.c_str()), "id longer than 63");
}

TEST(ElementUserPointers, ScriptCacheAccessorsUseTheFirstTwoSlots) {
    FakeRoot f;
    RecordingElement* e = f.add("e", box2i());
    EXPECT_EQ(e->scriptClassCache(), nullptr);
    EXPECT_EQ(e->scriptClassGeneration(), 0u);
    int scriptClass = 0;
    e->setScriptClassCache(&scriptClass);
    // 0xFFFFFFFF checks that the generation keeps all 32 bits.
    e->setScriptClassGeneration(0xFFFFFFFFu);
    // The script class cache is the same pointer as user slot 0.
    EXPECT_EQ(e->userPointer(0), &scriptClass);
    EXPECT_EQ(e->scriptClassGeneration(), 0xFFFFFFFFu);
    EXPECT_EQ(e->userPointer(7), nullptr);
}

TEST(ElementVisibility, AChildAttachedToAHiddenParentIsHidden) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100));
    parent->setVisibility(false);
    // A child attached to a hidden parent is effectively hidden from the start, while its own flag
    // stays true.
    RecordingElement* child = f.add("child", box2i(0, 0, 10, 10), UIElement::drawsPBR, parent);
    EXPECT_FALSE(child->isEffectivelyVisible());
    EXPECT_TRUE(child->visibility()) << "own flag untouched";
    child->clickAnswer = Click::handledKeepFocus;
    EXPECT_FALSE(f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons));
    EXPECT_FALSE(f.log.has("child:click 5,5"));

    parent->setVisibility(true);
    EXPECT_TRUE(child->isEffectivelyVisible());
    // Once the parent is shown, the same click reaches the child.
    EXPECT_TRUE(f.root->mouseClick(5, 5, MouseButton::left, false, kNoButtons));
}

TEST(ElementVisibility, ShowingAChildUnderAHiddenParentKeepsItHidden) {
    FakeRoot f;
    RecordingElement* parent = f.add("parent", box2i(0, 0, 100, 100));
    RecordingElement* child = f.add("child", box2i(0, 0, 10, 10), UIElement::drawsPBR, parent);
    child->setVisibility(false);
    parent->setVisibility(false);
    f.pullDirty();
    child->setVisibility(true);
    EXPECT_TRUE(child->visibility());
    EXPECT_FALSE(child->isEffectivelyVisible()) << "the parent is still hidden";
    Vec<box2i> pbr;
    f.pullDirty(&pbr);
    // The child's effective visibility stays hidden, so nothing is dirtied and it stays out of the
    // draw lists.
    EXPECT_TRUE(pbr.empty()) << "its effective visibility did not change";
    Vec<UIElement*> rawList, pbrList;
    f.root->getDrawLists(rawList, pbrList);
    EXPECT_TRUE(pbrList.empty());
    // An element without a parent answers to its own flag alone.
    RecordingElement* loose = mallocNew<RecordingElement>(&f.context, &f.log, "loose");
    loose->setVisibility(false);
    EXPECT_FALSE(loose->isEffectivelyVisible());
    loose->setVisibility(true);
    EXPECT_TRUE(loose->isEffectivelyVisible());
    // The loose element was never attached to the tree, so the test frees it itself.
    destroyFree(loose);
}

} // namespace
} // namespace mivra
