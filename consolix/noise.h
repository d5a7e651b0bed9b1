#pragma once
// The 16 x 16 noise table that modulates the glow and dithers the colour-difference signal.
// Entry (i, j) is at index i x 16 + j; values 0-254 with a mean near 127. The first two rows are
// fixed here; the generator in tools/assets writes the whole table starting with them and
// fills the other rows from a seeded generator.

#include <array>
#include <cstdint>

namespace consolix {

inline constexpr std::array<uint8_t, 32> NOISE_GIVEN_ROWS = {
    127, 194, 167, 79, 64, 173, 22, 83, 167, 105, 119, 250, 201, 34, 214, 145,
    233, 56, 13, 251, 203, 124, 243, 42, 216, 34, 73, 175, 133, 64, 185, 73};

// All 256 entries (compiled in from the generator's output).
extern const unsigned char NOISE_16x16[];

} // namespace consolix
