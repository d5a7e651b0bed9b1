#pragma once
// The console program's two pictures, REXPaint files made at build time by the generator in
// tools/assets: the boot screen (6 layers: frame, emblem and empty progress bar; four steps of
// the bar; a blinking sparkle) and the menu frame (1 layer). Both are 32 x 20 cells.

#include <cstdint>
#include <span>

namespace consolix {

inline constexpr int kBootPictureLayers = 6;
inline constexpr int kMenuPictureLayers = 1;

std::span<const uint8_t> bootPicture();
std::span<const uint8_t> menuPicture();

} // namespace consolix
