// The reference-picture check itself, on a 3 x 2 picture made here, in a scratch folder that is
// also the working directory (where a failure leaves its pictures).
#include "tests/support/golden.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {
namespace {

using mivra::ImageRef;
using mivra::RGBA;

class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("CORVANE_UPDATE_GOLDENS");
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/corvane-golden-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        std::filesystem::current_path(scratch_);
        std::filesystem::create_directory(refs());
    }
    void TearDown() override {
        unsetenv("CORVANE_UPDATE_GOLDENS");
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(scratch_);
    }
    std::string refs() const { return scratch_ + "/refs"; }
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
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got.pixel(i % 3, i / 3), expected[i]) << file << ", pixel " << i;
}

TEST_F(Golden, OnePixelOffFailsAndLeavesThePictureAndItsDifference) {
    ASSERT_TRUE(writePngFile(picture(), refs() + "/p.png"));
    ASSERT_TRUE(matchesGoldenIn(refs(), picture(), "p"));

    pixels_[5].a = 7; // one channel of one pixel
    const ::testing::AssertionResult result = matchesGoldenIn(refs(), picture(), "p");
    ASSERT_FALSE(result);
    EXPECT_EQ(std::string(result.message()),
              "1 pixels differ from " + refs() + "/p.png; wrote p.actual.png and p.difference.png");
    expectPixels("p.actual.png", pixels_);
    // The same pixels dimmed to a quarter and opaque; the differing one magenta.
    const RGBA difference[6] = {{50, 25, 10, 255}, {0, 0, 0, 255},    {63, 63, 63, 255},
                                {0, 0, 0, 255},    {20, 20, 20, 255}, {255, 0, 255, 255}};
    expectPixels("p.difference.png", difference);
    pixels_[5].a = 6;
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p")) << "the reference stays as it was";
}

TEST_F(Golden, AMissingOrResizedReferenceFailsAndLeavesThePicture) {
    const ::testing::AssertionResult missing = matchesGoldenIn(refs(), picture(), "none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(std::string(missing.message()), "no reference of that size at " + refs() + "/none.png; wrote none.actual.png");
    expectPixels("none.actual.png", pixels_);
    EXPECT_FALSE(exists("none.difference.png"));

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
    EXPECT_FALSE(exists("p.actual.png"));
    expectPixels(refs() + "/p.png", pixels_);
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p")) << "a matching picture is left alone";

    unsetenv("CORVANE_UPDATE_GOLDENS");
    pixels_[0].r = 202;
    EXPECT_FALSE(matchesGoldenIn(refs(), picture(), "p"));
    pixels_[0].r = 201;
    EXPECT_TRUE(matchesGoldenIn(refs(), picture(), "p"));
}

} // namespace
} // namespace testsupport
