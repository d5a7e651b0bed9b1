// The widget table against the layout script's text: the script names only widgets of the table,
// and its reflow places exactly the rows the table says the script places.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "plugin/gui/layoutscript.h"
#include "plugin/gui/widgets.h"

namespace {

using plugin::kWidgetRows;
using plugin::Placed;
using plugin::WidgetRow;

// Collects capture group 1 of every match of `pattern` in `text`, so each pattern passed here
// needs one group; a set, so an id named many times is counted once.
std::set<std::string> matches(const std::string& text, const char* pattern) {
    std::set<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str());
    return found;
}

// The script's text without its comments (the script's strings hold no "//" or "/*").
std::string code() {
    // Comments are removed first so that an id mentioned only in a comment is neither required as
    // a row nor counted as placed.
    return std::regex_replace(std::string(plugin::layoutScript()), std::regex(R"re(//[^\n]*|/\*[\s\S]*?\*/)re"), "");
}

// Everything from the reflow's header to the end of the script, so any code after reflow is
// searched as reflow too; empty when the header is absent, which the reflow test reports.
std::string reflowOf(const std::string& script) {
    const size_t start = script.find("static reflow()");
    return start == std::string::npos ? std::string() : script.substr(start);
}

// Ids of the table's rows, skipping rows whose id is null; with `scriptPlacedOnly` only rows
// marked `Placed::script` are kept.
std::set<std::string> tableIds(bool scriptPlacedOnly) {
    std::set<std::string> ids;
    for (const WidgetRow& row : kWidgetRows)
        if (row.id != nullptr && (!scriptPlacedOnly || row.placed == Placed::script)) ids.insert(row.id);
    return ids;
}

TEST(WidgetTable, EveryIdTheLayoutScriptNamesIsARow) {
    const std::set<std::string> rows = tableIds(false);
    // Any quoted string that starts with an underscore counts as an id.
    const std::set<std::string> named = matches(code(), R"re("(_\w+)")re");
    // A floor: if the pattern stopped matching, the loop below would pass on an empty set.
    EXPECT_GE(named.size(), 50u) << "the script's ids were not found";
    for (const std::string& id : named) EXPECT_TRUE(rows.count(id)) << id << " is named by the script but no row";
}

TEST(WidgetTable, TheScriptsReflowPlacesExactlyTheScriptPlacedRows) {
    const std::string reflow = reflowOf(code());
    ASSERT_FALSE(reflow.empty()) << "the script has no reflow";
    // An id counts as placed only where `$("_id").position` appears; the `\b` keeps a longer
    // member name that starts with "position" from matching.
    const std::set<std::string> placed = matches(reflow, R"re(\(\$"(_\w+)"\)\.position\b)re");
    const std::set<std::string> scriptRows = tableIds(true);
    for (const std::string& id : placed)
        EXPECT_TRUE(scriptRows.count(id)) << id << ": the script places it, the table says it does not";
    for (const std::string& id : scriptRows)
        EXPECT_TRUE(placed.count(id)) << id << ": the table says the script places it, the script does not";
}

} // namespace
