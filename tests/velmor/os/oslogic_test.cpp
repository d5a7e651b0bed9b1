// The console program driven without a window: scenes as golden grid dumps, and the menu, preset
// browser and scroll bar behaviour checked cell by cell.

#include <gtest/gtest.h>

#include <memory>

#include "consolix/console.h"
#include "consolix/palette.h"
#include "mivra/core/nogc.h"
#include "tests/consolix/testutil.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/velmor/os/consoleclient.h"
#include "tests/velmor/os/griddump.h"
#include "velmor/os/oslogic.h"

namespace velmor {
namespace {

using consolix::testutil::cellsText;
using consolix::testutil::rowText;
using mivra::Key;
using Scene = VelmorOSLogic::Scene;

// A console program run with no window: a fake root, a client holding the given presets, and the
// logic drawing into a grid that the tests read back.
class Program {
public:
    // Members are built in declaration order, so root, client, title and palette exist before
    // logic, the last member, is given them. Tests that change title or palette after construction
    // see the change on the next frame.
    explicit Program(std::vector<std::string> presets, std::string_view name = "Corvane Shifter")
        : client(mivra::createClient<testutil::ConsoleClient>(std::move(presets), name)),
          logic(*client, &root.context, title, palette) {
        // The grid is set up before the console opens; while closed, the boot's clock does not
        // run.
        consolix::testutil::makeGrid(console);
        logic.setOpen(true);
    }

    // Column and row -1 mean no pointer over the grid; a cell given here is drawn inverted.
    void tick(double dt, int column = -1, int row = -1) { logic.update(console, dt, column, row); }
    // Runs frames of 0.1 s until `seconds` of scene time have passed.
    void run(double seconds) {
        // Rounding rather than truncating the frame count keeps a product that falls just short of
        // a whole number from losing a frame; run(2.1) is 21 frames, past the boot's 2 s.
        for (int i = 0; i < int(seconds * 10 + 0.5); ++i) tick(0.1);
    }
    void key(Key k) { logic.keypress(console, k, -1, -1); }
    void keys(Key k, int times) {
        for (int i = 0; i < times; ++i) key(k);
    }
    // Boot played through, main menu on screen.
    void toMenu() {
        run(2.1);
        tick(0.0);
    }
    void toPresets() {
        toMenu();
        // Enter on the first menu item, Presets, opens the browser with entry 0 selected.
        key(Key::enter);
    }
    std::string row(int y) const { return rowText(console, y); }
    int current() const { return client->presetBank().currentPreset(); }

