#pragma once
// Pictures as plain bytes, for tests that compare whole frames: rows without their padding, the
// levels of a mipmap one after the other.

#include <cstdint>
#include <cstring>
#include <vector>

#include "mivra/graphics/image.h"
#include "mivra/graphics/mipmap.h"

namespace mivra::testutil {

// The pixels of an image as bytes, row by row.
template <typename T>
std::vector<uint8_t> bytesOf(ImageRef<T> image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(image.w) * size_t(image.h) * sizeof(T));
    for (int y = 0; y < image.h; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image.scanline(y));
        bytes.insert(bytes.end(), row, row + size_t(image.w) * sizeof(T));
    }
    return bytes;
}

// Every level of a mipmap, finest first.
template <typename T>
std::vector<uint8_t> bytesOf(const Mipmap<T>& mipmap) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < mipmap.numLevels(); ++i) {
        const OwnedImage<T>& level = mipmap.level(i);
        for (int y = 0; y < level.height(); ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(level.scanline(y));
            bytes.insert(bytes.end(), row, row + size_t(level.width()) * sizeof(T));
        }
    }
    return bytes;
}

// One pixel as the 32-bit word it is in memory.
inline uint32_t pixelWord(ImageRef<RGBA> image, int x, int y) {
    uint32_t word;
    std::memcpy(&word, &image.pixel(x, y), 4);
    return word;
}

} // namespace mivra::testutil
