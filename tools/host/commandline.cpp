/*
 * Turns argv into a checked Invocation by looking every command and option up in a Table, and
 * builds the program and command help texts from the same table. parse takes the command from
 * argv[1] and scans the rest once for --help. It then walks the options: it checks that the
 * command takes each one, reads its value inline or from the next argument, refuses repeats and
 * validates the value by its Value kind through checkValue. The first usage error returns at once
 * with its message. The help writers lay text out with wrap at kWidth columns.
 */
#include "tools/host/commandline.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/host/shown.h"

namespace host::cli {
namespace {

// Column limit for wrapped help text; a single word longer than this still stays whole on its
// line.
constexpr size_t kWidth = 100;

const Option* findOption(const Table& table, const std::string& name) {
    for (const Option& o : table.options)
        if (name == o.name) return &o;
    return nullptr;
}

const Command* findCommand(const Table& table, const std::string& name) {
    for (const Command& c : table.commands)
        if (name == c.name) return &c;
    return nullptr;
}

// A table option named in neither of the command's lists is refused by parse.
bool takes(const Command& command, const std::string& option) {
    for (const char* o : command.required)
        if (option == o) return true;
    for (const char* o : command.optional)
        if (option == o) return true;
    return false;
}

// %g keeps limits short in messages: 8192 prints as 8192 and 0.25 as 0.25, with no trailing zeros.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The choices "a|b|c" as "a, b or c".
std::string spokenChoices(const char* choices) {
    std::string list = choices, spoken;
    // Only the last separator becomes "or": "ac|cm" gives "ac or cm", and "a|b|c" gives "a, b or
    // c".
    size_t last = list.rfind('|');
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '|') spoken += list[i];
        else spoken += i == last ? " or " : ", ";
    }
    return spoken;
}

bool isChoice(const char* choices, const std::string& value) {
    // Both ends are fenced with '|' so that only whole entries match. With "ac|cm", the value "c"
    // finds no "|c|", and a value that itself holds '|' is refused by the separate check.
    std::string list = std::string("|") + choices + "|";
    return !value.empty() && value.find('|') == std::string::npos && list.find("|" + value + "|") != std::string::npos;
}

// "" when `value` suits `option`, else the usage error.
std::string checkValue(const Option& option, const std::string& value) {
    const std::string name = option.name;
    // An empty value is refused for every kind before the switch, so text needs no further check.
    if (value.empty()) return name + " needs " + option.placeholder + ", not an empty text";
    char* end = nullptr;
    // errno is cleared so that an ERANGE from strtol is caught below and not confused with a value
    // left by an earlier call.
    errno = 0;
    switch (option.value) {
    case Value::none:
    case Value::text:
        return "";
    case Value::whole: {
        long v = std::strtol(value.c_str(), &end, 10);
        // This refuses trailing text ("1.9" stops at '.'), overflow and blanks. strtol skips
        // leading blanks by itself, so " 5" would otherwise pass.
        if (*end != '\0' || errno != 0 || value.find_first_of(" \t") != std::string::npos || v < option.min ||
            v > option.max)
            return name + " takes a whole number from " + number(option.min) + " to " + number(option.max) +
                   ", not " + quoted(value);
        return "";
    }
    case Value::real: {
        double v = 0;
        // decimalNumber refuses hex, inf and nan. isfinite still catches a literal that overflows,
        // such as 1e999, which strtod turns into infinity.
        if (!decimalNumber(value, v) || !std::isfinite(v) || v < option.min || v > option.max)
            return name + " takes a number from " + number(option.min) + " to " + number(option.max) + ", not " +
                   quoted(value);
        return "";
    }
    case Value::choice:
        if (!isChoice(option.choices, value)) return name + " takes " + spokenChoices(option.choices) + ", not " + quoted(value);
        return "";
    case Value::assignment: {
        const size_t eq = value.find('=');
        // Only a non-empty name is required: "Wet=" passes with an empty value, but "=50" does
        // not.
        if (eq == std::string::npos || eq == 0) return name + " takes " + option.placeholder + ", not " + quoted(value);
        return "";
    }
    }
    return "";
}

