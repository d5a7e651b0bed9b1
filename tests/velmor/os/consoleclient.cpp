/*
 * Makes the preset name lists that the console tests pass to their ConsoleClient.
 */
#include "tests/velmor/os/consoleclient.h"

namespace velmor::testutil {

std::vector<std::string> numberedPresets(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("Preset " + std::to_string(i));
    return names;
}

} // namespace velmor::testutil
