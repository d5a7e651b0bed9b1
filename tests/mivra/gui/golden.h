#pragma once
// Reference pictures of the GUI tests (tests/support/golden.h), by default in this folder's
// golden/.

#include "tests/support/golden.h"

namespace mivra::testutil {

using testsupport::matchesGoldenIn;
using testsupport::writePngFile;

// golden/NAME.png beside the GUI tests against `picture`.
::testing::AssertionResult matchesGolden(ImageRef<RGBA> picture, const std::string& name);

} // namespace mivra::testutil
