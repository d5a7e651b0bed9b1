// The console widget in a context without a window: opening and closing through the focus, keys
// open or closed, the pointer in cell coordinates, settling after close, and the buffer's opacity.

#include <gtest/gtest.h>

#include <memory>

#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/velmor/os/consoleclient.h"
#include "velmor/os/console.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::Click;
using mivra::Key;
using Scene = VelmorOSLogic::Scene;

// An editor of 576 x 414 holding the console, drawn by hand.
class Editor {
public:
    Editor() : client(mivra::createClient<testutil::ConsoleClient>(testutil::numberedPresets(11))) {
        root.root->setPosition(box2i(0, 0, 576, 414));
        widget = mivra::mallocNew<UIVelmorConsole>(&root.context, *client);
        widget->predefinedPalette = 6;
        root.root->attachChild(widget);
        colour.size(576, 414);
        opacity.size(576, 414);
    }

    // What the hint does: the focus moves to the console.
    void open() {
        root.context.focused = widget;
        widget->onFocusEnter();
    }
    void animate(double seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5); ++i) widget->onAnimate(0.1, 0.0);
    }
    // A drawing worker's pass over the widget's buffers.
    void draw() { widget->onDrawBufferedRaw(colour.toRef(), opacity.toRef()); }
    void openToMenu() {
        widget->repositionSelf(1.0f);
        open();
        animate(2.1);
        widget->onAnimate(0.0, 0.0);
        draw();
    }
    void click(int x, int y) { lastClick = widget->onMouseClick(x, y, mivra::MouseButton::left, false, {}); }
    bool focused() const { return root.context.focused == widget; }
    int current() const { return client->presetBank().currentPreset(); }

    mivra::testutil::FakeRoot root;
    testutil::ClientPtr client;
    UIVelmorConsole* widget; // owned by the root
    mivra::OwnedImage<mivra::RGBA> colour;
    mivra::OwnedImage<mivra::L8> opacity;
    Click lastClick = Click::unhandled;
};

// What the widget's console options show on the program's border (0, 0, 0, 245): a vignette
// towards (0, 0, 20, 255) of amount 0.35 over 1.05 half-diagonals (372.4 pixels from the centre
// (287.5, 206.5)), and sub-pixel stripes (8 more of red, green or blue by column on two rows of
// three). Rows 0 and 1 lie outside the chroma dither (rows 2 to 7 of every 8 at scale 2).
TEST(ConsoleWidget, ShowsTheVignetteAndTheTelevisionStripes) {
    Editor e;
    EXPECT_EQ(e.widget->console().columns(), 32);
    EXPECT_EQ(e.widget->console().rows(), 20);
    e.openToMenu();
    const auto at = [&](int x, int y) { return e.colour.scanline(y)[x]; };
    // Corner: 354.0 / 372.4 of the way, blend 0.333: blue 6.65, alpha 248.3. Middle of the top:
    // 206.5 / 372.4, blend 0.194: blue 3.9, alpha 246.9.
    EXPECT_EQ(at(0, 0), (mivra::RGBA{0, 0, 6, 248}));
    EXPECT_EQ(at(288, 0), (mivra::RGBA{0, 0, 3, 246}));
    // The stripe of row 1 is blended as well: 8 x (1 - 0.194) = 6.4 more of the lit channel,
    // 6 or 7 after truncation; the others as on row 0.
    for (int x = 285; x < 291; ++x) {
        const mivra::RGBA plain = at(x, 0), striped = at(x, 1);
        for (int ch = 0; ch < 3; ++ch) {
            const int difference = int((&striped.r)[ch]) - int((&plain.r)[ch]);
            if (ch == x % 3)
                EXPECT_TRUE(difference == 6 || difference == 7) << x << ", channel " << ch << ": " << difference;
            else
                EXPECT_EQ(difference, 0) << x << ", channel " << ch;
        }
    }
}