    mivra::testutil::FakeRoot root;
    testutil::ClientPtr client;
    std::string title;
    // A palette index; values above 7 or below 0 are clamped, as the palette test shows.
    int32_t palette = 6;
    consolix::CSX_Console console;
    VelmorOSLogic logic;
};

// VELMOR_OS_GOLDEN_DIR comes from the build; a screen with no reference file fails once and has
// its file written.
void expectGolden(const Program& p, const std::string& name) {
    std::string message;
    EXPECT_TRUE(testutil::matchesGridGolden(VELMOR_OS_GOLDEN_DIR, name, testutil::gridDump(p.console), &message))
        << message;
}

// ---- Golden screens ----

struct Screen {
    const char* name;
    int presets;
    void (*drive)(Program&);
};

// Each screen is driven on a fresh program with that many numbered presets, and its name is both
// the golden file and the key kCellRuns uses. The boot times step by 0.2 s so that each layer of
// the boot bar appears in turn.
const Screen kScreens[] = {
    {"boot_0_1", 11, [](Program& p) { p.run(0.1); }},
    {"boot_0_3", 11, [](Program& p) { p.run(0.3); }},
    {"boot_0_5", 11, [](Program& p) { p.run(0.5); }},
    {"boot_0_7", 11, [](Program& p) { p.run(0.7); }},
    {"boot_0_9", 11, [](Program& p) { p.run(0.9); }},
    {"boot_frame_1_6", 11, [](Program& p) { p.run(1.6); }},
    {"menu", 11, [](Program& p) { p.toMenu(); }},
    {"menu_exit_selected", 11, [](Program& p) { p.toMenu(); p.key(Key::upArrow); }},
    {"presets_11", 11, [](Program& p) { p.toPresets(); }},
    {"presets_11_back_selected", 11, [](Program& p) { p.toPresets(); p.key(Key::upArrow); }},
    {"presets_11_loaded_4", 11, [](Program& p) { p.toPresets(); p.keys(Key::downArrow, 4); p.key(Key::enter); }},
    {"presets_1", 1, [](Program& p) { p.toPresets(); }},
    {"presets_4", 4, [](Program& p) { p.toPresets(); }},
    {"presets_5", 5, [](Program& p) { p.toPresets(); }},
    {"presets_6", 6, [](Program& p) { p.toPresets(); }},
    {"presets_7", 7, [](Program& p) { p.toPresets(); }},
};

class ProgramScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(ProgramScreens, MatchGoldenDump) {
    Program p(testutil::numberedPresets(GetParam().presets));
    GetParam().drive(p);
    expectGolden(p, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Console, ProgramScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return consolix::testutil::testName(info.param.name); });

// Cells of the golden screens worked from the program's rules: the boot bar's layers (1 after 0.2 s,
// 2 after 0.4, 3 after 0.6, 4 after 0.8; 5, the sparkle, on for the first 0.2 s of every 0.4), the
// frame over the boot picture after 1.5 s, and the colours of the menus (item 3, selected 11,
// header 12, version and hint 4 with arrows 12, the current preset on 4) and the scroll bar's
// thumb at row int(4.5 + 11 x scroll / 6).
struct CellRun {
    const char* screen;
    int x, y;
    const char* text;
    int colour; // background << 4 | foreground of every cell of the run; -1: not checked
};

// Worked from the rules: at 0.3 s layer 1 fills columns 13 to 16 of row 16, and the sparkle at
// (26, 1) is off, being on only in the first 0.2 s of each 0.4 s, so it is back at 0.5 s. With
// entry 4 loaded, entry k sits at row 4 + 2 x (k - scroll), so Preset 5 is on row 12, blue
// background 4 with selected foreground 11 (0x4b). Scroll 0 puts the thumb at row int(4.5) = 4;
// scroll 6 puts it at int(15.5) = 15.
const CellRun kCellRuns[] = {
    {"boot_0_1", 13, 16, " ", -1},
    {"boot_0_1", 26, 1, "\\", -1},
    {"boot_0_3", 13, 16, "\u2592\u2592\u2592\u2592 ", -1},
    {"boot_0_3", 26, 1, " ", -1},
    {"boot_0_5", 17, 16, "\u2593\u2593 ", -1},
    {"boot_0_5", 26, 1, "\\", -1},
    {"boot_0_7", 17, 16, "\u2593\u2593\u2593\u2593 ", -1},
    {"boot_0_9", 21, 16, "\u2588\u2588", -1},
    {"boot_0_9", 0, 0, "\u250C", -1},
    {"boot_frame_1_6", 0, 0, "\u259B\u2580", 0x0f},
    {"menu", 7, 8, "\u2192 Presets", 0x0b},
    {"menu", 9, 10, "Reset UI Size", 0x03},
    {"menu", 2, 2, "CORVANE SHIFTER", 0x0c},
    {"menu", 2, 3, "v", 0x04},
    {"menu", 1, 17, "\u2500\u2500", 0x0f},
    {"menu", 2, 18, "\u2191", 0x0c},
    {"menu", 3, 18, "Up ", 0x04},
    {"menu", 13, 18, "Browse presets", 0x04},
    {"menu_exit_selected", 7, 12, "\u2192 Exit", 0x0b},
    {"menu_exit_selected", 9, 8, "Presets", 0x03},
    {"menu_exit_selected", 13, 18, "Exit to plug-in", 0x04},
    {"presets_11_loaded_4", 2, 2, "PRESETS", 0x0c},
    {"presets_11_loaded_4", 10, 2, "(11 found)", 0x04},
    {"presets_11_loaded_4", 2, 12, "\u2192 ", 0x0b},
    {"presets_11_loaded_4", 4, 12, "Preset 5", 0x4b},
    {"presets_11_loaded_4", 25, 12, "CUR", 0x04},
    {"presets_11_loaded_4", 4, 6, "Preset 2", 0x03},
    {"presets_11_loaded_4", 4, 16, "...", 0x03},
    {"presets_11_loaded_4", 30, 3, "\u25B2", 0x0f},
    {"presets_11_loaded_4", 30, 4, "\u25A0", 0x0f},
    {"presets_11_loaded_4", 30, 5, "\u2591", 0x08},
    {"presets_11_loaded_4", 30, 16, "\u25BC", 0x0f},
    {"presets_11_loaded_4", 13, 18, "Load preset 5/11", 0x04},
    {"presets_11_back_selected", 30, 15, "\u25A0", 0x0f},
    {"presets_11_back_selected", 30, 4, "\u2591", 0x08},
    {"presets_11_back_selected", 4, 14, "Back to Menu", 0x0b},
    {"presets_11_back_selected", 13, 18, "Back to menu", 0x04},
};

// Each run replays its screen on a fresh program, found by name; a misspelt screen name stops the
// test there.
TEST(ProgramScreens, CellsWorkedFromTheRules) {
    for (const CellRun& run : kCellRuns) {
        const Screen* screen = nullptr;
        for (const Screen& s : kScreens)
            if (std::string(s.name) == run.screen) screen = &s;
        ASSERT_NE(screen, nullptr) << run.screen;
        Program p(testutil::numberedPresets(screen->presets));
        screen->drive(p);
        const std::string text = run.text;
        int n = 0; // code points: bytes that do not continue a UTF-8 sequence
        for (char c : text) n += (uint8_t(c) & 0xC0) != 0x80;
        EXPECT_EQ(cellsText(p.console, run.x, run.y, n), text) << run.screen << " at " << run.x << ", " << run.y;
        if (run.colour < 0) continue;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(p.console.cell(run.x + i, run.y).colour, run.colour)
                << run.screen << " at " << run.x + i << ", " << run.y;
    }
}

// ---- Boot ----

TEST(ProgramBoot, LeavesAfterTwoSecondsOpenAndNotWhileClosed) {
    // Closed, the boot keeps timeInScene at 0 however long it runs. Once opened, 19 frames (1.9 s)
    // stay in boot, and two more (2.1 s) reach the menu.
    Program p(testutil::numberedPresets(11));
    p.logic.setOpen(false);
    p.run(5.0);
    EXPECT_EQ(p.logic.scene(), Scene::boot);
    EXPECT_EQ(p.logic.timeInScene(), 0.0);
    p.logic.setOpen(true);
    p.run(1.9);
    EXPECT_EQ(p.logic.scene(), Scene::boot);
    p.run(0.2);
    EXPECT_EQ(p.logic.scene(), Scene::mainMenu);
}

TEST(ProgramBoot, AClickOrEscapeSkipsIt) {
    Program a(testutil::numberedPresets(11));
    // The click is taken, so click returns true, and it ends the boot at once.
    EXPECT_TRUE(a.logic.click(a.console, 5, 5));
    EXPECT_EQ(a.logic.scene(), Scene::mainMenu);
    Program b(testutil::numberedPresets(11));
    b.key(Key::escape);
    EXPECT_EQ(b.logic.scene(), Scene::mainMenu);
}

// ---- Main menu ----

TEST(ProgramMenu, ArrowKeysWrap) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    // The menu has three items, so three downs from 0 come back to 0, and one up from 0 wraps to
    // Exit, item 2, at row 12.
    p.keys(Key::downArrow, 3);
    EXPECT_EQ(p.logic.mainMenuSelection(), 0);
    p.key(Key::upArrow);
    EXPECT_EQ(p.logic.mainMenuSelection(), 2);
    EXPECT_EQ(cellsText(p.console, 7, 12, 6), "→ Exit");
}

// Column 6 on the Presets row and column 30 on row 9 do nothing, while column 29 on row 9 opens
// the browser. So the item reaches column 29 and covers row 9 as well as its own row 8.
TEST(ProgramMenu, ClickActivatesOnlyWithinItsColumns) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    p.logic.click(p.console, 6, 8);
    p.logic.click(p.console, 30, 9);
    EXPECT_EQ(p.logic.scene(), Scene::mainMenu);
    p.logic.click(p.console, 29, 9);
    EXPECT_EQ(p.logic.scene(), Scene::presets);
}

