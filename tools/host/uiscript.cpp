/*
 * Turns an interaction script's text into ScriptCommands, one line at a time. Each line is split
 * into words. The first word is looked up in the verb table, and the remaining words are checked
 * against what that verb takes, filling the command's fields. The first bad line ends parsing with
 * false and an error that starts with its line number. verbName maps a verb back to its word
 * through the same table.
 */
#include "tools/host/uiscript.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "tools/host/shown.h"

namespace host {
namespace {

struct VerbName {
    const char* word;
    ScriptVerb verb;
};
// Each verb has exactly one word here, so verbName returns the very word that parseCommand
// matched.
constexpr VerbName kVerbs[] = {
    {"move", ScriptVerb::move},   {"down", ScriptVerb::down},       {"drag", ScriptVerb::drag},
    {"up", ScriptVerb::up},       {"key", ScriptVerb::key},         {"wheel", ScriptVerb::wheel},
    {"tick", ScriptVerb::tick},   {"set", ScriptVerb::set},         {"expect-param", ScriptVerb::expectParam},
    {"resize", ScriptVerb::resize}, {"close", ScriptVerb::close},   {"open", ScriptVerb::open},
    {"snapshot", ScriptVerb::snapshot}, {"play", ScriptVerb::play}, {"mark", ScriptVerb::mark},
    {"leave", ScriptVerb::leave},       {"fresh-snapshot", ScriptVerb::freshSnapshot},
};

// Splits a line into words: blanks separate, double quotes keep blanks inside a word, '#' outside
// quotes ends the line. False for a quote left open.
bool splitWords(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            // A quote also starts a word, so `""` yields an empty word (which fileName then
            // refuses), and ab"c d" yields the single word "abc d".
            quoted = inWord = true;
        } else if (c == '#') {
            // A '#' inside quotes never reaches this branch, so it stays part of the word.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return !quoted;
}

bool wholeNumber(const std::string& text, long min, long max, long& value) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or '+', and the whole text must be used: "12px" and ""
    // both fail.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= min && value <= max;
}

bool anyNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    // This also accepts "inf" and "nan"; the range checks in parseCommand are written as negated
    // comparisons so that NaN fails them too.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// Key names and the key code of a US keyboard that types them.
struct KeyName {
    const char* name;
    uint16_t code;
    // Empty for keys that type no character.
    const char* characters;
};
constexpr KeyName kNamedKeys[] = {
    {"space", 49, " "},      {"enter", 36, "\r"},     {"backspace", 51, "\x7f"}, {"escape", 53, "\x1b"},
    {"delete", 117, ""},     {"left", 123, ""},       {"right", 124, ""},        {"down", 125, ""},
    {"up", 126, ""},         {"keypad0", 82, "0"},    {"keypad1", 83, "1"},      {"keypad2", 84, "2"},
    {"keypad3", 85, "3"},    {"keypad4", 86, "4"},    {"keypad5", 87, "5"},      {"keypad6", 88, "6"},
    {"keypad7", 89, "7"},    {"keypad8", 91, "8"},    {"keypad9", 92, "9"},
};
// Key codes of the letters a to z and of the digits 0 to 9 on the main block.
constexpr uint16_t kLetterCodes[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                       45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
constexpr uint16_t kDigitCodes[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

bool namedKey(const std::string& name, ScriptCommand& c) {
    if (name.size() == 1) {
        const char ch = name[0];
        // The character itself is what the key types; an uppercase letter takes its lowercase
        // letter's code plus shift, so "Q" gives q's code, shift true and characters "Q".
        c.characters = name;
        if (ch >= 'a' && ch <= 'z') c.keyCode = kLetterCodes[ch - 'a'];
        else if (ch >= 'A' && ch <= 'Z') c.keyCode = kLetterCodes[ch - 'A'], c.shift = true;
        else if (ch >= '0' && ch <= '9') c.keyCode = kDigitCodes[ch - '0'];
        else return false;
        return true;
    }
    for (const KeyName& k : kNamedKeys) {
        if (name == k.name) {
            c.keyCode = k.code;
            c.characters = k.characters;
            return true;
        }
    }
    return false;
}

// Parses the words of one command into `c`; on failure says what is wrong.
bool parseCommand(const std::vector<std::string>& w, ScriptCommand& c, std::string& error) {
    const VerbName* verb = nullptr;
    for (const VerbName& v : kVerbs)
        if (w[0] == v.word) verb = &v;
    if (verb == nullptr) {
        error = "unknown command " + quoted(w[0]);
        return false;
    }
    c.verb = verb->verb;
    // n counts the words after the verb.
    const size_t n = w.size() - 1;
    auto arguments = [&](size_t min, size_t max, const char* form) {
        if (n >= min && n <= max) return true;
        error = std::string("'") + verb->word + "' takes " + form;
        return false;
    };
    auto fileName = [&](const std::string& name) {
        if (!name.empty()) return true;
        error = std::string("'") + verb->word + "' needs a file name, not an empty one";
        return false;
    };
    auto point = [&](size_t at, int& x, int& y) {
        long vx = 0, vy = 0;
        // Coordinates are limited to ±2^30, so the int conversion below cannot overflow.
        constexpr long kLimit = 1L << 30;
        if (wholeNumber(w[at], -kLimit, kLimit, vx) && wholeNumber(w[at + 1], -kLimit, kLimit, vy)) {
            x = int(vx);
            y = int(vy);
            return true;
        }
        error = quoted(w[at] + " " + w[at + 1]) + " is not a point (two whole numbers of pixels)";
        return false;
    };
    // The words after the point of drag and down: shift, ctrl, alt and the verb's own `extraWord`,
    // each at most once, and whatever `other` takes; `notOne` ends the error for any other word.
    auto modifiers = [&](const char* extraWord, bool& extra, auto&& other, const char* notOne) {
        // Words 1 and 2 are the point. A flag word seen a second time falls through to `other`, so
        // "shift shift" is refused.
        for (size_t i = 3; i < w.size(); ++i) {
            const std::string& f = w[i];
            bool* flag = f == "shift" ? &c.shift : f == "ctrl" ? &c.ctrl : f == "alt" ? &c.alt
                       : f == extraWord ? &extra : nullptr;
            if (flag != nullptr && !*flag) {
                *flag = true;
            } else if (!other(f)) {
                error = quoted(f) + " " + notOne;
                return false;
            }
        }
        return true;
    };

    switch (c.verb) {
    case ScriptVerb::move:
    case ScriptVerb::up:
        return arguments(2, 2, "X Y") && point(1, c.x, c.y);
    case ScriptVerb::drag: {
        if (!arguments(2, 6, "X Y [shift] [ctrl] [alt] [none]") || !point(1, c.x, c.y)) return false;
        bool none = false;
        if (!modifiers("none", none, [](const std::string&) { return false; },
                       "is not a key here (shift, ctrl, alt, or none)"))
            return false;
        if (none && (c.shift || c.ctrl || c.alt)) {
            error = "'none' lets every key go: it takes no other key";
            return false;
        }
        // Set only when words follow the point, "none" included; a bare "drag X Y" leaves it
        // false.
        c.keysChange = n > 2;
        return true;
    }
    case ScriptVerb::down: {
        if (!arguments(2, 7, "X Y [left|right|middle] [shift] [ctrl] [alt] [double]") || !point(1, c.x, c.y))
            return false;
        bool buttonNamed = false;
        auto button = [&](const std::string& f) {
            const int b = f == "left" ? 0 : f == "right" ? 1 : f == "middle" ? 2 : -1;
            // A second button word is refused, so "down 5 5 left right" fails on "right".
            if (b < 0 || buttonNamed) return false;
            c.button = b;
            buttonNamed = true;
            return true;
        };
        return modifiers("double", c.doubleClick, button,
                         "is not a button or modifier here (left, right, middle, shift, ctrl, alt, double)");
    }
    case ScriptVerb::key: {
        // The "code" form takes a raw key code from 0 to 65535, which fits uint16_t, and an
        // optional word of characters.
        if (n >= 1 && w[1] == "code") {
            long code = 0;
            if (!arguments(2, 3, "NAME, or code N [CHARACTER]")) return false;
            if (!wholeNumber(w[2], 0, 65535, code)) {
                error = "key code " + quoted(w[2]) + " is not a whole number from 0 to 65535";
                return false;
            }
            c.keyCode = uint16_t(code);
            if (n == 3) c.characters = w[3];
            return true;
        }
        if (!arguments(1, 1, "NAME, or code N [CHARACTER]")) return false;
        if (namedKey(w[1], c)) return true;
        error = "unknown key " + quoted(w[1]) + " (a letter, a digit, space, enter, backspace, escape, delete, up, down, "
                "left, right, keypad0 to keypad9, or code N)";
        return false;
    }
    case ScriptVerb::wheel:
        if (!arguments(4, 4, "DX DY X Y")) return false;
        if (!anyNumber(w[1], c.dx) || !anyNumber(w[2], c.dy)) {
            error = quoted(w[1] + " " + w[2]) + " are not two numbers";
            return false;
        }
        return point(3, c.x, c.y);
    case ScriptVerb::tick: {
        if (!arguments(0, 1, "[N]")) return false;
        // Without an argument the tick count is 1.
        long count = 1;
        if (n == 1 && !wholeNumber(w[1], 1, kMaxScriptTicks, count)) {
            error = "tick count " + quoted(w[1]) + " is not a whole number from 1 to " + std::to_string(kMaxScriptTicks);
            return false;
        }
        c.count = int(count);
        return true;
    }
    case ScriptVerb::set: {
        if (!arguments(1, 1, "PARAM=VALUE")) return false;
        const size_t equals = w[1].find('=');
        // The split is at the first '=', with both sides required: "gain=1=2" gives name "gain"
        // and value "1=2", while "=1" and "gain=" are refused.
        if (equals == std::string::npos || equals == 0 || equals + 1 == w[1].size()) {
            error = quoted(w[1]) + " is not PARAM=VALUE";
            return false;
        }
        c.name = w[1].substr(0, equals);
        c.value = w[1].substr(equals + 1);
        return true;
    }
    case ScriptVerb::expectParam:
        if (!arguments(2, 2, "PARAM VALUE")) return false;
        if (w[1].empty()) {
            error = "'expect-param' needs a parameter name";
            return false;
        }
        c.name = w[1];
        c.value = w[2];
        return true;
    case ScriptVerb::resize: {
        long width = 0, height = 0;
        if (!arguments(2, 2, "W H")) return false;
        constexpr long kAny = 1L << 30;
        // The parse accepts up to 2^30 first, so an oversized but well-formed size gets the more
        // specific "larger than any host window" error below.
        if (!wholeNumber(w[1], 1, kAny, width) || !wholeNumber(w[2], 1, kAny, height)) {
            error = quoted(w[1] + " " + w[2]) + " is not a size (whole numbers from 1 to " +
                    std::to_string(kMaxScriptViewSide) + ")";
            return false;
        }
        if (width > kMaxScriptViewSide || height > kMaxScriptViewSide) {
            const std::string side = std::to_string(kMaxScriptViewSide);
            error = quoted(w[1] + " " + w[2]) + " is larger than any host window (at most " + side + " x " + side + ")";
            return false;
        }
        c.x = int(width);
        c.y = int(height);
        return true;
    }
    case ScriptVerb::close:
    case ScriptVerb::open:
    case ScriptVerb::leave:
        // These verbs take no arguments.
        return arguments(0, 0, "nothing");
    case ScriptVerb::snapshot:
        if (!arguments(1, 1, "a file name") || !fileName(w[1])) return false;
        c.path = w[1];
        return true;
    case ScriptVerb::mark:
        if (!arguments(1, 1, "one word (quoted when it has blanks)")) return false;
        c.text = w[1];
        return true;
    case ScriptVerb::freshSnapshot: {
        // Unlike tick, a count here defaults to 0, and 0 is allowed.
        long count = 0;
        if (!arguments(1, 2, "a file name [TICKS]") || !fileName(w[1])) return false;
        if (n == 2 && !wholeNumber(w[2], 0, kMaxScriptTicks, count)) {
            error = "tick count " + quoted(w[2]) + " is not a whole number from 0 to " + std::to_string(kMaxScriptTicks);
            return false;
        }
        c.path = w[1];
        c.count = int(count);
        return true;
    }
    case ScriptVerb::play:
        if (!arguments(2, 2, "HZ SECONDS")) return false;
        // Negated checks, so NaN is refused along with values out of range.
        if (!anyNumber(w[1], c.hz) || !(c.hz > 0 && c.hz <= 20000)) {
            error = "frequency " + quoted(w[1]) + " is not a number of hertz above 0 and up to 20000";
            return false;
        }
        if (!anyNumber(w[2], c.seconds) || !(c.seconds > 0 && c.seconds <= kMaxScriptPlaySeconds)) {
            error = "duration " + quoted(w[2]) + " is not a number of seconds above 0 and up to 60";
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error) {
    commands.clear();
    std::vector<std::string> words;
    // Each pass takes the text up to the next newline. A last line without a newline is still
    // parsed, and empty text gives one empty line and no commands.
    for (int line = 1;; ++line) {
        const size_t end = text.find('\n');
        const std::string_view content = text.substr(0, end);
        auto refuse = [&](const std::string& what) {
            error = std::to_string(line) + ": " + what;
            return false;
        };
        // A zero byte is refused line by line, so the error names the line that holds it.
        if (content.find('\0') != std::string_view::npos) return refuse("the script holds a zero byte");
        if (!splitWords(content, words)) return refuse("a quote is left open");
        // Blank and comment-only lines add no command but still advance the line count.
        if (!words.empty()) {
            ScriptCommand command;
            command.line = line;
            std::string what;
            if (!parseCommand(words, command, what)) return refuse(what);
            commands.push_back(std::move(command));
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

const char* verbName(ScriptVerb verb) {
    for (const VerbName& v : kVerbs)
        if (v.verb == verb) return v.word;
    // Returned for a value that has no entry in kVerbs.
    return "?";
}

} // namespace host
