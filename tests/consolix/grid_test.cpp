// The grid, printing and markup of the console: one table of edge cases, each an action on a
// fresh 32 x 20 console and a check of what it left.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "consolix/console.h"
#include "consolix/markup.h"
#include "tests/consolix/testutil.h"

namespace consolix {
namespace {

using testutil::rowText;

// Each call builds a fresh interpreter, so no markup state carries over from one call to the next.
void markup(CSX_Console& c, std::string_view text) { CCLInterpreter(c).interpret(text); }

// The first n characters of row y.
std::string start(const CSX_Console& c, int y, size_t n) { return rowText(c, y).substr(0, n); }

// The low four bits of a cell's colour are the foreground palette index; bg takes the bits above
// them. For example, colour 0x41 gives foreground 1 and background 4.
uint8_t fg(const CSX_Console& c, int x, int y) { return c.cell(x, y).colour & 15; }
uint8_t bg(const CSX_Console& c, int x, int y) { return c.cell(x, y).colour >> 4; }

// A case is a sentence naming the behaviour, an action on a fresh grid, and a read-only check.
// std::function lets capture-free lambdas sit in one constant table.
struct GridCase {
    const char* name;
    std::function<void(CSX_Console&)> act;
    std::function<void(const CSX_Console&)> check;
};

// Each entry becomes its own test with its own console, so no case sees another's writes.
const GridCase kCases[] = {
    {"the 33rd character of a row wraps to column 0 of the next row",
     [](CSX_Console& c) { c.print(std::string(32, 'a') + "b"); },
     [](const CSX_Console& c) {
         // Thirty-two 'a' fill row 0 exactly. 'b' lands at (0, 1), and the cursor then stands at
         // (1, 1).
         EXPECT_EQ(rowText(c, 0), std::string(32, 'a'));
         EXPECT_EQ(start(c, 1, 2), "b ");
         EXPECT_EQ(c.state().cursorX, 1);
         EXPECT_EQ(c.state().cursorY, 1);
     }},
    {"printing at the last cell scrolls up one row and leaves the cursor at the last row's start",
     [](CSX_Console& c) {
         c.print("top");
         c.setCursor(0, 1);
         c.print("second");
         // Filling the last cell (31, 19) scrolls the whole grid up one row. "top" is lost,
         // "second" rises to row 0, 'Z' moves to row 18, and row 19 is blank.
         c.setCursor(31, 19);
         c.print("Z");
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(start(c, 0, 6), "second");
         EXPECT_EQ(c.cell(31, 18).glyph, uint32_t('Z'));
         EXPECT_EQ(rowText(c, 19), std::string(32, ' '));
         EXPECT_EQ(c.cell(0, 19), kBlankCell);
         EXPECT_EQ(c.state().cursorX, 0);
         EXPECT_EQ(c.state().cursorY, 19);
     }},
    {"newline on the last row scrolls with blank cells whatever the drawing state",
     [](CSX_Console& c) {
         // The blank row brought in by the scroll is kBlankCell, not a cell with this background
         // 4.
         c.setBackground(4);
         c.setCursor(3, 19);
         c.print("x");
         c.newline();
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.cell(3, 18).glyph, uint32_t('x'));
         EXPECT_EQ(c.cell(3, 19), kBlankCell);
     }},
    {"setCursor takes only the coordinate inside the grid",
     [](CSX_Console& c) {
         c.setCursor(7, 2);
         // 40 is beyond the 32 columns, so x stays 7 while y 5 is taken.
         c.setCursor(40, 5);
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.state().cursorX, 7);
         EXPECT_EQ(c.state().cursorY, 5);
     }},
    {"a box of width 1 writes nothing",
     [](CSX_Console& c) { c.box(2, 2, 1, 5, {'1', '2', '3', '4', '5', '6', '7', '8'}); },
     [](const CSX_Console& c) {
         for (int y = 0; y < 20; ++y) EXPECT_EQ(rowText(c, y), std::string(32, ' '));
     }},
    {"a 4 x 4 box at (30, 18) writes only the cells inside the grid",
     [](CSX_Console& c) {
         c.setForeground(11);
         // The box spans columns 30 to 33 and rows 18 to 21, so only (30, 18), (31, 18), (30, 19)
         // and (31, 19) exist. (31, 19) is an interior cell and stays blank.
         c.box(30, 18, 4, 4, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.cell(30, 18).glyph, uint32_t('a'));
         EXPECT_EQ(c.cell(31, 18).glyph, uint32_t('b'));
         EXPECT_EQ(c.cell(30, 19).glyph, uint32_t('d'));
         EXPECT_EQ(c.cell(31, 19), kBlankCell); // inside the frame
         EXPECT_EQ(fg(c, 30, 18), 11);
         EXPECT_EQ(c.state().cursorX, 0); // the cursor does not move
     }},
    {"a box puts each of its eight characters in place",
     [](CSX_Console& c) { c.box(1, 1, 4, 3, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}); },
     [](const CSX_Console& c) {
         // The eight characters are the top-left corner, the top edge, the top-right corner, the
         // left edge, the right edge, the bottom-left corner, the bottom edge and the bottom-right
         // corner. A width of 4 gives "abbc" and a height of 3 gives one middle row.
         EXPECT_EQ(start(c, 1, 5), " abbc");
         EXPECT_EQ(start(c, 2, 5), " d  e");
         EXPECT_EQ(start(c, 3, 5), " fggh");
     }},
    {"a line feed is a glyph like any other", [](CSX_Console& c) { c.print("a\nb"); },
     [](const CSX_Console& c) {
         // print does not break lines; only newline() moves to the next row.
         EXPECT_EQ(c.cell(1, 0).glyph, 0x0Au);
         EXPECT_EQ(c.cell(2, 0).glyph, uint32_t('b'));
     }},
    {"ill-formed UTF-8 is written as U+FFFD, one per broken character",
     [](CSX_Console& c) { c.print("\xC3(\xE2\x82x\xF0\x9F\x98\x80\xED\xA0\x80\xFF"); },
     [](const CSX_Console& c) {
         // The 18 bytes are six cells. They are U+FFFD for the lone lead byte, '(' and U+FFFD for
         // the truncated three-byte sequence, then 'x', then the valid four-byte character kept
         // whole. Last come U+FFFD for the surrogate encoding and U+FFFD for the 0xFF byte.
         EXPECT_EQ(rowText(c, 0).substr(0, 18), "\xEF\xBF\xBD(\xEF\xBF\xBDx\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
     }},
    {"pushState stops at 32 levels and popState at 1",
     [](CSX_Console& c) {
         // Pushes stop at 32 levels, and the single pop leaves 31. Foreground 9 was set on the
         // discarded level, so the level below still has 8.
         for (int i = 0; i < 40; ++i) c.pushState();
         c.setForeground(9);
         c.popState();
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.depth(), 31);
         EXPECT_EQ(c.state().foreground, 8);
     }},
    {"entities gt, lt and amp print their characters", [](CSX_Console& c) { markup(c, "a&gt;b&lt;c&amp;d"); },
     [](const CSX_Console& c) { EXPECT_EQ(start(c, 0, 8), "a>b<c&d "); }},
    {"an unknown entity ends the interpretation at its ampersand", [](CSX_Console& c) { markup(c, "x&nbsp;y<red>z"); },
     [](const CSX_Console& c) {
         // Interpretation stops at '&', so neither 'y' nor the <red> tag is reached and nothing is
         // pushed.
         EXPECT_EQ(start(c, 0, 3), "x  ");
         EXPECT_EQ(c.depth(), 1);
     }},
    {"an entity with an upper-case letter ends the interpretation", [](CSX_Console& c) { markup(c, "x&GT;y"); },
     [](const CSX_Console& c) { EXPECT_EQ(start(c, 0, 3), "x  "); }},
    {"an ampersand at the end ends the interpretation", [](CSX_Console& c) { markup(c, "x&amp"); },
     [](const CSX_Console& c) { EXPECT_EQ(start(c, 0, 2), "x "); }},
    {"a closing tag of another name closes the tag; text continues where the inner text ended",
     [](CSX_Console& c) { markup(c, "<red>ab</blue>cd"); },
     [](const CSX_Console& c) {
         // <red> pushes and sets foreground 1. </blue> pops regardless of its name, restoring
         // foreground 8. The cursor keeps the inner position, so 'c' prints at column 2.
         EXPECT_EQ(start(c, 0, 4), "abcd");
         EXPECT_EQ(fg(c, 1, 0), 1);
         EXPECT_EQ(fg(c, 2, 0), 8);
         EXPECT_EQ(c.depth(), 1);
         EXPECT_EQ(c.state().cursorX, 4);
     }},
    {"an on_ colour around a b tag: background and bold, both levels popped",
     [](CSX_Console& c) { markup(c, "<on_blue><b>x</b></on_blue>y"); },
     [](const CSX_Console& c) {
         // Each opening tag pushed one level, and each closing tag popped one. 'y' therefore has
         // background 0 and no style.
         EXPECT_EQ(bg(c, 0, 0), 4);
         EXPECT_EQ(c.cell(0, 0).style, CSX_BOLD);
         EXPECT_EQ(bg(c, 1, 0), 0);
         EXPECT_EQ(c.cell(1, 0).style, 0);
         EXPECT_EQ(c.depth(), 1);
     }},
    {"style tags accumulate", [](CSX_Console& c) { markup(c, "<u><blink><shiny><strong>x"); },
     [](const CSX_Console& c) {
         // Each of the four tags pushes one level and ORs in its style bit: 1 + 4 levels = depth
         // 5.
         EXPECT_EQ(c.cell(0, 0).style, CSX_UNDERLINE | CSX_BLINK | CSX_SHINY | CSX_BOLD);
         EXPECT_EQ(c.depth(), 5);
     }},
    {"a tag that is neither style nor colour prints in the current colours and pops again",
     [](CSX_Console& c) {
         c.setForeground(3);
         markup(c, "<zz>t</zz>");
     },
     [](const CSX_Console& c) {
         // An unknown tag still pushes a copy of the current state, which is why its closing tag
         // returns to depth 1.
         EXPECT_EQ(fg(c, 0, 0), 3);
         EXPECT_EQ(c.depth(), 1);
     }},
    {"colour names match exactly", [](CSX_Console& c) { markup(c, "<Red>a<lmagenta>b<on_lcyan>c"); },
     [](const CSX_Console& c) {
         // "Red" fails to match and leaves foreground 8. lmagenta is 13 and on_lcyan sets
         // background 14.
         EXPECT_EQ(fg(c, 0, 0), 8);
         EXPECT_EQ(fg(c, 1, 0), 13);
         EXPECT_EQ(bg(c, 2, 0), 14);
     }},
    {"40 nested tags leave the depth at 32; further tags change the top state in place",
     [](CSX_Console& c) {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "<b>";
         // Forty <b> tags hit the 32-level limit, so <red> recolours level 32 in place. </red>
         // then drops to level 31, whose foreground is still 8.
         markup(c, s + "<red>x</red>y");
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(fg(c, 0, 0), 1);
         EXPECT_EQ(fg(c, 1, 0), 8); // the closing tag popped to level 31, pushed before the colour
         EXPECT_EQ(c.depth(), 31);
     }},
    {"a closing tag at depth 1 leaves depth and state unchanged",
     [](CSX_Console& c) {
         // With only one level there is nothing to pop, so 'c' keeps foreground 5.
         c.setForeground(5);
         markup(c, "ab</x>c");
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.depth(), 1);
         EXPECT_EQ(start(c, 0, 3), "abc");
         EXPECT_EQ(fg(c, 2, 0), 5);
     }},
    {"a self-closing tag changes nothing visible; a '>' right after the slash is consumed",
     [](CSX_Console& c) { markup(c, "<red/>a<b/x>"); },
     [](const CSX_Console& c) {
         // A self-closing tag pushes nothing. In <b/x> the tag ends at its slash, so 'x' and '>'
         // print as plain text without bold.
         EXPECT_EQ(start(c, 0, 4), "ax> ");
         EXPECT_EQ(fg(c, 0, 0), 8);
         EXPECT_EQ(c.cell(1, 0).style, 0);
         EXPECT_EQ(c.depth(), 1);
     }},
    {"a tag without its closing bracket ends the interpretation", [](CSX_Console& c) { markup(c, "a<red b"); },
     [](const CSX_Console& c) {
         // No '>' follows, so only 'a' is printed and no level is pushed.
         EXPECT_EQ(start(c, 0, 3), "a  ");
         EXPECT_EQ(c.depth(), 1);
     }},
    {"an opening bracket at the very end ends the interpretation", [](CSX_Console& c) { markup(c, "a<"); },
     [](const CSX_Console& c) { EXPECT_EQ(start(c, 0, 2), "a "); }},
    {"a closing tag ending in a slash ends the interpretation", [](CSX_Console& c) { markup(c, "<red>a</red/>b"); },
     [](const CSX_Console& c) {
         // Interpretation stops inside </red/>. 'b' is never printed, and the <red> level is never
         // popped.
         EXPECT_EQ(start(c, 0, 2), "a ");
         EXPECT_EQ(c.depth(), 2);
     }},
    {"markup wraps like print and keeps the inner cursor across rows",
     [](CSX_Console& c) {
         // 'a' and 'b' take columns 30 and 31. 'c' wraps to (0, 1), and 'd' follows at (1, 1) in
         // the restored foreground 8.
         c.setCursor(30, 0);
         markup(c, "<green>abc</green>d");
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.cell(0, 1).glyph, uint32_t('c'));
         EXPECT_EQ(c.cell(1, 1).glyph, uint32_t('d'));
         EXPECT_EQ(fg(c, 1, 1), 8);
     }},
    {"clearCells blanks the grid but keeps cursor and state",
     [](CSX_Console& c) {
         markup(c, "<on_red>abc");
         // Only cells are blanked. The cursor after "abc" and the on_red background 1 remain.
         c.clearCells();
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.cell(0, 0), kBlankCell);
         EXPECT_EQ(c.state().cursorX, 3);
         EXPECT_EQ(c.state().background, 1);
     }},
    {"size blanks the grid and resets the top state",
     [](CSX_Console& c) {
         markup(c, "<on_red>abc");
         // The same dimensions still blank the grid and reset the top state to a default
         // CSX_State.
         c.size(32, 20);
     },
     [](const CSX_Console& c) {
         EXPECT_EQ(c.cell(0, 0), kBlankCell);
         EXPECT_EQ(c.state(), CSX_State{});
     }},
};

class GridEdgeCases : public ::testing::TestWithParam<GridCase> {};

// Checks take the console as const, so only the action can change it.
TEST_P(GridEdgeCases, LeavesTheExpectedGrid) {
    CSX_Console c;
    testutil::makeGrid(c);
    GetParam().act(c);
    GetParam().check(c);
}

// Each case's sentence is turned into its test name by testutil::testName.
INSTANTIATE_TEST_SUITE_P(Console, GridEdgeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                             return testutil::testName(info.param.name);
                         });

// Before any size the grid has zero columns. Printing, newline and markup write nothing, and the
// cursor stays on row 0.
TEST(ConsoleGrid, WritesBeforeSizeAreClippedAway) {
    CSX_Console c;
    c.print("hello");
    c.newline();
    markup(c, "<red>x</red>");
    EXPECT_EQ(c.columns(), 0);
    EXPECT_EQ(c.state().cursorY, 0);
}

} // namespace
} // namespace consolix
