#pragma once
// Reference pictures: a rendered RGBA picture is compared byte for byte with a PNG committed
// beside the tests. On a mismatch the test writes the picture it got and a difference picture
// (bright where channels differ) into the working directory and names both in its message.
// With CORVANE_UPDATE_GOLDENS=1 in the environment a missing or different reference is written
// instead (then look at it before committing it).

#include <gtest/gtest.h>

#include <string>

#include "mivra/graphics/image.h"

namespace mivra::testutil {

::testing::AssertionResult matchesGolden(ImageRef<RGBA> picture, const std::string& name);
// The same with the references in `directory` (a test's own folder of pictures).
::testing::AssertionResult matchesGoldenIn(const std::string& directory, ImageRef<RGBA> picture,
                                           const std::string& name);

// Writes `picture` as a PNG file; false when it cannot.
bool writePngFile(ImageRef<RGBA> picture, const std::string& path);

} // namespace mivra::testutil
