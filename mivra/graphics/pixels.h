#pragma once
// The fixed pixel types of the drawing code: plain structures of tightly packed channels, in the
// order listed. `RGBA` is straight alpha unless its producer says otherwise; `L16` carries depth
// maps, `RGBA16` 16-bit knob pictures, the float types the compositor's intermediate buffers.

#include <cstdint>

namespace mivra {

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const RGBA&) const = default;
};

struct L8 {
    uint8_t l = 0;
    constexpr bool operator==(const L8&) const = default;
};

struct L16 {
    uint16_t l = 0;
    constexpr bool operator==(const L16&) const = default;
};

struct RGBA16 {
    uint16_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const RGBA16&) const = default;
};

struct RGBf {
    float r = 0, g = 0, b = 0;
};

struct RGBAf {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Lf {
    float l = 0;
};

static_assert(sizeof(RGBA) == 4 && sizeof(L8) == 1 && sizeof(L16) == 2 && sizeof(RGBA16) == 8);
static_assert(sizeof(RGBf) == 12 && sizeof(RGBAf) == 16 && sizeof(Lf) == 4);

} // namespace mivra
