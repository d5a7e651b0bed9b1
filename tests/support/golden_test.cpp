// The reference-picture check itself, on a 3 x 2 picture made here, in a scratch folder that is
// also the working directory (where a failure leaves its pictures).
#include "tests/support/golden.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace testsupport {
namespace {

using mivra::ImageRef;
using mivra::RGBA;

class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so that a value inherited from the shell cannot put the checks into update mode.
        unsetenv("CORVANE_UPDATE_GOLDENS");
        previous_ = std::filesystem::current_path();
        // mkdtemp replaces the XXXXXX in place and creates the folder, so each run gets a folder
        // of its own.
        char pattern[] = "/tmp/corvane-golden-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        // Changing into the scratch folder makes the .actual and .difference pictures, written
        // under bare names, land there and be removed along with it.
        std::filesystem::current_path(scratch_);
        std::filesystem::create_directory(refs());
    }
    void TearDown() override {
        unsetenv("CORVANE_UPDATE_GOLDENS");
        // The old working directory is restored before the folder is deleted, so the process is
        // never left inside a removed directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(scratch_);
    }
    std::string refs() const { return scratch_ + "/refs"; }
    // A 3 x 2 view over pixels_ with a 12-byte pitch; it does not copy, so tests edit pixels_ to
    // change what is compared.
    ImageRef<RGBA> picture() { return {3, 2, 3 * 4, pixels_}; }
    bool exists(const std::string& file) const { return std::filesystem::exists(scratch_ + "/" + file); }

    RGBA pixels_[6] = {{200, 100, 40, 128}, {0, 0, 0, 0},    {255, 255, 255, 255},
                       {1, 2, 3, 4},        {80, 81, 82, 83}, {9, 8, 7, 6}};

private:
    std::filesystem::path previous_;
    std::string scratch_;
};

void expectPixels(const std::string& file, const RGBA (&expected)[6]) {
    ravix::Image image = loadPng(file);
    ASSERT_EQ(image.width, 3) << file;
    ASSERT_EQ(image.height, 2) << file;
    const ImageRef<RGBA> got = viewOf(image);
    // Pixel i sits at column i % 3 and row i / 3, which matches the order of pixels_.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got.pixel(i % 3, i / 3), expected[i]) << file << ", pixel " << i;
}

// One channel of one pixel off, in the middle of the first row, in the middle of the last, and the
// very last pixel: a comparer that stops early or looks at one corner misses some of them.
TEST_F(Golden, OnePixelOffFailsAndLeavesThePictureAndItsDifference) {
    ASSERT_TRUE(writePngFile(picture(), refs() + "/p.png"));
    ASSERT_TRUE(matchesGoldenIn(refs(), picture(), "p"));

    struct Row {
        int pixel;
        uint8_t RGBA::*channel;
        uint8_t changed;
    };
    // Each row moves one channel of pixel 1, 4 or 5, picked by pointer to member, one step away
    // from its original value.
    const Row rows[] = {{1, &RGBA::b, 1}, {4, &RGBA::r, 79}, {5, &RGBA::a, 7}};
    // The same pixels dimmed to a quarter and opaque.
    const RGBA dimmed[6] = {{50, 25, 10, 255}, {0, 0, 0, 255},    {63, 63, 63, 255},
                            {0, 0, 0, 255},    {20, 20, 20, 255}, {2, 2, 1, 255}};
    for (const Row& r : rows) {
        const uint8_t original = pixels_[r.pixel].*r.channel;
        pixels_[r.pixel].*r.channel = r.changed;
        const ::testing::AssertionResult result = matchesGoldenIn(refs(), picture(), "p");
        ASSERT_FALSE(result) << "pixel " << r.pixel;
        EXPECT_EQ(std::string(result.message()),
                  "1 pixels differ from " + refs() + "/p.png; wrote p.actual.png and p.difference.png");
        expectPixels("p.actual.png", pixels_);
        RGBA difference[6];
        // Integer division dims 255 to 63 and 7 to 1; the changed pixel is then replaced with
        // magenta whatever its dimmed value.
        std::copy(std::begin(dimmed), std::end(dimmed), difference);
        difference[r.pixel] = {255, 0, 255, 255}; // the differing one magenta
        expectPixels("p.difference.png", difference);
        // Restoring the channel must make the reference match again, which shows that a failing
        // comparison did not rewrite it.
        pixels_[r.pixel].*r.channel = original;
        EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p")) << "the reference stays as it was";
    }
}

// Only "1" rewrites: "0", or the variable set empty, leaves the reference and reports the difference.
TEST_F(Golden, UpdatingIsAskedForByOneAlone) {
    ASSERT_TRUE(writePngFile(picture(), refs() + "/p.png"));
    pixels_[3].g = 20;
    // Each value replaces the previous one in turn, and neither counts as a request to update.
    for (const char* value : {"0", ""}) {
        setenv("CORVANE_UPDATE_GOLDENS", value, 1);
        const ::testing::AssertionResult result = matchesGoldenIn(refs(), picture(), "p");
        ASSERT_FALSE(result) << '"' << value << '"';
        EXPECT_EQ(std::string(result.message()),
                  "1 pixels differ from " + refs() + "/p.png; wrote p.actual.png and p.difference.png")
            << '"' << value << '"';
    }
    unsetenv("CORVANE_UPDATE_GOLDENS");
    // 2 is pixel 3's original green, so the picture again equals the untouched reference.
    pixels_[3].g = 2;
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p")) << "the reference is untouched";
}

TEST_F(Golden, AMissingOrResizedReferenceFailsAndLeavesThePicture) {
    const ::testing::AssertionResult missing = matchesGoldenIn(refs(), picture(), "none");
    ASSERT_FALSE(missing);
    // With no reference, only the actual picture is written, since there is nothing to compare it
    // against.
    EXPECT_EQ(std::string(missing.message()), "no reference of that size at " + refs() + "/none.png; wrote none.actual.png");
    expectPixels("none.actual.png", pixels_);
    EXPECT_FALSE(exists("none.difference.png"));

    // A 3 x 1 reference made from the first row of pixels_ decodes fine but differs in height,
    // which is handled like a missing reference.
    ASSERT_TRUE(writePngFile({3, 1, 3 * 4, pixels_}, refs() + "/row.png"));
    EXPECT_FALSE(matchesGoldenIn(refs(), picture(), "row"));
    EXPECT_FALSE(exists("row.difference.png"));
}

TEST_F(Golden, UpdatingRewritesTheReferenceAndStillFails) {
    ASSERT_TRUE(writePngFile(picture(), refs() + "/p.png"));
    pixels_[0].r = 201;
    setenv("CORVANE_UPDATE_GOLDENS", "1", 1);
    const ::testing::AssertionResult result = matchesGoldenIn(refs(), picture(), "p");
    ASSERT_FALSE(result) << "a new reference is looked at before it is committed";
    EXPECT_EQ(std::string(result.message()), "wrote the reference " + refs() + "/p.png: look at it");
    // An update writes only the new reference, not the actual picture.
    EXPECT_FALSE(exists("p.actual.png"));
    expectPixels(refs() + "/p.png", pixels_);
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p")) << "a matching picture is left alone";

    unsetenv("CORVANE_UPDATE_GOLDENS");
    // A value one off from the rewritten one fails while 201 passes, so the reference now holds
    // 201 rather than the old 200.
    pixels_[0].r = 202;
    EXPECT_FALSE(matchesGoldenIn(refs(), picture(), "p"));
    pixels_[0].r = 201;
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p"));
}

} // namespace
} // namespace testsupport
