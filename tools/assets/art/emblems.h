#pragma once
// The logo (our own mark: a crow's head breaking out of a ring, with the "2" of the product's
// name) and the sky box the compositor reflects in metal: a soft studio of light boxes.

#include <cstdint>
#include <vector>

#include "tools/assets/art/lettering.h"

namespace art {

inline constexpr int kLogoWidth = 118, kLogoHeight = 104;
// kLogoWidth × kLogoHeight RGBA bytes, straight alpha.
std::vector<uint8_t> renderLogo(const Lettering& lettering);

inline constexpr int kSkyboxWidth = 512, kSkyboxHeight = 256;
// RGB bytes.
std::vector<uint8_t> renderSkybox();

} // namespace art
