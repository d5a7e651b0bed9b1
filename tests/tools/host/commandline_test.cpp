// The table-driven command line: what it accepts, what it refuses, and the help it writes.

#include "tools/host/commandline.h"

#include <gtest/gtest.h>

#include <sstream>

namespace host::cli {
namespace {

// The handler both command rows name; these tests only check parsing, so it just returns 0.
int ran(const Invocation&) { return 0; }

const Table& table() {
    // Built once on first use and kept for the whole run, so pointers such as
    // invocation.command->name stay valid in every Parsed. The trailing numbers on --count and
    // --level are the ranges that errors and help report (1 to 10, 0 to 1). The final true marks
    // --tag as repeatable, which help shows as "...".
    static const Table t{
        "prog",
        {
            {"--name", Value::text, "TEXT", "a name"},
            {"--count", Value::whole, "N", "how many, with a help text long enough that it has to be wrapped onto a "
                                           "second line of the option list, and then some more words",
             1, 10},
            {"--level", Value::real, "L", "a level", 0, 1},
            {"--mode", Value::choice, "a|b", "the mode", 0, 0, "a|b"},
            {"--flag", Value::none, nullptr, "a switch"},
            {"--tag", Value::assignment, "K=V", "a tag", 0, 0, nullptr, true},
        },
        {
            {"go", "goes", {"--name"}, {"--count", "--flag", "--tag"}, ran},
            {"stop", "stops", {}, {"--mode", "--level"}, ran},
        },
        "the end\n",
    };
    return t;
}

Parsed parseLine(std::vector<const char*> arguments) {
    // Puts the program name in front as argv[0], as main would receive it, so each case lists only
    // the words after it.
    arguments.insert(arguments.begin(), "prog");
    return parse(table(), int(arguments.size()), arguments.data());
}

TEST(CommandLine, GivesEachCommandTheValuesOfItsOptions) {
    // Mixes the "--count=3" and "--count 3" forms, and repeats --tag. "b=2=3" is accepted and kept
    // whole, so only the part before the first '=' has to be non-empty.
    Parsed p = parseLine({"go", "--name", "x", "--count=3", "--tag", "a=1", "--tag", "b=2=3", "--flag"});
    ASSERT_EQ(p.outcome, Parsed::run) << p.message;
    EXPECT_STREQ(p.invocation.command->name, "go");
    EXPECT_EQ(p.invocation.text("--name"), "x");
    EXPECT_EQ(p.invocation.whole("--count", 0), 3);
    EXPECT_EQ(p.invocation.texts("--tag"), (std::vector<std::string>{"a=1", "b=2=3"}));
    EXPECT_TRUE(p.invocation.has("--flag"));

    Parsed q = parseLine({"stop", "--level", "0.25"});
    ASSERT_EQ(q.outcome, Parsed::run) << q.message;
    // An option not given yields the caller's default, and an unset text yields an empty string.
    EXPECT_EQ(q.invocation.real("--level", 1), 0.25);
    EXPECT_EQ(q.invocation.real("--missing", 0.5), 0.5);
    EXPECT_EQ(q.invocation.text("--mode"), "");
}

TEST(CommandLine, RefusesWhatTheTableDoesNotAllow) {
    struct Case {
        std::vector<const char*> arguments;
        const char* message;
    };
    // Each expected message only has to appear inside the actual one. Some rows give just the
    // tail, such as the overflowing count, whose range wording is not checked there.
    const Case cases[] = {
        {{"go"}, "go needs --name (see prog go --help)"},
        {{"go", "--name", "x", "--level", "1"}, "go does not take --level (see prog go --help)"},
        {{"go", "--name", "x", "--name", "y"}, "--name is given twice"},
        {{"go", "--name", "x", "--count", "3.0"}, "--count takes a whole number from 1 to 10, not '3.0'"},
        {{"go", "--name", "x", "--count", " 3"}, "--count takes a whole number from 1 to 10, not ' 3'"},
        {{"go", "--name", "x", "--count", "99999999999999999999"}, "not '99999999999999999999'"},
        {{"stop", "--level", "1.5"}, "--level takes a number from 0 to 1, not '1.5'"},
        {{"stop", "--level", "1e-400x"}, "not '1e-400x'"},
        {{"stop", "--mode", "a|b"}, "--mode takes a or b, not 'a|b'"},
        {{"stop", "--mode", "c"}, "--mode takes a or b, not 'c'"},
        {{"go", "--name", ""}, "--name needs TEXT, not an empty text"},
        {{"go", "--name"}, "--name needs TEXT"},
        {{"go", "--name", "x", "--flag=yes"}, "--flag takes no value"},
        {{"go", "--name", "x", "--tag", "=v"}, "--tag takes K=V, not '=v'"},
        {{"go", "--name", "x", "-n"}, "unexpected argument '-n'"},
        {{"go", "--name", "x", "--nope"}, "unknown option '--nope' (see prog go --help)"},
        {{"jump"}, "unknown command 'jump'\nusage: prog COMMAND [OPTIONS]"},
        {{}, "no command given\nusage: prog COMMAND [OPTIONS]"},
    };
    for (const Case& c : cases) {
        Parsed p = parseLine(c.arguments);
        // Every row must be a usage error, never a run or help.
        EXPECT_EQ(p.outcome, Parsed::usageError) << c.message;
        EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
    }
}

TEST(CommandLine, HelpIsWrittenFromTheTable) {
    Parsed all = parseLine({"--help"});
    ASSERT_EQ(all.outcome, Parsed::help);
    EXPECT_EQ(all.message, "usage: prog COMMAND [OPTIONS]\n\ncommands:\n  go     goes\n  stop   stops\n\nthe end\n");

    // --help comes after an out-of-range count and still gives help rather than an error.
    Parsed go = parseLine({"go", "--count", "bad", "--help"}); // help wins over any mistake
    ASSERT_EQ(go.outcome, Parsed::help);
    // The option column is padded so that help texts start at column 18: two spaces, "--name TEXT"
    // (11 characters), then five spaces.
    EXPECT_EQ(go.message.rfind("usage: prog go --name TEXT [--count N] [--flag] [--tag K=V ...]\n\ngoes\n\noptions:\n"
                               "  --name TEXT     a name\n  --count N       how many,",
                               0),
              0u)
        << go.message;
    // The wrapped remainder of --count's help starts at the same column 18 as the first line of
    // text.
    EXPECT_NE(go.message.find("second\n" + std::string(18, ' ') + "line"), std::string::npos) << "the long help wraps, indented";
    std::istringstream lines(go.message);
    // Wrapping keeps every help line within 100 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
    // Help for go lists only go's options, so stop's --level is absent.
    EXPECT_EQ(go.message.find("--level"), std::string::npos);
}

} // namespace
} // namespace host::cli