TEST(ConsoleWidget, KeepsItsPlaceUntilTheFirstRepositionThenCoversTheParentHidden) {
    Editor e;
    e.widget->setPosition(box2i(5, 6, 7, 8));
    e.widget->repositionSelf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.widget->position(), box2i(5, 6, 7, 8));
    EXPECT_TRUE(e.widget->visibility());
    e.widget->repositionSelf(1.0f);
    EXPECT_EQ(e.widget->position(), box2i(0, 0, 576, 414));
    EXPECT_FALSE(e.widget->visibility());
    e.open();
    EXPECT_TRUE(e.widget->isOpen());
    EXPECT_TRUE(e.widget->visibility());
}

TEST(ConsoleWidget, BootRunsOnlyWhileOpen) {
    Editor e;
    e.widget->repositionSelf(1.0f);
    e.animate(3.0);
    EXPECT_EQ(e.widget->logic().scene(), Scene::boot);
    e.open();
    e.animate(2.1);
    EXPECT_EQ(e.widget->logic().scene(), Scene::mainMenu);
}

TEST(ConsoleWidget, PointerToCellFollowsTheLayout) {
    Editor e;
    e.openToMenu();
    EXPECT_EQ(e.widget->console().scaleX(), 2);
    e.click(100, 100);
    EXPECT_EQ(e.lastClick, Click::handledTakeFocus);
    EXPECT_EQ(e.widget->pointerColumn(), 4); // (100 - 32) div 16
    EXPECT_EQ(e.widget->pointerRow(), 3);    // (100 - 47) div 16
    EXPECT_TRUE(e.widget->isOpen());
}

TEST(ConsoleWidget, AClickOutsideTheGridCloses) {
    Editor e;
    e.openToMenu();
    e.click(10, 10);
    EXPECT_EQ(e.lastClick, Click::handledKeepFocus);
    EXPECT_FALSE(e.focused());
    EXPECT_FALSE(e.widget->isOpen());
    EXPECT_FALSE(e.widget->visibility());
}

TEST(ConsoleWidget, EscapeInTheMenuClosesAndReopeningShowsTheMenu) {
    Editor e;
    e.openToMenu();
    EXPECT_TRUE(e.widget->onKeyDown(Key::escape));
    EXPECT_EQ(e.widget->logic().scene(), Scene::exit);
    EXPECT_FALSE(e.focused());
    EXPECT_FALSE(e.widget->isOpen());
    e.open();
    EXPECT_EQ(e.widget->logic().scene(), Scene::mainMenu);
}

// Closed from the main menu, the console still gets the program's keys that no other element took
// (the tree's key dispatch visits hidden elements too), and they drive the program unseen: Enter
// on "Presets" opens the browser on the current preset 0, the arrows move the selection, Enter
// loads the selected preset and flashes for 0.5 s, Escape goes back to the menu and from there to
// the exit scene, which the next opening turns into the menu. Other keys still go to the host.
TEST(ConsoleWidget, KeysReachingTheClosedConsoleDriveTheProgramUnseen) {
    Editor e;
    e.openToMenu();
    e.root.context.looseFocus();
    ASSERT_FALSE(e.widget->isOpen());
    const struct {
        Key key;
        Scene scene;
        int selection; // in the preset browser
        int current;   // the bank's current preset
        double flash;  // seconds; no frame runs between the keys to shorten it
    } steps[] = {
        {Key::enter, Scene::presets, 0, 0, 0.0},
        {Key::downArrow, Scene::presets, 1, 0, 0.0},
        {Key::downArrow, Scene::presets, 2, 0, 0.0},
        {Key::upArrow, Scene::presets, 1, 0, 0.0},
        {Key::downArrow, Scene::presets, 2, 0, 0.0},
        {Key::enter, Scene::presets, 2, 2, 0.5},
        {Key::escape, Scene::mainMenu, 2, 2, 0.5},
        {Key::escape, Scene::exit, 2, 2, 0.5},
    };
    for (const auto& s : steps) {
        const int step = int(&s - steps);
        EXPECT_TRUE(e.root.root->keyDown(s.key)) << "step " << step;
        EXPECT_EQ(e.widget->logic().scene(), s.scene) << "step " << step;
        EXPECT_EQ(e.widget->logic().presetSelection(), s.selection) << "step " << step;
        EXPECT_EQ(e.current(), s.current) << "step " << step;
        EXPECT_EQ(e.widget->logic().flashTime(), s.flash) << "step " << step;
        EXPECT_FALSE(e.widget->isOpen()) << "step " << step;
        EXPECT_FALSE(e.widget->visibility()) << "step " << step;
        EXPECT_FALSE(e.focused()) << "step " << step;
    }
    EXPECT_FALSE(e.root.root->keyDown(Key::a)) << "not the program's: the host gets it";
    e.open();
    EXPECT_EQ(e.widget->logic().scene(), Scene::mainMenu);
}

