// The knobs, picture knobs and switches as a user meets them in a DAW: corvane-host opens the
// gallery plug-in's editor, plays each scenario's script (its expect-param lines check the values
// as the plug-in writes them; `mark` lines show in the log where a step fell) and records the
// gesture notifications it hears. The record must equal the scenario's expected log line for
// line; the stills' last pictures must equal the reviewed ones in golden/ byte for byte
// (CORVANE_UPDATE_GOLDENS=1 writes them instead: look at them before committing).

#include <string>

#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/snapshothost.h"

namespace velmor::testutil {
namespace {

using mivra::testutil::HostOutcome;

struct Scenario {
    const char* name;    // NAME.uiscript and NAME.gestures beside this file
    const char* scale;
    const char* picture; // the reviewed last picture in golden/, if any
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class KnobGallery : public mivra::testutil::SnapshotHost, public ::testing::WithParamInterface<Scenario> {};

TEST_P(KnobGallery, TheHostHearsTheScenariosGesturesAndSeesTheReviewedPicture) {
    const Scenario& s = GetParam();
    const std::string scenario = std::string(KNOB_GALLERY_DIR) + "/" + s.name;
    const HostOutcome o = playScenario(scenario, s.scale, KNOB_GALLERY_PLUGIN);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(gestureLog(), mivra::testutil::textOf(scenario + ".gestures"));
    if (s.picture == nullptr) return;
    ravix::Image picture = mivra::testutil::loadPng(path("last.png"));
    ASSERT_GT(picture.width, 0);
    EXPECT_TRUE(mivra::testutil::matchesGoldenIn(std::string(KNOB_GALLERY_DIR) + "/golden",
                                                 mivra::testutil::viewOf(picture), s.picture));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, KnobGallery,
    ::testing::Values(Scenario{"picture_knob_drag", "1", nullptr}, Scenario{"plain_knob_drags", "1", nullptr},
                      Scenario{"knob_reset_then_drag", "1", nullptr}, Scenario{"knob_alt_during_drag", "1", nullptr},
                      Scenario{"switch_open_until_release", "1", nullptr}, Scenario{"integer_switch", "1", nullptr},
                      Scenario{"condswitch_enables_section", "1", nullptr},
                      Scenario{"condknob_forces_section", "1", nullptr},
                      Scenario{"blocked_click_passes_below", "1", nullptr}, Scenario{"close_mid_drag", "1", nullptr},
                      Scenario{"still_1x", "1", "still_1x"}, Scenario{"still_2x", "2", "still_2x"}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmor::testutil