// The second item, Reset UI Size, asks the root once for 576 x 414 and leaves the menu as it is.
TEST(ProgramMenu, ResetUISizeAsksForTheDefaultSizeAndStays) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    p.key(Key::downArrow);
    p.key(Key::enter);
    ASSERT_EQ(p.root.resizeRequests.size(), 1u);
    EXPECT_EQ(p.root.resizeRequests[0], mivra::vec2i(576, 414));
    EXPECT_EQ(p.logic.scene(), Scene::mainMenu);
}

TEST(ProgramMenu, ExitAndEscapeLeaveTheProgram) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    p.key(Key::escape);
    EXPECT_EQ(p.logic.scene(), Scene::exit);
    // Row 8 held "→ Presets"; in the exit scene all 32 of its columns are blank.
    EXPECT_EQ(p.row(8), std::string(32, ' ')); // nothing but the blank grid
    Program q(testutil::numberedPresets(11));
    q.toMenu();
    q.key(Key::upArrow);
    q.key(Key::enter);
    EXPECT_EQ(q.logic.scene(), Scene::exit);
}

TEST(ProgramMenu, HeaderIsTheTitleOrTheUpperCasedNameCutTo15) {
    // The 22-character name is upper-cased and cut to its first 15 characters, "CORVANE SHIFTER".
    Program p(testutil::numberedPresets(11), "Corvane shifter deluxe");
    p.toMenu();
    EXPECT_EQ(cellsText(p.console, 2, 2, 16), "CORVANE SHIFTER ");
    EXPECT_EQ(cellsText(p.console, 2, 3, 8), "v1.4.12 ");
    // The title is markup, cut to 15 bytes before it is interpreted.
    p.title = "<red>My</red>OS console";
    p.tick(0.0);
    // The first 15 bytes are "<red>My</red>OS", which prints as "MyOS" with "My" in foreground
    // index 1; the header's other cells are blank.
    EXPECT_EQ(cellsText(p.console, 2, 2, 6), "MyOS  ");
    EXPECT_EQ(p.console.cell(2, 2).colour & 15, 1);
}