// The boot screen plays during the first two seconds of the first opening, unless an Escape
// reached the closed console before: then the first opening shows the main menu at once.
TEST(ConsoleWidget, EscapeBeforeTheFirstOpeningSkipsTheBootScreen) {
    Editor e;
    e.widget->repositionSelf(1.0f);
    ASSERT_EQ(e.widget->logic().scene(), Scene::boot);
    EXPECT_TRUE(e.root.root->keyDown(Key::escape));
    EXPECT_EQ(e.widget->logic().scene(), Scene::mainMenu);
    EXPECT_FALSE(e.widget->isOpen());
    EXPECT_FALSE(e.widget->visibility());
    e.open();
    e.widget->onAnimate(0.1, 0.0); // the boot screen would stay for 2 s
    EXPECT_EQ(e.widget->logic().scene(), Scene::mainMenu);
    EXPECT_NEAR(e.widget->logic().timeInScene(), 0.1, 1e-12);
}

TEST(ConsoleWidget, OnlyTheProgramsKeysAreHandled) {
    Editor e;
    e.openToMenu();
    EXPECT_FALSE(e.widget->onKeyDown(Key::a));
    EXPECT_FALSE(e.widget->onKeyDown(Key::space));
    EXPECT_TRUE(e.widget->onKeyDown(Key::leftArrow));
}

TEST(ConsoleWidget, SettlesForOneSecondAfterClosing) {
    Editor e;
    e.openToMenu();
    e.root.context.looseFocus();
    const double idleAtClose = e.widget->logic().idleTime();
    e.animate(0.5);
    EXPECT_NEAR(e.widget->logic().idleTime(), idleAtClose + 0.5, 1e-9); // still updated
    e.animate(1.0);
    EXPECT_NEAR(e.widget->closedTime(), 1.5, 1e-9);
    const double idle = e.widget->logic().idleTime();
    e.animate(1.0);
    EXPECT_EQ(e.widget->logic().idleTime(), idle); // stopped
    e.open();
    e.widget->onAnimate(0.1, 0.0);
    EXPECT_EQ(e.widget->closedTime(), 0.0);
}

TEST(ConsoleWidget, MovesWithinACellReachTheProgramOnceAndLeavingOnce) {
    Editor e;
    e.openToMenu();
    e.widget->onMouseMove(100, 100, 0, 0, {});
    EXPECT_EQ(e.widget->logic().idleTime(), 0.0);
    e.widget->onAnimate(0.1, 0.0);
    e.widget->onMouseMove(101, 102, 1, 2, {}); // same cell: no program call
    EXPECT_NEAR(e.widget->logic().idleTime(), 0.1, 1e-9);
    e.widget->onMouseMove(5, 5, 0, 0, {});
    EXPECT_EQ(e.widget->pointerColumn(), -1);
    EXPECT_EQ(e.widget->pointerRow(), -1);
}

