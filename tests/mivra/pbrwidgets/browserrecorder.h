// Links a widget opens, recorded instead of starting a browser (set as the browser launcher).
#pragma once

#include <string>
#include <vector>

namespace mivra::testutil {

inline std::vector<std::string> gOpened;

inline bool recordBrowser(const char*, const char* url) {
    gOpened.emplace_back(url);
    return true;
}

} // namespace mivra::testutil
