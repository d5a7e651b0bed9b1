/*
 * Checks identifyDAW against a table of host names. The first listed name found inside the host
 * name decides the result, and the rows pin the order in which overlapping names are tested. The
 * search is case-sensitive, and a null or unmatched name gives unknown. A second test pins the
 * integer values of DAW and PluginFormat.
 */
#include "mivra/client/daw.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

struct HostCase {
    const char* name;
    DAW expected;
    const char* why;
};

// Each row stands alone. Its why names the rule it pins, mostly which of two names found in the
// same host name wins.
const HostCase kHostCases[] = {
    {"logic pro", DAW::logic, "plain match"},
    {"ableton live 11", DAW::ableton, "'live' inside a longer name"},
    {"presonus studio one", DAW::studioOne, "maker's name"},
    {"vst3plugintesthost", DAW::vst3TestHost, "tested before 'vsthost'"},
    {"my vsthost", DAW::vstHost, "plain vsthost"},
    {"digital performer", DAW::digitalPerformer, "'digital'"},
    {"", DAW::unknown, "empty name"},
    {"fruity live", DAW::flStudio, "'fruity' is tested before 'live'"},
    {"reaper live", DAW::reaper, "'reaper' is tested first"},
    {"Logic Pro", DAW::unknown, "the search is case-sensitive: the caller lower-cases"},
    {"avid protools", DAW::proTools, "late entry"},
    {"clap-info", DAW::clapInfo, "last entry"},
    {"clap-validator 0.3", DAW::clapValidator, "hyphenated entry"},
    {"garageband 10", DAW::garageBand, "tested before 'forte'"},
    {"some other host", DAW::unknown, "no entry"},
};

TEST(IdentifyDAW, FindsTheFirstListedNameInTheHostName) {
    for (const HostCase& c : kHostCases)
        EXPECT_EQ(identifyDAW(c.name), c.expected) << '"' << c.name << "\": " << c.why;
}

// These enums are passed to hosts as int32, so the numbers themselves must not change.
TEST(IdentifyDAW, ValuesAreTheHostFacingNumbers) {
    EXPECT_EQ(static_cast<int32_t>(DAW::flStudio), 7);
    EXPECT_EQ(static_cast<int32_t>(DAW::clapInfo), 31);
    EXPECT_EQ(static_cast<int32_t>(PluginFormat::aax), 2);
    EXPECT_EQ(static_cast<int32_t>(PluginFormat::audioUnit), 3);
    EXPECT_EQ(static_cast<int32_t>(PluginFormat::flStudio), 6);
    // A null name is accepted and gives unknown, just as an empty one does.
    EXPECT_EQ(identifyDAW(nullptr), DAW::unknown);
}

} // namespace
} // namespace mivra
