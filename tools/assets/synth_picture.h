#pragma once
// Deterministic made-up pictures for tests and benchmarks: smooth gradients, flat areas, hard
// edges, discs and a little noise, so that every op of every codec gets used.

#include <cstdint>
#include <vector>

namespace ravix::assets {

// width × height pixels of `channels` (1 to 4) bytes; alpha (channels 2 and 4) has opaque,
// transparent and graded areas.
std::vector<uint8_t> synthPicture(int width, int height, int channels, uint32_t seed);

// The same in 16-bit samples holding values 0..maxValue (1023 for 10-bit codecs).
std::vector<uint16_t> synthPicture16(int width, int height, int channels, uint32_t seed, int maxValue);

} // namespace ravix::assets
