#pragma once
// A command line described by one table: the options, each with the kind of value it takes,
// and the commands, each with the options it accepts. Parsing, the checks of every value and
// the help texts all come from the table, so a new command or option is one more row.
//
// The parser refuses, as a usage error: an unknown command or option, an option the command
// does not take, a missing or empty value, a value of the wrong form (a whole number given as
// 1.9, a number out of its range, a number that is not decimal), an option given twice that is
// not meant to repeat, the same NAME given twice to a repeating NAME=VALUE option (in any letter
// case), a missing required option and any argument that is not an option.

#include <map>
#include <string>
#include <vector>

namespace host::cli {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kRefused = 1; // bad input, or refused by the plug-in or the system
constexpr int kUsage = 2;   // the command line itself is wrong

enum class Value {
    none,       // a switch
    text,       // any non-empty text
    whole,      // a whole number in [min, max]
    real,       // a finite number in [min, max]
    choice,     // one of `choices`, separated by '|'
    assignment, // NAME=VALUE with a non-empty name
};

struct Option {
    const char* name;        // "--block"
    Value value;
    const char* placeholder; // "N" in the help, null for a switch
    const char* help;
    double min = 0, max = 0;
    const char* choices = nullptr;
    bool repeats = false;
};

class Invocation;

struct Command {
    const char* name;
    const char* summary;
    std::vector<const char*> required; // options that must be given
    std::vector<const char*> optional;
    int (*run)(const Invocation&);
};

struct Table {
    const char* program;
    std::vector<Option> options;
    std::vector<Command> commands;
    const char* epilogue; // printed after the list of commands
};

// The options given to one command, each checked against the table.
class Invocation {
public:
    bool has(const std::string& option) const { return given.count(option) != 0; }
    // The value of an option given once ("" when absent).
    const std::string& text(const std::string& option) const;
    // Every value of a repeating option, in order.
    const std::vector<std::string>& texts(const std::string& option) const;
    long whole(const std::string& option, long absent) const;
    double real(const std::string& option, double absent) const;

    const Command* command = nullptr;
    std::map<std::string, std::vector<std::string>> given;
};

struct Parsed {
    enum Outcome { run, help, usageError } outcome = usageError;
    Invocation invocation; // the command is null for the program's own help or error
    std::string message;   // the usage error, or the help text
};

// A "--help" anywhere asks for help instead of running.
Parsed parse(const Table& table, int argc, const char* const* argv);

// `text` as a decimal number, all of it: a sign, digits with a point, an exponent; not
// hexadecimal, not "inf" or "nan", no blanks. False for anything else.
bool decimalNumber(const std::string& text, double& value);

// The program's usage: every command with its summary.
std::string programHelp(const Table& table);
// One command's usage line and its options.
std::string commandHelp(const Table& table, const Command& command);

} // namespace host::cli
