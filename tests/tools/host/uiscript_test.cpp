// Interaction scripts: what each line means, and how a bad one is named.

#include "tools/host/uiscript.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

// Parses one line and expects exactly one command from it; when parsing yields nothing it hands
// back a default ScriptCommand, so the caller's checks fail on their own instead of reading past
// an empty vector.
ScriptCommand one(const std::string& line) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(parseScript(line, commands, error)) << line << ": " << error;
    EXPECT_EQ(commands.size(), 1u) << line;
    return commands.empty() ? ScriptCommand{} : commands[0];
}

// After the point, a pointer press takes its button and modifiers in any order: no button word
// gives button 0, "right" gives 1 and "middle" gives 2.
TEST(UIScript, PointerCommandsTakeAPointAndPressesTheirButtonAndModifiers) {
    ScriptCommand c = one("move 10 20");
    EXPECT_EQ(c.verb, ScriptVerb::move);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 20);
    c = one("down 3 4");
    EXPECT_EQ(c.button, 0);
    EXPECT_FALSE(c.shift || c.ctrl || c.alt || c.doubleClick);
    c = one("down 3 4 right shift alt double");
    EXPECT_EQ(c.button, 1);
    EXPECT_TRUE(c.shift && c.alt && c.doubleClick);
    EXPECT_FALSE(c.ctrl);
    c = one("down 3 4 ctrl middle");
    EXPECT_EQ(c.button, 2);
    EXPECT_TRUE(c.ctrl);
    // Parsing takes any whole-number point, negative ones too; whether it lies inside the window
    // is checked only when the script runs.
    EXPECT_EQ(one("drag -5 7").x, -5) << "outside the window is found when it runs";
    struct Keys {
        const char* line;
        bool change, shift, ctrl, alt;
    };
    // keysChange is false only when no key word follows the point, so such a drag keeps the keys
    // as they are; "none" sets keysChange with every modifier off, letting all held keys go.
    const Keys drags[] = {
        {"drag 1 2", false, false, false, false},     {"drag 1 2 alt", true, false, false, true},
        {"drag 1 2 ctrl shift", true, true, true, false}, {"drag 1 2 none", true, false, false, false},
    };
    for (const Keys& k : drags) {
        c = one(k.line);
        EXPECT_EQ(c.keysChange, k.change) << k.line;
        EXPECT_EQ(c.shift, k.shift) << k.line;
        EXPECT_EQ(c.ctrl, k.ctrl) << k.line;
        EXPECT_EQ(c.alt, k.alt) << k.line;
    }
    // A wheel line gives the two deltas first, which may be fractional, then the whole-number
    // point.
    c = one("wheel 0.3 -4 8 9");
    EXPECT_EQ(c.dx, 0.3);
    EXPECT_EQ(c.dy, -4);
    EXPECT_EQ(c.x, 8);
    EXPECT_TRUE(std::isnan(one("wheel nan 1 0 0").dx)) << "any number, as a device may send";
}

// A named key gives its code and the characters it types, and an upper-case letter also sets
// shift; "key code N" types nothing unless a character follows, and 65535 is the largest code a
// uint16_t holds.
TEST(UIScript, KeysByNameOrByCode) {
    struct Row {
        const char* line;
        uint16_t code;
        const char* characters;
        bool shift;
    };
    const Row rows[] = {
        {"key a", 0, "a", false},           {"key Z", 6, "Z", true},          {"key 1", 18, "1", false},
        {"key space", 49, " ", false},      {"key enter", 36, "\r", false},   {"key escape", 53, "\x1b", false},
        {"key keypad1", 83, "1", false},    {"key keypad9", 92, "9", false},  {"key left", 123, "", false},
        {"key code 83", 83, "", false},     {"key code 0 é", 0, "é", false}, {"key code 65535", 65535, "", false},
    };
    for (const Row& r : rows) {
        const ScriptCommand c = one(r.line);
        EXPECT_EQ(c.verb, ScriptVerb::key) << r.line;
        EXPECT_EQ(c.keyCode, r.code) << r.line;
        EXPECT_EQ(c.characters, r.characters) << r.line;
        EXPECT_EQ(c.shift, r.shift) << r.line;
    }
}

// "tick" alone counts 1, while "fresh-snapshot" without a count gives 0; quotes let a parameter
// name, value or path hold spaces, and in "set" they wrap the whole PARAM=VALUE pair.
TEST(UIScript, HostCommands) {
    EXPECT_EQ(one("tick").count, 1);
    EXPECT_EQ(one("tick 120").count, 120);
    ScriptCommand c = one("set Level=70");
    EXPECT_EQ(c.name, "Level");
    EXPECT_EQ(c.value, "70");
    c = one("set \"EQ High=-3 dB\"");
    EXPECT_EQ(c.name, "EQ High");
    EXPECT_EQ(c.value, "-3 dB");
    c = one("expect-param \"EQ High\" \"-3.0 dB\"");
    EXPECT_EQ(c.name, "EQ High");
    EXPECT_EQ(c.value, "-3.0 dB");
    c = one("resize 800 600");
    EXPECT_EQ(c.x, 800);
    EXPECT_EQ(c.y, 600);
    // 10000 is the largest side accepted; 10001 is refused, as the error rows show.
    EXPECT_EQ(one("resize 10000 10000").y, 10000) << "the largest window a host shows";
    EXPECT_EQ(one("close").verb, ScriptVerb::close);
    EXPECT_EQ(one("open").verb, ScriptVerb::open);
    EXPECT_EQ(one("snapshot \"my pictures/a.png\"").path, "my pictures/a.png");
    EXPECT_EQ(one("mark \"button up\"").text, "button up");
    c = one("fresh-snapshot fresh.png");
    EXPECT_EQ(c.verb, ScriptVerb::freshSnapshot);
    EXPECT_EQ(c.path, "fresh.png");
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(one("fresh-snapshot fresh.png 240").count, 240);
    EXPECT_EQ(one("leave").verb, ScriptVerb::leave);
}

