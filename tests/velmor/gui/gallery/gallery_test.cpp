// The toolkit gallery as a DAW shows it: corvane-host opens the gallery plug-in's editor, plays
// the interaction scripts beside this file (each checks the parameters it changes with
// expect-param) and records the gesture notifications it receives. The record must equal the
// script's expected log (NAME.gestures) line for line, and the pictures it saves the reviewed ones
// in golden/, pixel for pixel. With CORVANE_UPDATE_GOLDENS=1 a missing or different log or picture
// is copied there instead (look at it before committing it); a failure leaves the picture it got
// in the working folder.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/snapshothost.h"

namespace {

using mivra::testutil::HostOutcome;

class Gallery : public mivra::testutil::SnapshotHost {
protected:
    // Plays `script` at `scale` in the scratch folder (where its snapshots land).
    void play(const char* script, const char* scale) {
        const std::string scriptFile = std::string(GALLERY_DIR) + "/" + script;
        const HostOutcome o = playScenario(scriptFile, scale, GALLERY_PLUGIN);
        ASSERT_EQ(o.status, 0) << script << ": " << o.err;
        const std::string got = gestureLog(), expected = mivra::testutil::textOf(scriptFile + ".gestures");
        if (got == expected) return;
        if (testsupport::updatingGoldens()) {
            std::ofstream(scriptFile + ".gestures", std::ios::binary) << got;
            ADD_FAILURE() << "wrote the expected log " << scriptFile << ".gestures: read it";
            return;
        }
        EXPECT_EQ(got, expected) << script;
    }

    // The snapshot NAME.png of the scratch folder against golden/NAME.png.
    void expectGolden(const std::string& name) {
        ravix::Image picture = mivra::testutil::loadPng(path(name + ".png"));
        ASSERT_GT(picture.width, 0) << "no picture " << path(name + ".png");
        EXPECT_TRUE(mivra::testutil::matchesGoldenIn(std::string(GALLERY_DIR) + "/golden",
                                                     mivra::testutil::viewOf(picture), name));
    }
};

TEST_F(Gallery, ATourAtScaleOneGesturesChangesAndLooksAsReviewed) {
    play("tour", "1");
    for (const char* name : {"tour-slider", "tour-dropdown", "tour-off", "tour-end"}) expectGolden(name);
}

TEST_F(Gallery, AtScaleTwoTheWidgetsGrowWithTheEditor) {
    play("still2x", "2");
    expectGolden("still-2x");
}

} // namespace
