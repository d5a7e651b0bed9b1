// The plug-in's editor as a DAW shows it, through corvane-host and the plug-in library: its look at
// every size the snapshot command is asked for, and scripted scenarios at 1x, compared with
// reviewed reference pictures beside this test; after each scenario the editor settles back to
// what a fresh window shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/snapshothost.h"

namespace {

using mivra::testutil::HostOutcome;
using mivra::testutil::loadPng;
using Outcome = HostOutcome;

class EditorSnapshot : public mivra::testutil::SnapshotHost {
protected:
    // The plug-in library of this tree.
    Outcome host(const std::string& arguments) const { return SnapshotHost::host(arguments, CORVANE_PLUGIN); }

    ::testing::AssertionResult matches(const std::string& file, const std::string& golden) {
        ravix::Image picture = loadPng(file);
        if (picture.width == 0) return ::testing::AssertionFailure() << "no picture at " << file;
        return mivra::testutil::matchesGoldenIn(EDITOR_GOLDEN_DIR, mivra::testutil::viewOf(picture), golden);
    }

    // The scratch folder's settled.png against its fresh.png; a mismatch writes both pictures and
    // their difference into the working directory, named after the scenario.
    ::testing::AssertionResult settlesToFresh(const std::string& name) {
        ravix::Image settled = loadPng(path("settled.png"));
        if (settled.width == 0) return ::testing::AssertionFailure() << "no settled picture";
        const std::string fresh = name + "_fresh";
        if (std::rename(path("fresh.png").c_str(), path(fresh + ".png").c_str()) != 0)
            return ::testing::AssertionFailure() << "no fresh picture";
        auto result = mivra::testutil::matchesGoldenIn(dir_, mivra::testutil::viewOf(settled), fresh);
        if (!result) std::system(("cp " + path(fresh + ".png") + " .").c_str());
        return result;
    }
};

TEST_F(EditorSnapshot, TheDefaultLookAtSixSizes) {
    struct Row {
        const char* scale;
        const char* golden;
        int width, height;
    };
    const Row rows[] = {
        {"0.75", "editor_0.75x", 432, 311}, {"1", "editor_1x", 576, 414},      {"1.25", "editor_1.25x", 720, 518},
        {"1.825", "editor_1.825x", 1051, 756}, {"2", "editor_2x", 1152, 828}, {"3.5", "editor_3.5x", 2016, 1449},
    };
    for (const Row& r : rows) {
        const Outcome o = host(std::string("snapshot --scale ") + r.scale + " --out " + path("s.png"));
        ASSERT_EQ(o.status, 0) << r.scale << ": " << o.err;
        EXPECT_EQ(loadPng(path("s.png")).width, r.width) << r.scale;
        EXPECT_EQ(loadPng(path("s.png")).height, r.height) << r.scale;
        EXPECT_TRUE(matches(path("s.png"), r.golden)) << r.scale;
    }
}

// A scripted scenario at 1x: its expectations hold and its last picture is the reviewed one.
struct Scenario {
    const char* name;
    const char* script;
    // For the settle check: the window's size at the end, and what closes what the script opened.
    const char* size = "576 414";
    const char* beforeLeaving = "";
};

const Scenario kScenarios[] = {
    {"pitch", R"(
        # hover, then a right-button drag of the pitch knob moves it in whole semitones
        move 149 153
        tick 5
        down 149 153 right
        drag 149 145
        drag 149 135
        drag 149 125
        up 149 125
        expect-param Pitch 2.00
        # the +12 spot
        move 244 116
        down 244 116
        up 244 116
        expect-param Pitch 12.00
        tick 30
    )"},
    {"spectrum", R"(
        set Spectrum=no
        tick 30
        snapshot MIDWAY
        down 108 309
        up 108 309
        expect-param Spectrum yes
        move 300 200
        tick 30
    )"},
    {"delay", R"(
        # with "Delay" off a tap switches it on first; the pictogram then turns ping-pong on
        expect-param Delay no
        down 48 388
        up 48 388
        expect-param Delay yes
        down 92 309
        up 92 309
        expect-param Ping-Pong yes
        move 300 200
        tick 30
    )"},
    {"engine", R"(
        expect-param Engine I2
        down 288 51
        up 288 51
        expect-param Engine I1
        move 300 200
        tick 30
    )"},
    {"console", R"(
        # the hint opens the console: it boots, shows its menu, then the presets; one is loaded
        down 7 7
        up 7 7
        tick 240
        snapshot MIDWAY
        key enter
        tick 30
        key down
        key enter
        tick 30
    )", "576 414", "key escape\ntick 30\nkey escape\n"},
    {"resize", R"(
        # the resizer pulled out: the editor asks the host for the next size that fits, 648 x 466
        move 556 394
        down 556 394
        drag 620 440
        drag 700 498
        up 700 498
        tick 10
    )", "648 466"},
    {"automation", R"(
        set Pitch=7
        set Formant=-5
        set Wet=40
        set Delay=yes
        tick 30
    )"},
    {"audio", R"(
        # a 1 kHz sine through the plug-in while the editor ticks
        play 1000 1.5
    )"},
};

TEST_F(EditorSnapshot, ScenariosAtOneTimes) {
    for (const Scenario& sc : kScenarios) {
        std::string text = sc.script;
        const std::string midway = path(std::string(sc.name) + "_midway.png");
        for (size_t at; (at = text.find("MIDWAY")) != std::string::npos;) text.replace(at, 6, midway);
        const Outcome o = host("snapshot --out " + path("end.png") + " --script " + script(text));
        ASSERT_EQ(o.status, 0) << sc.name << ": " << o.err;
        EXPECT_TRUE(matches(path("end.png"), std::string("editor_") + sc.name)) << sc.name;
        if (text != sc.script) {
            EXPECT_TRUE(matches(midway, std::string("editor_") + sc.name + "_midway")) << sc.name;
        }
    }
}

// After a scenario, once the editor has settled with the pointer outside and is drawn whole, it
// shows what a fresh window opened on the same state shows. Drawn whole: the editor recomposites
// only near what changed, and glows reach further, so a window keeps older pixels there until a
// resize. The fresh window opens at the clock's time when this one opened (animations then step
// alike) on a copy of the state, which carries 32-bit normalised values: the crossovers' defaults
// lie between two of those, so each script first sets them from the host, as the copy has them.
TEST_F(EditorSnapshot, AfterEachScenarioTheSettledWindowEqualsAFreshOne) {
    std::vector<Scenario> scenarios(std::begin(kScenarios), std::end(kScenarios));
    // The pointer leaves straight from the engine selector it clicked.
    scenarios.push_back({"engine_leave", "down 288 51\nup 288 51\ntick 300\n"});
    for (const Scenario& sc : scenarios) {
        std::string text = std::string("set \"EQ Cross1=200\"\nset \"EQ Cross2=2000\"\n") + sc.script;
        for (size_t at; (at = text.find("MIDWAY")) != std::string::npos;) text.replace(at, 6, path("midway.png"));
        text += std::string(sc.beforeLeaving) + "leave\ntick 240\nresize 720 518\nresize " + sc.size +
                "\nfresh-snapshot fresh.png 300\n";
        const Outcome o = host("snapshot --out " + path("settled.png") + " --script " + script(text));
        ASSERT_EQ(o.status, 0) << sc.name << ": " << o.err;
        EXPECT_TRUE(settlesToFresh(sc.name)) << sc.name;
    }
}

// The spectrum's brightest column in the equaliser view, as a share of the view's width.
double spectrumPeak(ravix::Image& picture) {
    const int x0 = 120, x1 = 459, y0 = 320, y1 = 378; // inside the view's frame at 1x
    int best = x0;
    double bestSum = -1;
    for (int x = x0; x < x1; ++x) {
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = picture.row(y) + 4 * x;
            sum += p[0] + p[1] + p[2];
        }
        if (sum > bestSum) bestSum = sum, best = x;
    }
    return double(best - x0) / double(x1 - x0);
}

TEST_F(EditorSnapshot, AOneKilohertzSineShowsItsPeakWhereItsNoteIs) {
    ASSERT_EQ(host("snapshot --out " + path("plain.png") + " --script " + script("play 1000 1.5\n")).status, 0);
    ravix::Image plain = loadPng(path("plain.png"));
    ASSERT_EQ(plain.width, 576);
    const double at = spectrumPeak(plain);
    EXPECT_GE(at, 0.56);
    EXPECT_LE(at, 0.58);
    ASSERT_EQ(host("snapshot --out " + path("octave.png") + " --script " + script("set Pitch=12\nplay 1000 1.5\n")).status, 0);
    ravix::Image octave = loadPng(path("octave.png"));
    EXPECT_NEAR(spectrumPeak(octave), 0.667, 0.015);
}

} // namespace
