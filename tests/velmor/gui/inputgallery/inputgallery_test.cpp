// The input widgets as a user meets them in a DAW: corvane-host opens the gallery plug-in's
// editor, plays each scenario's script (its expect-param lines check the values as the plug-in
// writes them) and records the gesture notifications it receives; the record must equal the
// scenario's expected log line for line.

#include <string>

#include "tests/mivra/gui/snapshothost.h"

namespace {

using mivra::testutil::HostOutcome;

struct Scenario {
    const char* name; // NAME.uiscript and NAME.gestures beside this file
    const char* scale;
};

class InputGallery : public mivra::testutil::SnapshotHost, public ::testing::WithParamInterface<Scenario> {};

TEST_P(InputGallery, GestureLogOfTheScenario) {
    const Scenario& c = GetParam();
    const std::string scenario = std::string(INPUT_GALLERY_DIR) + "/" + c.name;
    const HostOutcome o = playScenario(scenario, c.scale, INPUT_GALLERY_PLUGIN);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(gestureLog(), mivra::testutil::textOf(scenario + ".gestures")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, InputGallery,
                         ::testing::Values(Scenario{"slider_jump_and_drag", "1"},
                                           Scenario{"slider_double_click_default", "1"},
                                           Scenario{"pad_enables_delay", "1"}, Scenario{"pad_single_axis", "1"},
                                           Scenario{"spots", "1"}, Scenario{"pad_2x", "2"},
                                           Scenario{"radio_enables_section", "1"}, Scenario{"radio_quality_2x", "2"}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
