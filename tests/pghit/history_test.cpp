// A steady tone comes out at one level whatever came before it: a gap, a later start, a pair of
// huge samples, a burst or a loud passage may colour what the shifter gives while they last, never
// the level once they are long past (within 0.1 dB of the render without them).
//
// The complete table (every pitch and formant shift of the list, three rates, mono and stereo
// with either channel or both disturbed) runs in the long suite; the default suite keeps the
// cells that failed before the partials' runs were brought into step, one per rate and layout.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "history_signals.h"

namespace pghit {

namespace testutil {
#ifdef PGHIT_FULL_TABLE
// Found by the test framework next to the type it prints.
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << nameOf(c); }
#endif
} // namespace testutil

namespace {

using testutil::Disturbance;
using testutil::Disturbed;
using testutil::HistoryCase;
using testutil::Stereo;

constexpr double kToleranceDb = 0.1;

// Every channel's level over the measured span, against the undisturbed render's.
void expectSameLevel(const HistoryCase& c, const Stereo& undisturbed, Disturbance d, Disturbed where,
                     float stereoLink = 1.0f) {
    const Stereo out = testutil::shiftHistory(c, testutil::historyInput(c, d, where), stereoLink);
    const testutil::Span span = testutil::measuredSpan(c, d);
    for (size_t ch = 0; ch < out.size(); ++ch)
        EXPECT_NEAR(testutil::levelDb(out[ch], span), testutil::levelDb(undisturbed[ch], span), kToleranceDb)
            << testutil::nameOf(d) << " in " << (c.channels == 1 ? "the channel" : testutil::nameOf(where))
            << ", channel " << ch;
}

// The render without a disturbance, long enough for every span.
Stereo undisturbed(const HistoryCase& c, float stereoLink = 1.0f) {
    return testutil::shiftHistory(c, testutil::historyInput(c, Disturbance::none, Disturbed::both), stereoLink);
}

// A test name from a description: signs as m and p, other punctuation and spaces as one _.
std::string identifier(const std::string& text) {
    std::string name;
    for (char ch : text) {
        const char kept = std::isalnum(static_cast<unsigned char>(ch)) ? ch : ch == '-' ? 'm' : ch == '+' ? 'p' : '_';
        if (kept != '_' || (!name.empty() && name.back() != '_')) name += kept;
    }
    return name;
}

#ifdef PGHIT_FULL_TABLE

class LevelAfterHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(LevelAfterHistory, DoesNotDependOnWhatCameBefore) {
    const HistoryCase c = GetParam();
    const Stereo reference = undisturbed(c);
    const std::vector<Disturbed> layouts =
        c.channels == 1 ? std::vector<Disturbed>{Disturbed::left}
                        : std::vector<Disturbed>{Disturbed::left, Disturbed::right, Disturbed::both};
    for (Disturbed where : layouts)
        for (Disturbance d : testutil::kDisturbances) expectSameLevel(c, reference, d, where);
}

std::vector<HistoryCase> allCases() {
    std::vector<HistoryCase> cases;
    for (int rate : {44100, 48000, 96000})
        for (int channels : {1, 2})
            for (float formant : {0.0f, 3.0f})
                for (float pitch : {-12.0f, -5.0f, 0.0f, 7.0f, 12.0f}) cases.push_back({rate, channels, pitch, formant});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FullTable, LevelAfterHistory, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) {
                             return identifier(testutil::nameOf(info.param));
                         });

#else

// One cell: a case, a disturbance and where it falls.
struct Cell {
    HistoryCase c;
    Disturbance d;
    Disturbed where;
};

void PrintTo(const Cell& cell, std::ostream* os) {
    *os << testutil::nameOf(cell.c) << ", " << testutil::nameOf(cell.d) << " in " << testutil::nameOf(cell.where);
}

class LevelAfterHistory : public ::testing::TestWithParam<Cell> {};

TEST_P(LevelAfterHistory, DoesNotDependOnWhatCameBefore) {
    const Cell cell = GetParam();
    expectSameLevel(cell.c, undisturbed(cell.c), cell.d, cell.where);
}

// Cells that were off by more than 0.1 dB (as noted), one per rate and layout, the three stereo
// layouts and the untransposed shifter among them.
INSTANTIATE_TEST_SUITE_P(
    Cells, LevelAfterHistory,
    ::testing::Values(Cell{{44100, 1, 7.0f, 3.0f}, Disturbance::gap5ms, Disturbed::left},    // +0.65 dB
                      Cell{{48000, 1, 0.0f, 0.0f}, Disturbance::burst, Disturbed::left},     // -3.77 dB
                      Cell{{96000, 1, -5.0f, 0.0f}, Disturbance::gap5ms, Disturbed::left},   // -0.76 dB
                      Cell{{44100, 2, 12.0f, 0.0f}, Disturbance::gap5ms, Disturbed::right},  // +0.25 dB
                      Cell{{48000, 2, 0.0f, 0.0f}, Disturbance::burst, Disturbed::both},     // -1.97 dB
                      Cell{{96000, 2, 7.0f, 0.0f}, Disturbance::gap5ms, Disturbed::left}),   // +0.91 dB
    [](const ::testing::TestParamInfo<Cell>& info) {
        const Cell& cell = info.param;
        return identifier(testutil::nameOf(cell.c) + " " + testutil::nameOf(cell.d) + " " +
                          testutil::nameOf(cell.where));
    });

// Without the stereo link each channel's phases are decided from its own input alone: a burst in
// the right channel leaves the left one as it was, and the right one heals on its own.
TEST(LevelAfterHistoryUnlinked, EachChannelHealsOnItsOwn) {
    const HistoryCase c{44100, 2, 7.0f, 0.0f};
    expectSameLevel(c, undisturbed(c, 0.0f), Disturbance::burst, Disturbed::right, 0.0f);
}

// (The long suite's tests need names of their own: CTest keeps one set of properties per name.)
#endif

} // namespace
} // namespace pghit