TEST(ProgramMenu, SelectionArrowBlinksAfterOneSecondIdle) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    p.key(Key::downArrow);
    // After 0.9 s idle there is no blink yet, and after 1.1 s the arrow blinks. A key press
    // restarts the idle time, so the arrow, now at row 12, is steady again.
    p.tick(0.9);
    EXPECT_EQ(p.console.cell(7, 10).style, 0);
    p.tick(0.2);
    EXPECT_EQ(p.console.cell(7, 10).glyph, U'→');
    EXPECT_EQ(p.console.cell(7, 10).style, consolix::CSX_BLINK);
    p.key(Key::downArrow);
    EXPECT_EQ(p.console.cell(7, 12).style, 0);
}

TEST(ProgramMenu, PointerCellShowsInverted) {
    Program p(testutil::numberedPresets(11));
    p.toMenu();
    const uint8_t plain = p.console.cell(20, 5).colour;
    // The pointer cell has its two nibbles swapped, so background and foreground change places;
    // 0x0f would become 0xf0.
    p.tick(0.0, 20, 5);
    EXPECT_EQ(p.console.cell(20, 5).colour, uint8_t(plain << 4 | plain >> 4));
}

// ---- Preset browser ----

TEST(ProgramPresets, HeaderAndScrollLimitWithTheFactoryCount) {
    Program p(testutil::numberedPresets(11));
    // Twelve entries (11 presets and Back to Menu) against six visible rows give a scroll limit of
    // 12 - 6 = 6. A wheel of -100 scrolls down and stops there, and the "..." at row 16 goes, as
    // nothing is hidden below.
    p.toPresets();
    EXPECT_EQ(cellsText(p.console, 2, 2, 18), "PRESETS (11 found)");
    EXPECT_EQ(cellsText(p.console, 4, 16, 3), "...");
    EXPECT_EQ(p.console.cell(30, 3).glyph, U'▲');
    p.logic.mouseWheel(p.console, -100, -1, -1);
    EXPECT_EQ(p.logic.presetScroll(), 6);
    EXPECT_EQ(cellsText(p.console, 4, 16, 3), "   ");
}

TEST(ProgramPresets, UpFromTheFirstSelectsBackToMenuAndDownWrapsBack) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    EXPECT_EQ(p.logic.presetSelection(), 0);
    // Up from entry 0 wraps to Back to Menu, index 11, and scrolls to 6, so that entry shows at
    // row 4 + 2 x (11 - 6) = 14.
    p.key(Key::upArrow);
    EXPECT_EQ(p.logic.presetSelection(), 11);
    EXPECT_EQ(p.logic.presetScroll(), 6);
    EXPECT_EQ(cellsText(p.console, 2, 14, 14), "→ Back to Menu");
    p.key(Key::downArrow);
    EXPECT_EQ(p.logic.presetSelection(), 0);
    EXPECT_EQ(p.logic.presetScroll(), 0);
}