TEST(ConsoleWidget, WheelIsPassedOnOutsideTheGrid) {
    Editor e;
    e.openToMenu();
    e.widget->onKeyDown(Key::enter);
    EXPECT_TRUE(e.widget->onMouseWheel(2, 2, 0, -3, {}));
    EXPECT_EQ(e.widget->logic().presetScroll(), 3);
}

TEST(ConsoleWidget, DrawingCopiesAlphaAndAnIdleFrameWritesNothing) {
    Editor e;
    e.openToMenu();
    // The first draw covered everything: opacity is the colour's alpha everywhere.
    for (int y = 0; y < 414; ++y)
        for (int x = 0; x < 576; ++x)
            ASSERT_EQ(e.opacity.scanline(y)[x].l, e.colour.scanline(y)[x].a) << x << "," << y;
    EXPECT_TRUE(e.widget->dirtyRect().empty());

    e.colour.scanline(5)[5] = {1, 2, 3, 4};
    e.widget->onAnimate(0.1, 0.0);
    e.draw();
    EXPECT_EQ(e.colour.scanline(5)[5], (mivra::RGBA{1, 2, 3, 4}));
}

TEST(ConsoleWidget, EventsDirtyTheRawLayerAroundTheChange) {
    Editor e;
    e.openToMenu();
    e.root.pullDirty();
    e.widget->onKeyDown(Key::downArrow);
    mivra::Vec<box2i> raw;
    e.root.pullDirty(nullptr, &raw);
    ASSERT_GT(raw.length(), 0u);
    for (const box2i& r : raw) EXPECT_EQ(box2i(0, 0, 576, 414).intersection(r), r);
    // The menu rows (8 to 12) at scale 2 and offset 47 lie within what was dirtied.
    box2i all = raw[0];
    for (const box2i& r : raw) all = all.expand(r);
    EXPECT_LE(all.minY, 47 + 8 * 16);
    EXPECT_GE(all.maxY, 47 + 12 * 16);
}

// The grid at scale 2 with offsets 32 and 47: cells of 16 pixels from (32, 47) to (544, 367). The
// pointer cell follows each move; outside the grid it is (-1, -1).
TEST(ConsoleWidget, PointerToCellAtTheGridsEdgesAndCorners) {
    Editor e;
    e.openToMenu();
    ASSERT_EQ(e.widget->console().offsetX(), 32);
    ASSERT_EQ(e.widget->console().offsetY(), 47);
    const struct {
        int x, y;
        int column, row;
        const char* why;
    } moves[] = {
        {32, 47, 0, 0, "the grid's first pixel"},
        {47, 62, 0, 0, "the first cell's last pixel"},
        {48, 63, 1, 1, "the second cell on both axes"},
        {300, 200, 16, 9, "(268 div 16, 153 div 16)"},
        {543, 366, 31, 19, "the last cell's last pixel"},
        {31, 100, -1, -1, "left of the grid"},
        {20, 100, -1, -1, "12 left of the grid: not column 0"},
        {100, 46, -1, -1, "above the grid"},
        {100, 40, -1, -1, "7 above the grid: not row 0"},
        {544, 100, -1, -1, "column 32 is past the grid"},
        {100, 367, -1, -1, "row 20 is past the grid"},
        {100, 400, -1, -1, "row 22: past the 20 rows although within 32"},
        {-20, -20, -1, -1, "outside the editor"},
    };
    for (const auto& m : moves) {
        e.widget->onMouseMove(300, 200, 0, 0, {}); // a cell inside first, so that every move is a change
        e.widget->onMouseMove(m.x, m.y, 0, 0, {});
        EXPECT_EQ(e.widget->pointerColumn(), m.column) << m.why;
        EXPECT_EQ(e.widget->pointerRow(), m.row) << m.why;
    }
}

} // namespace
} // namespace velmor
