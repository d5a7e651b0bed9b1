// The fields the preset and bank tests lay out by hand, least or most significant byte first.
#pragma once

#include <cstdint>
#include <vector>

namespace mivra::testutil {

inline void putLE(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline void putBE(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

} // namespace mivra::testutil
