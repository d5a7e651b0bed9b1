#pragma once
// Small knob pictures made by the tests themselves: a turned cylinder with a pointer mark at the
// top, so that rotations are visible, as a BADAMA16 strip (three frames: colour, depth in green,
// material, each with the coverage in alpha) and as a legacy 8-bit strip (five frames).

#include <cstdint>
#include <vector>

#include "mivra/graphics/pixels.h"

namespace mivra::testutil {

// Straight-alpha 10-bit samples (0 to 1023) of a BADAMA16 strip of 3 frames `side` square.
std::vector<uint16_t> badamaSamples10(int side);
// The same strip as a 10-bit QOIX file with LZ4, and as a 16-bit PNG (samples × 64 + 0..63).
std::vector<uint8_t> badamaQoix(int side);
std::vector<uint8_t> badamaPng16(int side);

// A legacy strip of 5 frames `side` square: 0 coverage in red, 1 colour (alpha 77, replaced at
// load), 2 depth grey, 3 material (alpha 100, replaced), 4 emission in red.
std::vector<RGBA> legacyPixels(int side);
std::vector<uint8_t> legacyPng(int side);

// Any 8- or 16-bit RGBA picture as a PNG (for strips of the wrong shape).
std::vector<uint8_t> rgba8Png(const std::vector<RGBA>& pixels, int width, int height);
std::vector<uint8_t> rgba16Png(const std::vector<uint16_t>& samples, int width, int height);

} // namespace mivra::testutil
