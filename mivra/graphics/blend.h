#pragma once
// The exact integer blends of the drawing primitives, one pixel at a time.
//
// 8-bit: (colour × a + old × (255 - a)) / 255, truncated, computed as (n × 32897) >> 23, which
// equals the division for every n up to 255 × 255. 16-bit: (colour × a + old × (65535 - a)) /
// 65535, truncated, computed as (n + 1 + (n >> 16)) >> 16, which equals the division for every n
// up to 65535 × 65535 (checked exhaustively). The vector runs in draw.cpp compute the same
// expressions lane by lane.

#include <cstdint>

#include "mivra/graphics/pixels.h"

namespace mivra {

// Coverage in [0, 1] to an 8-bit or 16-bit weight, rounded half up.
inline int coverageTo8(float coverage) { return int(coverage * 255.0f + 0.5f); }
inline uint32_t coverageTo16(float coverage) { return uint32_t(int(coverage * 65535.0f + 0.5f)); }

inline uint8_t blendChannel8(uint32_t colour, uint32_t old, uint32_t a8) {
    return uint8_t(((colour * a8 + old * (255 - a8)) * 32897u) >> 23);
}

inline RGBA blendRGBA(RGBA colour, RGBA old, uint32_t a8) {
    return RGBA{blendChannel8(colour.r, old.r, a8), blendChannel8(colour.g, old.g, a8),
                blendChannel8(colour.b, old.b, a8), blendChannel8(colour.a, old.a, a8)};
}

inline uint16_t divide65535(uint32_t n) { return uint16_t((n + 1 + (n >> 16)) >> 16); }

inline L16 blendL16(L16 colour, L16 old, uint32_t a16) {
    return L16{divide65535(colour.l * a16 + old.l * (65535 - a16))};
}

} // namespace mivra
