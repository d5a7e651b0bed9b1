#pragma once
// The picture knobs: machined knobs with a fluted grip, a turned cap and a red pointer, drawn
// pointing up. A strip is three square frames side by side, base colour, height (in green) and
// material, each with the knob's coverage in alpha, as 10-bit samples with straight alpha.

#include <cstdint>
#include <vector>

namespace art {

enum class KnobKind { small, pitch }; // strip A (Formant, Tonal Boost, Stereo Link) and strip B

// frame × 3 by frame pixels of RGBA, values 0 to 1023, rows top first.
std::vector<uint16_t> renderKnobStrip(KnobKind kind, int frame);

} // namespace art
