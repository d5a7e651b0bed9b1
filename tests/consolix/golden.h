#pragma once
// Reference pictures of the console, committed beside the tests and compared byte for byte as
// PNG files. A mismatch (or a missing reference) writes NAME.actual.png and, when the reference
// exists, NAME.diff.png (the differing pixels in red) into the test's working directory; with
// CORVANE_UPDATE_GOLDEN=1 the reference itself is rewritten.

#include <string>
#include <vector>

#include "mivra/graphics/pixels.h"

namespace consolix::testutil {

// True when the picture encodes to exactly the bytes of DIRECTORY/NAME.png.
bool matchesGolden(const std::string& directory, const std::string& name, const std::vector<mivra::RGBA>& pixels,
                   int width, int height);

} // namespace consolix::testutil
