// The lit background gallery as a DAW shows it, through corvane-host: reviewed pictures at the
// editor's scales, the resize handle pulled by a script (accepted and refused), and the logo's
// link, which a snapshot notes instead of opening.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/mivra/gui/golden.h"
#include "tests/mivra/gui/snapshothost.h"

namespace mivra::testutil {
namespace {

constexpr const char* kPlugin = GALLERY_PLUGIN;
// The resize handle: 40 x 40 pixels in the bottom-right corner at every size.
constexpr int kHandle = 40;

class GallerySnapshot : public SnapshotHost {
protected:
    // Runs `script` on a fresh editor at 1x; fails the test when the host does.
    void play(const std::string& script) {
        const HostOutcome o = host("snapshot --out " + path("end.png") + " --script " + this->script(script), kPlugin);
        ASSERT_EQ(o.status, 0) << o.err;
    }
};

// Whether `a` and `b` have the same size and the same pixels outside `except`.
::testing::AssertionResult sameOutside(ravix::Image& a, ravix::Image& b, box2i except) {
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << a.width << " x " << a.height << " against " << b.width << " x "
                                             << b.height;
    const ImageRef<RGBA> va = viewOf(a), vb = viewOf(b);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!except.contains(x, y) && std::memcmp(&va.pixel(x, y), &vb.pixel(x, y), 4) != 0)
                return ::testing::AssertionFailure() << "pixels differ at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// Whether the two pictures agree inside `area`.
bool sameInside(ravix::Image& a, ravix::Image& b, box2i area) {
    const ImageRef<RGBA> va = viewOf(a).crop(area), vb = viewOf(b).crop(area);
    if (va.w != vb.w || va.h != vb.h || va.w != area.width() || va.h != area.height()) return false;
    for (int y = 0; y < va.h; ++y)
        if (std::memcmp(va.scanline(y), vb.scanline(y), size_t(va.w) * 4) != 0) return false;
    return true;
}

box2i handleOf(const ravix::Image& picture) {
    return box2i(picture.width - kHandle, picture.height - kHandle, picture.width, picture.height);
}

TEST_F(GallerySnapshot, PicturesAtTheEditorsScalesMatchTheReviewedOnes) {
    struct Row {
        const char* scale;
        int width, height;
        bool whole; // else the corners with the logo and label, and with the handle
    };
    const Row rows[] = {
        {"0.75", 432, 311, true},
        {"1", 576, 414, true},
        {"2", 1152, 828, false},
        {"3.5", 2016, 1449, false},
    };
    for (const Row& r : rows) {
        const HostOutcome o = host(std::string("snapshot --scale ") + r.scale + " --out " + path("s.png"), kPlugin);
        ASSERT_EQ(o.status, 0) << r.scale << ": " << o.err;
        ravix::Image picture = loadPng(path("s.png"));
        ASSERT_EQ(picture.width, r.width) << r.scale;
        ASSERT_EQ(picture.height, r.height) << r.scale;
        const std::string name = std::string("gallery_") + r.scale + "x";
        if (r.whole) {
            EXPECT_TRUE(matchesGolden(viewOf(picture), name)) << r.scale;
        } else {
            const box2i logoCorner(0, 0, r.width * 3 / 10, r.height / 5);
            const box2i handleCorner(r.width - r.width / 6, r.height - r.height / 6, r.width, r.height);
            EXPECT_TRUE(matchesGolden(viewOf(picture).crop(logoCorner), name + "_logo")) << r.scale;
            EXPECT_TRUE(matchesGolden(viewOf(picture).crop(handleCorner), name + "_handle")) << r.scale;
        }
    }
}

// The first move after a press only tells the editor where the pointer is; the pull follows.
constexpr const char* kPull = R"(
    move 556 394
    down 556 394
    drag 556 394
)";

TEST_F(GallerySnapshot, PullingTheHandleByTheSizeOfAStepResizesTheEditor) {
    // (+144, +104) from 576 x 414 is the 1.25 size, 720 x 518; the host window follows the view.
    play(std::string(kPull) + "drag 700 498\ntick 1\nup 700 498\ntick 2\n");
    ravix::Image pulled = loadPng(path("end.png"));
    ASSERT_EQ(host("snapshot --scale 1.25 --out " + path("direct.png"), kPlugin).status, 0);
    ravix::Image direct = loadPng(path("direct.png"));
    EXPECT_TRUE(sameOutside(pulled, direct, handleOf(direct))) << "the pulled editor is the 1.25 editor";
}

TEST_F(GallerySnapshot, PullingTheHandleTwentyPixelsRightKeepsTheSize) {
    play(std::string(kPull) + "drag 576 394\ntick 1\nup 576 394\ntick 2\n");
    ravix::Image pulled = loadPng(path("end.png"));
    ASSERT_EQ(host("snapshot --out " + path("still.png"), kPlugin).status, 0);
    ravix::Image still = loadPng(path("still.png"));
    EXPECT_TRUE(sameOutside(pulled, still, handleOf(still)));
}

TEST_F(GallerySnapshot, ARefusedResizeShowsItsColourForOnePointTwoSecondsAfterTheLastRefusal) {
    // Two refusals half a second apart; the pointer then leaves the handle, so only the refusal
    // colours it. Ticks are 1/60 s: 1 after the last refusal is 0.02 s, 70 is 1.17 s, 74 is 1.23 s.
    play(std::string("set Refusals=yes\nsnapshot ") + path("rest.png") + "\n" + kPull + R"(
        drag 700 498
        tick 30
        drag 690 490
        up 690 490
        move 300 200
        tick 1
        snapshot )" + path("refused.png") + R"(
        tick 69
        snapshot )" + path("before.png") + R"(
        tick 4
        snapshot )" + path("after.png") + "\n");
    ravix::Image rest = loadPng(path("rest.png")), refused = loadPng(path("refused.png")), before = loadPng(path("before.png")),
                 after = loadPng(path("after.png"));
    ASSERT_EQ(before.width, 576) << "the size never changed";
    const box2i handle = handleOf(rest);
    EXPECT_FALSE(sameInside(refused, rest, handle)) << "the refusal colours the handle";
    EXPECT_TRUE(sameInside(before, refused, handle)) << "still at 1.17 s after the last refusal";
    EXPECT_TRUE(sameInside(after, rest, handle)) << "back to rest at 1.23 s";
    EXPECT_TRUE(sameOutside(after, rest, box2i())) << "nothing else changed";
}

// A snapshot starts no browser: each click's link goes to standard error and to the gesture log,
// in its place among the script's steps. A browser the host started anyway (a recording one)
// would be reparented to this process, which waits for every one before looking at the record.
TEST_F(GallerySnapshot, TheLogoOpensItsLinkOncePerClickAndNoBrowser) {
    const std::string record = path("browser.txt");
    const std::string browser = file("browser.sh", "#!/bin/sh\necho \"$1\" >> " + record + "\n");
    ASSERT_EQ(chmod(browser.c_str(), 0755), 0);
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The logo's rectangle is (21, 22.5)-(62.5, 58.5) at 1x. A double click is two clicks: the
    // second press comes with the double flag.
    const HostOutcome o = host("snapshot --out " + path("end.png") + " --gesture-log " + path("gestures.txt") +
                                   " --script " + script("move 42 40\ndown 42 40\nup 42 40\nmark twice\n"
                                                         "down 42 40\nup 42 40\ndown 42 40 double\nup 42 40\n"),
                               kPlugin, "BROWSER=" + browser);
    for (;;) { // every process the host left behind has ended
        if (wait(nullptr) > 0 || errno == EINTR) continue;
        break;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string link = "https://example.invalid/corvane";
    EXPECT_EQ(gestureLog(), "link " + link + "\n-- twice\nlink " + link + "\nlink " + link + "\n");
    std::string said;
    for (int i = 0; i < 3; ++i) said += "corvane-host: the editor opened '" + link + "' (a snapshot starts no browser)\n";
    EXPECT_EQ(o.err, said);
    EXPECT_EQ(access(record.c_str(), F_OK), -1) << "the browser never ran";
}

} // namespace
} // namespace mivra::testutil
