#pragma once
// A path's folder and last name, as the path reads (no link followed).

#include <string>

namespace host {

// "." for a bare name, "/" for a name in the root folder.
inline std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace host
