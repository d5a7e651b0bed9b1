#pragma once
// The four orders in which SQZ visits a band's coefficients (the order of its list of
// coefficients not yet significant).

#include <cstdint>

namespace ravix::sqz {

// Writes the element indices origin + y × stride + x of a width × height band in scan order into
// out (width × height entries).
void scanBand(int order, uint32_t width, uint32_t height, uint32_t origin, uint32_t stride, uint32_t* out);

// Snake tile sizes, exposed for tests: the tile width for a band `width` wide and the tile height
// for a band `height` high.
uint32_t snakeTileWidth(uint32_t width);
uint32_t snakeTileHeight(uint32_t height);

} // namespace ravix::sqz
