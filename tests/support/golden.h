#pragma once
// Reference pictures: a rendered RGBA picture is compared byte for byte, pixel by pixel, with a
// PNG committed beside the tests. On a mismatch the test writes the picture it got
// (NAME.actual.png) and a difference picture (NAME.difference.png: the picture dimmed, differing
// pixels magenta) into the working directory and names both in its message.
// With CORVANE_UPDATE_GOLDENS=1 in the environment a missing or different reference is written
// instead and the check still fails, so that the new reference is looked at before it is
// committed.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mivra/graphics/image.h"
#include "ravix/image.h"
#include "ravix/pixeltype.h"

namespace testsupport {

// DIRECTORY/NAME.png against `picture`.
::testing::AssertionResult matchesGoldenIn(const std::string& directory, mivra::ImageRef<mivra::RGBA> picture,
                                           const std::string& name);

// CORVANE_UPDATE_GOLDENS=1: tests rewrite what they compare against (pictures, expected logs).
bool updatingGoldens();

// Writes `picture` as a PNG file; false when it cannot.
bool writePngFile(mivra::ImageRef<mivra::RGBA> picture, const std::string& path);

// The PNG file's pixels as 8-bit RGBA; false when the file is missing or is not a picture.
// (Header-only with `loadPng` and `viewOf`, for the tests that only read pictures.)
inline bool decodePng(const std::string& path, ravix::Image& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr int kRGBA8 = ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::Load8Bit | ravix::LoadStraightAlpha |
                           ravix::LayoutNotFlipped | ravix::LayoutGapless;
    return !bytes.empty() && image.loadFromMemory(bytes.data(), bytes.size(), kRGBA8);
}

// The same, 0 x 0 when it is missing or unreadable.
inline ravix::Image loadPng(const std::string& file) {
    ravix::Image image;
    if (!decodePng(file, image)) image.width = image.height = 0;
    return image;
}

inline mivra::ImageRef<mivra::RGBA> viewOf(ravix::Image& image) {
    return {image.width, image.height, ptrdiff_t(image.pitch), reinterpret_cast<mivra::RGBA*>(image.data)};
}

} // namespace testsupport