std::string usageOf(const Option& o, bool required) {
    std::string u = o.name;
    if (o.placeholder) u += std::string(" ") + o.placeholder;
    if (o.repeats) u += " ...";
    // An optional option is bracketed, so --tail SECONDS becomes [--tail SECONDS]; a repeating one
    // also gains " ...".
    return required ? u : "[" + u + "]";
}

// Splits on single spaces; runs of spaces give no empty words.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Words laid out in lines of at most kWidth, continuation lines indented by `indent`.
std::string wrap(const std::string& first, const std::vector<std::string>& words, size_t indent) {
    std::string out = first, line = first;
    for (const std::string& w : words) {
        // A break happens only when the line holds more than the indent, so a word too long for
        // any line goes onto the current line instead of leaving a line of bare indent.
        if (line.size() + 1 + w.size() > kWidth && line.size() > indent) {
            out += "\n" + std::string(indent, ' ');
            line = std::string(indent, ' ');
        } else {
            out += " ";
            line += " ";
        }
        out += w;
        line += w;
    }
    return out + "\n";
}

std::string synopsis(const Table& table, const Command& c) {
    std::vector<std::string> words;
    // findOption is dereferenced without a check, so every name in a command's lists must be an
    // Option row of the table.
    for (const char* name : c.required) words.push_back(usageOf(*findOption(table, name), true));
    for (const char* name : c.optional) words.push_back(usageOf(*findOption(table, name), false));
    std::string head = std::string(table.program) + " " + c.name;
    // Continuation lines align one column past "program command", under the first option.
    return wrap(head, words, head.size() + 1);
}