TEST(ProgramPresets, EnterLoadsFlashesAndKeepsTheNeighboursVisible) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    p.keys(Key::downArrow, 4);
    // Enter loads the selected entry 4 (Preset 5). The scroll stays 0 since entry 5 is still
    // shown, and a 0.5 s flash sets palette colour 0's alpha to 200; after 0.6 s the alpha is 245.
    p.key(Key::enter);
    EXPECT_EQ(p.current(), 4);
    EXPECT_EQ(p.logic.presetScroll(), 0);
    EXPECT_EQ(p.logic.flashTime(), 0.5);
    EXPECT_EQ(p.console.paletteColor(0).a, 200);
    EXPECT_EQ(cellsText(p.console, 24, 12, 4), " CUR");
    EXPECT_EQ(p.console.cell(4, 12).colour >> 4, 4); // the current preset's name on blue
    p.tick(0.3);
    EXPECT_EQ(p.console.paletteColor(0).a, 200);
    p.tick(0.3);
    EXPECT_EQ(p.console.paletteColor(0).a, 245);

    p.key(Key::downArrow);
    // Loading entry 5 scrolls by one so that the entry after it, Preset 7 at index 6, shows at row
    // 4 + 2 x (6 - 1) = 14.
    p.key(Key::enter);
    EXPECT_EQ(p.current(), 5);
    EXPECT_EQ(p.logic.presetScroll(), 1);
    EXPECT_EQ(cellsText(p.console, 4, 14, 8), "Preset 7");
}

TEST(ProgramPresets, WheelScrollsWithinTheLimitsAndKeepsTheSelection) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    // Positive wheel steps scroll up and stop at 0, and negative ones scroll down to at most 6: -3
    // gives 3, -10 stops at 6, +2 gives 4. The selection stays on entry 0 throughout.
    p.logic.mouseWheel(p.console, 1, -1, -1);
    EXPECT_EQ(p.logic.presetScroll(), 0);
    p.logic.mouseWheel(p.console, -3, -1, -1);
    EXPECT_EQ(p.logic.presetScroll(), 3);
    p.logic.mouseWheel(p.console, -10, -1, -1);
    EXPECT_EQ(p.logic.presetScroll(), 6);
    p.logic.mouseWheel(p.console, 2, -1, -1);
    EXPECT_EQ(p.logic.presetScroll(), 4);
    EXPECT_EQ(p.logic.presetSelection(), 0);
}

TEST(ProgramPresets, ClickSelectsAndLoadsMoveOnlySelects) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    // Row 9 maps to entry (9 - 4) / 2 = 2; a move only selects, so preset 0 stays current.
    p.logic.mouseMove(p.console, 10, 9); // row 5 of entry 2
    EXPECT_EQ(p.logic.presetSelection(), 2);
    EXPECT_EQ(p.current(), 0);
    // A click both selects and loads.
    p.logic.click(p.console, 24, 10); // entry 3
    EXPECT_EQ(p.logic.presetSelection(), 3);
    EXPECT_EQ(p.current(), 3);
    p.logic.click(p.console, 25, 10); // beyond the rows' columns
    EXPECT_EQ(p.logic.presetSelection(), 3);
}

TEST(ProgramPresets, ScrollBarArrowsAndTrack) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    // Row 15 is the bottom of the track that starts at row 4, so the scroll goes to the full 6.
    // The arrows at rows 3 and 16 step by one.
    p.logic.click(p.console, 30, 15); // last track row: fraction 1
    EXPECT_EQ(p.logic.presetScroll(), 6);
    p.logic.click(p.console, 30, 3); // up arrow
    EXPECT_EQ(p.logic.presetScroll(), 5);
    p.logic.click(p.console, 30, 9); // (9 - 4) / 11 of 6, rounded
    EXPECT_EQ(p.logic.presetScroll(), 3);
    p.logic.click(p.console, 30, 16); // down arrow
    EXPECT_EQ(p.logic.presetScroll(), 4);
    // The arrow under the pointer is yellow, shown inverted by the pointer.
    EXPECT_EQ(p.console.cell(30, 16).colour >> 4, 11);
    // None of the bar's clicks changed the selection.
    EXPECT_EQ(p.logic.presetSelection(), 0);
}

