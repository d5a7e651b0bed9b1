// The console's gallery as a user meets it in a DAW, through corvane-host: open the console from
// its hint, browse the plug-in's factory presets and load one, close it in each way, and reset
// the editor's size from the menu.

#include <gtest/gtest.h>

#include <string>

#include "tests/mivra/gui/snapshothost.h"

namespace velmor::testutil {
namespace {

using mivra::testutil::HostOutcome;

class ConsoleGallerySnapshot : public mivra::testutil::SnapshotHost {
protected:
    HostOutcome run(const std::string& options, const std::string& lines) {
        return host(options + " --out " + path("end.png") + " --script " + script(lines), CONSOLE_GALLERY_PLUGIN);
    }
};

// The hint is the editor's top-left 14 x 14 square; the host's pixel (x, y) reaches the editor at
// (x - 2, y - 2).
constexpr const char* kOpen = "down 9 9\nup 9 9\ntick 126\n";

TEST_F(ConsoleGallerySnapshot, EnterOnAPresetLoadsIt) {
    // Entry 2 of the factory bank, "Octaver Support": Pitch an octave down.
    const HostOutcome o = run("snapshot", std::string(kOpen) + R"(
        expect-param Pitch 0.00
        key enter
        tick 2
        key down
        key down
        tick 2
        key enter
        tick 2
        expect-param Pitch -12.00
        snapshot )" + path("presets.png") + "\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const ravix::Image picture = mivra::testutil::loadPng(path("presets.png"));
    EXPECT_EQ(picture.width, 576);
    EXPECT_EQ(picture.height, 414);
}

// Every way of closing leaves the parameters alone. The program's keys that the editor passes on
// then still reach the closed console and drive it unseen. Closed by a click, it is in its main
// menu on "Presets": Enter opens the browser on the current preset 0, two downs select entry 2
// and Enter loads "Octaver Support" (Pitch -12). Closed by Escape, it is in its exit scene, where
// keys change nothing.
TEST_F(ConsoleGallerySnapshot, EveryWayOfClosingLeavesTheParametersAloneAndKeysStillDriveIt) {
    const struct {
        const char* closing;
        const char* pitchAfterKeys;
    } rows[] = {
        {"down 12 12\nup 12 12\n", "-12.00"}, // (10, 10): outside the grid, on the hint
        {"key escape\n", "0.00"},              // the menu's exit
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.closing);
        const HostOutcome o = run("snapshot", std::string(kOpen) + r.closing +
                                                  "tick 70\nexpect-param Pitch 0.00\nexpect-param Formant 0.00\n"
                                                  "key enter\nkey down\nkey down\nkey enter\ntick 2\n"
                                                  "expect-param Pitch " +
                                                  r.pitchAfterKeys + "\n");
        EXPECT_EQ(o.status, 0) << o.err;
    }
}

TEST_F(ConsoleGallerySnapshot, ResetUISizeReturnsToTheDefaultSize) {
    const HostOutcome o = run("snapshot --scale 3.5", std::string(kOpen) + "snapshot " + path("large.png") + R"(
        key down
        tick 2
        key enter
        tick 4
    )");
    ASSERT_EQ(o.status, 0) << o.err;
    const ravix::Image large = mivra::testutil::loadPng(path("large.png"));
    EXPECT_EQ(large.width, 2016);
    EXPECT_EQ(large.height, 1449);
    const ravix::Image end = mivra::testutil::loadPng(path("end.png"));
    EXPECT_EQ(end.width, 576);
    EXPECT_EQ(end.height, 414);
}

} // namespace
} // namespace velmor::testutil
