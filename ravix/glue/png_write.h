#pragma once
// A PNG writer for 8- and 16-bit grey, grey + alpha, RGB and RGBA images.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ravix/image.h"

namespace ravix {

// flags & 0xF: compression level + 1 (0 = default level 5); flag 0x10: no row filters.
// `sink` takes consecutive pieces of the file and returns false when it could not take them all.
bool writePng(const Image& image, int flags, const std::function<bool(const uint8_t*, size_t)>& sink);

} // namespace ravix