// The thumb sits at row int(3 + 1 + 0.5 + 11 x scroll / 6) of the bar over rows 3 to 17.
TEST(ProgramPresets, ScrollBarThumbFollowsTheScrollRounded) {
    // Rows from int(4.5 + 11 x scroll / 6): scroll 3 gives int(10) = 10 and scroll 4 gives
    // int(11.83) = 11, so those two rows are neighbours while the others are two apart.
    const int rows[7] = {4, 6, 8, 10, 11, 13, 15};
    for (int scroll = 0; scroll <= 6; ++scroll) {
        Program p(testutil::numberedPresets(11));
        p.toPresets();
        p.logic.mouseWheel(p.console, -scroll, -1, -1);
        ASSERT_EQ(p.logic.presetScroll(), scroll);
        for (int row = 4; row <= 15; ++row)
            EXPECT_EQ(p.console.cell(30, row).glyph, row == rows[scroll] ? U'\u25A0' : U'\u2591')
                << "scroll " << scroll << ", row " << row;
    }
}

TEST(ProgramPresets, SmallBanksHaveNoScrollBarAndNoMoreMark) {
    // n presets give n + 1 entries against six visible rows, so the scroll limit is max(0, n - 5).
    // With 6 presets the list may scroll by 1 though no bar is drawn; 1, 4 and 5 fit. Up from the
    // first entry still selects Back to Menu, index n.
    for (int n : {1, 4, 5, 6}) {
        Program p(testutil::numberedPresets(n));
        p.toPresets();
        EXPECT_EQ(p.console.cell(30, 3).glyph, U' ') << n;
        // "..." only while entries are hidden below (six presets: seven entries).
        EXPECT_EQ(cellsText(p.console, 4, 16, 3), n == 6 ? "..." : "   ") << n;
        p.logic.mouseWheel(p.console, -5, -1, -1);
        EXPECT_EQ(p.logic.presetScroll(), std::max(0, n - 5)) << n;
        p.key(Key::upArrow);
        EXPECT_EQ(p.logic.presetSelection(), n) << n;
    }
}

// Only the header's name is cut; a preset's name is printed whole (the current one's " CUR"
// then written over it from column 24).
TEST(ProgramPresets, NamesArePrintedWhole) {
    Program p({"A very long preset name", "Grüße aus Kaöln"});
    p.toPresets();
    ASSERT_EQ(p.current(), 0);
    // The 23-character name runs from column 4 to 26, and " CUR" covers columns 24 to 27, leaving
    // "A very long preset n" before it. The second name shows ü, ß and ö as one cell each.
    EXPECT_EQ(cellsText(p.console, 4, 4, 24), "A very long preset n CUR");
    EXPECT_EQ(cellsText(p.console, 4, 6, 16), "Grüße aus Kaöln ");
}

TEST(ProgramPresets, EscapeAndBackToMenuReturn) {
    Program p(testutil::numberedPresets(11));
    p.toPresets();
    // Escape goes back to the menu. Enter then reopens the browser, up wraps to Back to Menu, and
    // Enter there returns without loading, so preset 0 stays current.
    p.key(Key::escape);
    EXPECT_EQ(p.logic.scene(), Scene::mainMenu);
    p.key(Key::enter);
    p.key(Key::upArrow);
    p.key(Key::enter);
    EXPECT_EQ(p.logic.scene(), Scene::mainMenu);
    EXPECT_EQ(p.current(), 0);
}

TEST(ProgramPalette, OutOfRangeIsClampedAndReadEveryFrame) {
    Program p(testutil::numberedPresets(11));
    // 99 is clamped to palette 7 and -4 to palette 0, and colour 3 of the grid follows on the
    // frame after each change.
    p.palette = 99;
    p.tick(0.0);
    EXPECT_EQ(p.console.paletteColor(3), consolix::predefinedColor(7, 3));
    p.palette = -4;
    p.tick(0.0);
    EXPECT_EQ(p.console.paletteColor(3), consolix::predefinedColor(0, 3));
}

} // namespace
} // namespace velmor
