// corvane-host run as a user runs it, on the test plug-in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/host/wavfile.h"

namespace host {
namespace {

struct Outcome {
    int status;
    std::string out, err;
};

class CorvaneHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "corvane-host-" + std::to_string(getpid()) + "/";
        std::system(("mkdir -p " + dir_).c_str());
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string path(const std::string& name) const { return dir_ + name; }

    // Runs corvane-host on the test plug-in, or on the plug-in installed beside it (Corvane).
    Outcome run(const std::string& arguments, bool testPlugin = true) const {
        std::string plugin = testPlugin ? std::string(" --plugin ") + TEST_PLUGIN_PATH : "";
        std::string command = std::string(CORVANE_HOST) + " " + arguments + plugin + " >" + path("out.txt") + " 2>" +
                              path("err.txt");
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(path("out.txt")), slurp(path("err.txt"))};
    }

    static std::string slurp(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Audio tone(int channels, size_t frames) const {
        Audio a;
        a.sampleRate = 48000;
        a.channels.assign(size_t(channels), std::vector<float>(frames));
        for (int c = 0; c < channels; ++c)
            for (size_t i = 0; i < frames; ++i) a.channels[size_t(c)][i] = 0.001f * float((i * (c + 3)) % 500) - 0.25f;
        return a;
    }

    std::string dir_;
};

TEST_F(CorvaneHost, BypassedRenderReturnsTheInputExactly) {
    Audio in = tone(2, 5000);
    std::string error;
    ASSERT_TRUE(writeWav(path("in.wav"), in, error)) << error;
    Outcome r = run("render --in " + path("in.wav") + " --out " + path("out.wav") + " --bypass --tail 0 --block 300");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("latency: 48 samples"), std::string::npos) << r.out;
    Audio out;
    ASSERT_TRUE(readWav(path("out.wav"), out, error)) << error;
    ASSERT_EQ(out.frames(), in.frames()) << "latency trimmed, no tail";
    // Bypass passes the input straight through, and the host trims the latency it reports.
    for (size_t i = 0; i + 48 < in.frames(); ++i) ASSERT_EQ(out.channels[0][i], in.channels[0][i + 48]) << i;
}

TEST_F(CorvaneHost, StateSavedAfterARenderRestoresTheSameSound) {
    std::string error;
    ASSERT_TRUE(writeWav(path("in.wav"), tone(1, 3000), error)) << error;
    Outcome first = run("render --in " + path("in.wav") + " --out " + path("a.wav") +
                    " --preset Loud --set Gain=-7.5 --set mode=Hot --state-out " + path("state.plist"));
    ASSERT_EQ(first.status, 0) << first.err;
    Outcome second = run("render --entry cm --in " + path("in.wav") + " --out " + path("b.wav") + " --state-in " +
                     path("state.plist"));
    ASSERT_EQ(second.status, 0) << second.err;
    Outcome plain = run("render --in " + path("in.wav") + " --out " + path("c.wav"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    Audio a, b, c;
    ASSERT_TRUE(readWav(path("a.wav"), a, error) && readWav(path("b.wav"), b, error) && readWav(path("c.wav"), c, error))
        << error;
    EXPECT_TRUE(a.channels == b.channels) << "the restored state sounds the same";
    EXPECT_FALSE(a.channels == c.channels) << "and it made a difference";
}

TEST_F(CorvaneHost, ListsPresetsAndParametersAsTheHostSeesThem) {
    Outcome presets = run("presets");
    ASSERT_EQ(presets.status, 0) << presets.err;
    EXPECT_EQ(presets.out, " 0  Default\n 1  Quiet\n 2  Loud\n");
    Outcome params = run("params --entry cm");
    ASSERT_EQ(params.status, 0) << params.err;
    EXPECT_NE(params.out.find("Mode           Clean, Warm, Hot"), std::string::npos) << params.out;
    EXPECT_NE(params.out.find("-24.0 .. 24.0"), std::string::npos) << params.out;
}

TEST_F(CorvaneHost, MistakesGiveOneClearLineAndAFailureStatus) {
    std::string error;
    ASSERT_TRUE(writeWav(path("in.wav"), tone(2, 100), error)) << error;
    ASSERT_TRUE(writeWav(path("three.wav"), tone(3, 100), error)) << error;
    std::ofstream(path("bad.plist")) << "<plist version=\"1.0\"><dict><key>x</key></dict></plist>";
    std::ofstream(path("junk.wav")) << "RIFF....WAVEjunk";
    const std::string render = "render --in " + path("in.wav") + " --out " + path("o.wav");
    struct Case { std::string arguments; const char* says; };
    const Case cases[] = {
        {"render --in " + path("missing.wav") + " --out " + path("o.wav"), "cannot read"},
        {"render --in " + path("junk.wav") + " --out " + path("o.wav"), "cannot read"},
        {"render --in " + path("three.wav") + " --out " + path("o.wav"), "3 channels (mono or stereo only)"},
        {render + " --set Nothing=1", "unknown parameter 'Nothing'"},
        {render + " --set Gain=loud", "'loud' is not a value of Gain"},
        {render + " --preset Nowhere", "unknown preset 'Nowhere'"},
        {render + " --preset 7", "unknown preset '7'"},
        {render + " --state-in " + path("bad.plist"), "corrupt state file"},
        {render + " --block 0", "--block takes a number"},
        {"render --in " + path("in.wav"), "render needs --in and --out"},
        {"mix", "unknown command 'mix'"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("corvane-host: ", 0), 0u) << r.err;
    }
}

TEST_F(CorvaneHost, TheDemoSingsThroughTheInstalledPlugin) {
    Outcome r = run("demo --out " + path("demo.wav"), /*testPlugin=*/false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Octaver Support\""), std::string::npos) << r.out;
    Audio out;
    std::string error;
    ASSERT_TRUE(readWav(path("demo.wav"), out, error)) << error;
    EXPECT_EQ(out.sampleRate, 44100);
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(out.frames(), size_t(6 * 44100)) << "four seconds and the tail";
    float peak = 0;
    for (float v : out.channels[0]) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 1.0f);
}

} // namespace
} // namespace host
