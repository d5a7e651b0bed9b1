#pragma once
// The legacy disabled look shared by the conditional widgets: a colour turned grey, each channel
// (r + g + b + 1) / 4 in integer division (a quarter of the sum, not a third), alpha kept.

#include <cstdint>

#include "mivra/graphics/pixels.h"

namespace velmor {

inline mivra::RGBA legacyGrey(mivra::RGBA c) {
    const uint8_t grey = uint8_t((c.r + c.g + c.b + 1) / 4);
    return mivra::RGBA{grey, grey, grey, c.a};
}

} // namespace velmor