std::string seeHelp(const Table& table, const Command& c) {
    return " (see " + std::string(table.program) + " " + c.name + " --help)";
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool decimalNumber(const std::string& text, double& value) {
    size_t at = 0;
    // Counts the digits consumed from `at` and advances it; both the mantissa and the exponent use
    // it.
    auto digits = [&] {
        const size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, while "." and
    // "+" do not.
    if (mantissa == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    // Anything left over, such as a blank or a letter, refuses the whole text. Only text that
    // matches this grammar reaches strtod.
    if (at != text.size()) return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

const std::string& Invocation::text(const std::string& option) const {
    static const std::string none;
    auto found = given.find(option);
    // A repeated option yields its last value. An absent one gets a static empty string, so the
    // returned reference stays valid.
    return found == given.end() ? none : found->second.back();
}

const std::vector<std::string>& Invocation::texts(const std::string& option) const {
    static const std::vector<std::string> none;
    auto found = given.find(option);
    return found == given.end() ? none : found->second;
}

long Invocation::whole(const std::string& option, long absent) const {
    // No error check is made here, because parse has already passed every stored value through
    // checkValue.
    return has(option) ? std::strtol(text(option).c_str(), nullptr, 10) : absent;
}

double Invocation::real(const std::string& option, double absent) const {
    return has(option) ? std::strtod(text(option).c_str(), nullptr) : absent;
}

Parsed parse(const Table& table, int argc, const char* const* argv) {
    Parsed p;
    auto usageError = [&](const std::string& message) {
        p.outcome = Parsed::usageError;
        p.message = message;
        return p;
    };
    // With no arguments, the error carries the full program help.
    if (argc < 2) return usageError("no command given\n" + programHelp(table));
    const std::string first = argv[1];
    // Program help is recognised only as the first argument; after a command, --help and -h are
    // looked for in the loop below.
    if (first == "--help" || first == "-h" || first == "help") {
        p.outcome = Parsed::help;
        p.message = programHelp(table);
        return p;
    }
    const Command* command = findCommand(table, first);
    if (command == nullptr) return usageError("unknown command " + quoted(first) + "\n" + programHelp(table));
    p.invocation.command = command;
    // Help anywhere after the command wins over every other error, even an unknown option placed
    // before it.
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            p.outcome = Parsed::help;
            p.message = commandHelp(table, *command);
            return p;
        }

    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Positional arguments are never accepted; each argument must start with "--".
        if (arg.rfind("--", 0) != 0) return usageError("unexpected argument " + quoted(arg) + seeHelp(table, *command));
        // --name=value is the same as --name value.
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits at the first '=', so --set=Wet=50% gives the name --set and the value Wet=50%.
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const Option* option = findOption(table, name);
        if (option == nullptr) return usageError("unknown option " + quoted(name) + seeHelp(table, *command));
        if (!takes(*command, name))
            return usageError(std::string(command->name) + " does not take " + name + seeHelp(table, *command));
        if (option->value == Value::none) {
            if (inlineValue) return usageError(name + " takes no value");
        } else if (!inlineValue) {
            // The next argument is taken as the value whatever it looks like, so --preset --quiet
            // gives the preset "--quiet".
            if (i + 1 >= argc) return usageError(name + " needs " + option->placeholder);
            value = argv[++i];
        }
        // The repeat check comes before the value check, so a second --block is refused as given
        // twice even when its value is also bad.
        if (p.invocation.has(name) && !option->repeats) return usageError(name + " is given twice");
        // Names are compared in lower case, so --set Wet=1 --set wet=2 is refused.
        if (option->value == Value::assignment && p.invocation.has(name)) {
            const std::string assigned = lowerCase(value.substr(0, value.find('=')));
            for (const std::string& earlier : p.invocation.texts(name))
                if (lowerCase(earlier.substr(0, earlier.find('='))) == assigned)
                    return usageError(name + " " + quoted(value.substr(0, value.find('='))) + " is given twice");
        }
        if (option->value != Value::none) {
            std::string why = checkValue(*option, value);
            if (!why.empty()) return usageError(why);
        }
        // A switch stores an empty string, which is enough for has() to see it.
        p.invocation.given[name].push_back(value);
    }

    std::string missing;
    for (const char* name : command->required)
        if (!p.invocation.has(name)) missing += (missing.empty() ? "" : " and ") + std::string(name);
    if (!missing.empty()) return usageError(std::string(command->name) + " needs " + missing + seeHelp(table, *command));
    p.outcome = Parsed::run;
    return p;
}

std::string programHelp(const Table& table) {
    std::string text = std::string("usage: ") + table.program + " COMMAND [OPTIONS]\n\ncommands:\n";
    size_t widest = 0;
    // Each name is padded to the widest name plus three spaces, so the summaries line up in one
    // column.
    for (const Command& c : table.commands) widest = std::max(widest, std::strlen(c.name));
    for (const Command& c : table.commands)
        text += "  " + std::string(c.name) + std::string(widest + 3 - std::strlen(c.name), ' ') + c.summary + "\n";
    return text + "\n" + table.epilogue;
}

std::string commandHelp(const Table& table, const Command& command) {
    std::string text = "usage: " + synopsis(table, command) + "\n" + command.summary + "\n\noptions:\n";
    std::vector<const Option*> listed;
    for (const char* name : command.required) listed.push_back(findOption(table, name));
    for (const char* name : command.optional) listed.push_back(findOption(table, name));
    size_t widest = 0;
    for (const Option* o : listed) widest = std::max(widest, usageOf(*o, true).size());
    for (const Option* o : listed) {
        std::string head = "  " + usageOf(*o, true);
        // The pad's last space is dropped because wrap puts a space before each word. That way the
        // first help word starts at head.size(), the same column as the continuation lines.
        head += std::string(widest + 5 - head.size(), ' ');
        text += wrap(head.substr(0, head.size() - 1), wordsOf(o->help), head.size());
    }
    return text + "\n" + table.epilogue;
}

} // namespace host::cli
