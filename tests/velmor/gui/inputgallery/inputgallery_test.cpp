// The input widgets as a user meets them in a DAW: corvane-host opens the gallery plug-in's
// editor, plays each scenario's script (its expect-param lines check the values as the plug-in
// writes them) and records the gesture notifications it receives; the record must equal the
// scenario's expected log line for line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Scenario {
    const char* name; // NAME.uiscript and NAME.gestures beside this file
    const char* scale;
};

class InputGallery : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "corvane-inputgallery-" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string dir_;
};

TEST_P(InputGallery, GestureLogOfTheScenario) {
    const Scenario& c = GetParam();
    const std::string scenario = std::string(INPUT_GALLERY_DIR) + "/" + c.name;
    const std::string log = dir_ + "gestures.txt";
    const std::string command = std::string(CORVANE_HOST) + " snapshot --scale " + c.scale + " --plugin " + INPUT_GALLERY_PLUGIN +
                                " --script " + scenario + ".uiscript --out " + dir_ + "last.png --gesture-log " + log +
                                " >/dev/null 2>" + dir_ + "err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir_ + "err.txt");
    EXPECT_EQ(readText(log), readText(scenario + ".gestures")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, InputGallery,
                         ::testing::Values(Scenario{"slider_jump_and_drag", "1"},
                                           Scenario{"slider_double_click_default", "1"},
                                           Scenario{"pad_enables_delay", "1"}, Scenario{"pad_single_axis", "1"},
                                           Scenario{"spots", "1"}, Scenario{"pad_2x", "2"},
                                           Scenario{"radio_enables_section", "1"}, Scenario{"radio_quality_2x", "2"}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
