/*
 * Binds the GUI tests' golden comparison to the folder named by CORVANE_GUI_GOLDEN_DIR.
 */
#include "tests/mivra/gui/golden.h"

namespace mivra::testutil {

::testing::AssertionResult matchesGolden(ImageRef<RGBA> picture, const std::string& name) {
    return matchesGoldenIn(CORVANE_GUI_GOLDEN_DIR, picture, name);
}

} // namespace mivra::testutil