// Line numbers count every line from 1, comments and blanks included: the script's lines run "# a
// script" as 1, the empty line as 2, move as 3, tick as 4 and snapshot as 5. A trailing "#"
// comment, a "\r" before the newline and leading tabs or spaces are dropped, but a "#" inside
// quotes stays part of the path.
TEST(UIScript, CommentsAndBlankLinesAreSkippedAndLinesCounted) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("# a script\n\n  move 1 2   # the pointer\r\n\t tick 2\nsnapshot \"a#b.png\"", commands,
                            error))
        << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[2].path, "a#b.png");
    EXPECT_EQ(commands[2].line, 5);
    // The vector still holds three commands here, so passing this check shows that parsing an
    // empty script leaves it empty.
    EXPECT_TRUE(parseScript("", commands, error));
    EXPECT_TRUE(commands.empty());
}

TEST(UIScript, ABadLineIsNamedWithItsNumber) {
    struct Row {
        const char* script;
        const char* error;
    };
    // Tick counts run from 1 to 108000 for "tick" but from 0 to 108000 for "fresh-snapshot"; a
    // repeated modifier or a second button is refused, and so is "none" beside another key.
    const Row rows[] = {
        {"tick\njump 1 2", "2: unknown command 'jump'"},
        {"move 1", "1: 'move' takes X Y"},
        {"move 1 2 3", "1: 'move' takes X Y"},
        {"move 1.5 2", "1: '1.5 2' is not a point (two whole numbers of pixels)"},
        {"move 99999999999 2", "1: '99999999999 2' is not a point (two whole numbers of pixels)"},
        {"down 1 2 left right", "1: 'right' is not a button or modifier here"},
        {"down 1 2 shift shift", "1: 'shift' is not a button or modifier here"},
        {"key f1", "1: unknown key 'f1'"},
        {"key code 65536", "1: key code '65536' is not a whole number from 0 to 65535"},
        {"key code", "1: 'key' takes NAME, or code N [CHARACTER]"},
        {"wheel x 1 2 3", "1: 'x 1' are not two numbers"},
        {"tick 0", "1: tick count '0' is not a whole number from 1 to 108000"},
        {"tick 108001", "1: tick count '108001'"},
        {"set Level", "1: 'Level' is not PARAM=VALUE"},
        {"set =3", "1: '=3' is not PARAM=VALUE"},
        {"expect-param Level", "1: 'expect-param' takes PARAM VALUE"},
        {"expect-param \"\" 3", "1: 'expect-param' needs a parameter name"},
        {"resize 0 10", "1: '0 10' is not a size (whole numbers from 1 to 10000)"},
        {"resize 10 x", "1: '10 x' is not a size"},
        // No host shows a window this large; it once took gigabytes.
        {"resize 10001 10", "1: '10001 10' is larger than any host window (at most 10000 x 10000)"},
        {"resize 16384 16384", "1: '16384 16384' is larger than any host window"},
        {"close now", "1: 'close' takes nothing"},
        {"drag 1 2 double", "1: 'double' is not a key here (shift, ctrl, alt, or none)"},
        {"drag 1 2 alt alt", "1: 'alt' is not a key here"},
        {"drag 1 2 alt none", "1: 'none' lets every key go: it takes no other key"},
        {"mark", "1: 'mark' takes one word"},
        {"mark up now", "1: 'mark' takes one word"},
        {"leave 3 4", "1: 'leave' takes nothing"},
        {"fresh-snapshot", "1: 'fresh-snapshot' takes a file name [TICKS]"},
        {"fresh-snapshot a.png -1", "1: tick count '-1' is not a whole number from 0 to 108000"},
        {"snapshot", "1: 'snapshot' takes a file name"},
        {"snapshot \"\"", "1: 'snapshot' needs a file name, not an empty one"},
        {"fresh-snapshot \"\" 3", "1: 'fresh-snapshot' needs a file name, not an empty one"},
        {"snapshot \"a.png", "1: a quote is left open"},
    };
    for (const Row& r : rows) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(parseScript(r.script, commands, error)) << r.script;
        // rfind with position 0 checks only that the error starts with the row's text, so a row
        // may give just the start of a longer message.
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.script << " gave " << error;
    }
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(parseScript(std::string_view("tick\n\nmove\0 1 2", 14), commands, error));
    EXPECT_EQ(error, "3: the script holds a zero byte");
}

} // namespace
} // namespace host
