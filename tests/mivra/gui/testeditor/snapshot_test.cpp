// The test editor as a DAW shows it: corvane-host opens it through the plug-in library's view
// factory, embeds its view in a host window, ticks its timer and saves the host window's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/snapshothost.h"

namespace mivra::testutil {
namespace {

using Outcome = HostOutcome;

// Defaults the plug-in to the test editor's library, so a test passes nullptr only when it wants
// the product's own editor.
class Snapshot : public SnapshotHost {
protected:
    Outcome host(const std::string& arguments, const char* plugin = TEST_EDITOR_PLUGIN) const {
        return SnapshotHost::host(arguments, plugin);
    }
};

// Every scale writes to the same s.png, so each row reads back its own run; the size asserts stop
// a row before the golden comparison.
TEST_F(Snapshot, PicturesAtEveryScaleMatchTheReviewedOnes) {
    struct Row {
        const char* scale;
        const char* golden;
        int width, height;
    };
    const Row rows[] = {
        {"0.75", "snapshot_0.75x", 432, 311},
        {"1", "snapshot_1x", 576, 414},
        {"1.1", "snapshot_1.1x", 634, 455}, // the 1x editor centred with black margins
        {"2", "snapshot_2x", 1152, 828},
        {"3.5", "snapshot_3.5x", 2016, 1449},
    };
    for (const Row& r : rows) {
        const Outcome o = host(std::string("snapshot --scale ") + r.scale + " --out " + path("s.png"));
        ASSERT_EQ(o.status, 0) << r.scale << ": " << o.err;
        ravix::Image picture = loadPng(path("s.png"));
        ASSERT_EQ(picture.width, r.width) << r.scale;
        ASSERT_EQ(picture.height, r.height) << r.scale;
        EXPECT_TRUE(matchesGolden(viewOf(picture), r.golden)) << r.scale;
    }
}

TEST_F(Snapshot, WithoutAPlugInNamedTheProductsEditorIsShown) {
    const Outcome o = host("snapshot --out " + path("s.png"), nullptr);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(loadPng(path("s.png")).width, 576);
}

// The drag moves 20 pixels up from the disc's centre and must take Level from 25.0 to 31.7; a
// failing expect-param ends the host with status 1, as the bad-script rows show, so status 0 here
// carries every check in the script.
TEST_F(Snapshot, AScriptDragsTheDiscAndTheHostSeesTheValue) {
    const Outcome o = host("snapshot --out " + path("end.png") + " --script " + script(R"(
        # the disc's centre is at (84, 84) of the picture
        expect-param Level 25.0
        move 84 84
        down 84 84
        drag 84 74
        drag 84 64
        up 84 64
        expect-param Level 31.7
        set Level=70
        expect-param Level 70.0
        tick 3
        snapshot )" + path("after.png") + R"(
    )"));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(loadPng(path("after.png")).width, 576);
    EXPECT_EQ(loadPng(path("end.png")).width, 576);
}

// A fresh window on the state the script left (the host's value, the window's size) shows what
// the window shows when it opens again, and not the default look.
TEST_F(Snapshot, AFreshSnapshotShowsTheStateTheScriptLeftAtTheWindowsSize) {
    // The fresh picture is matched against the name reopened in the scratch folder, where the
    // script saved reopened.png, so the two ways of seeing the left state must agree.
    const Outcome o = host("snapshot --scale 2 --out " + path("end.png") + " --script " + script(R"(
        set Level=70
        tick 1
        close
        open
        snapshot )" + path("reopened.png") + R"(
        fresh-snapshot )" + path("fresh.png") + R"(
    )"));
    ASSERT_EQ(o.status, 0) << o.err;
    ravix::Image fresh = loadPng(path("fresh.png"));
    ASSERT_EQ(fresh.width, 1152);
    EXPECT_TRUE(matchesGoldenIn(dir_, viewOf(fresh), "reopened"));
    ASSERT_EQ(host("snapshot --scale 2 --out " + path("default.png")).status, 0);
    ravix::Image plain = loadPng(path("default.png"));
    ASSERT_EQ(plain.width, 1152);
    // Compares pitch times height bytes from both pictures; both widths are asserted to be 1152
    // first, so the ranges line up.
    EXPECT_FALSE(std::equal(plain.data, plain.data + size_t(plain.pitch) * size_t(plain.height), fresh.data))
        << "the fresh window shows Level 70, not 25";
}

TEST_F(Snapshot, ABadScriptNamesItsLineAndKeepsTheEarlierPictures) {
    struct Row {
        const char* lines;
        const char* message;
        bool parsed; // refused before anything runs
    };
    // Rows marked parsed fail before any command runs, so no picture exists; the others fail after
    // snapshot first.png has written its picture.
    const Row rows[] = {
        {"tick\nfrobnicate 3\n", "script.txt:2: unknown command 'frobnicate'", true},
        {"move 10 ten\n", "script.txt:1: '10 ten' is not a point", true},
        {"tick 0\n", "script.txt:1: tick count '0'", true},
        {"snapshot\n", "script.txt:1: 'snapshot' takes a file name", true},
        {"snapshot first.png\nmove 576 10\n", "script.txt:2: point (576, 10) is outside the 576 x 414 window", false},
        {"snapshot first.png\nexpect-param Level 30.0\n", "script.txt:2: Level is '25.0', not '30.0'", false},
        {"snapshot first.png\nset Nope=3\n", "script.txt:2: unknown parameter 'Nope'", false},
        {"snapshot first.png\nclose\nmove 3 3\n", "script.txt:3: 'move' needs the editor open", false},
        {"snapshot first.png\ndown 3 3\nleave\n", "script.txt:3: 'leave' with a button held", false},
    };
    for (const Row& r : rows) {
        // Clears the previous row's pictures so that files() sees only this run's; err.txt and
        // script.txt are rewritten on every run.
        std::system(("rm -f " + path("*.png")).c_str());
        std::string text = r.lines;
        // Only the first first.png is replaced (9 is its length), giving the script the
        // scratch-folder path.
        if (const size_t at = text.find("first.png"); at != std::string::npos) text.replace(at, 9, path("first.png"));
        const Outcome o = host("snapshot --out " + path("end.png") + " --script " + script(text));
        EXPECT_EQ(o.status, 1) << r.lines;
        EXPECT_NE(o.err.find(r.message), std::string::npos) << r.lines << " gave " << o.err;
        // The error text must be exactly one line, naming the script and its failing line.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        const std::vector<std::string> expected =
            r.parsed ? std::vector<std::string>{"err.txt", "script.txt"}
                     : std::vector<std::string>{"err.txt", "first.png", "script.txt"};
        // end.png is never listed: a failing script writes no --out picture and leaves no
        // temporary file behind.
        EXPECT_EQ(files(), expected) << r.lines << ": no picture after the failing line, no temporary file";
    }
}

} // namespace
} // namespace mivra::testutil
