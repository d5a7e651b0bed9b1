#pragma once
// The console's predefined palettes and the colour names of its markup.

#include <array>
#include <cstdint>
#include <string_view>

#include "mivra/graphics/pixels.h"

namespace consolix {

inline constexpr int kPaletteCount = 8;
inline constexpr int kPaletteSize = 16;

using PaletteWords = std::array<uint32_t, kPaletteSize>;

namespace detail {
// Opaque 0xRRGGBB colours to 0xRRGGBBAA words: colour 0 transparent, the others opaque.
constexpr PaletteWords withAlpha(PaletteWords rgb) {
    for (int i = 0; i < kPaletteSize; ++i) rgb[i] = rgb[i] << 8 | (i == 0 ? 0u : 255u);
    return rgb;
}
} // namespace detail

// Eight palettes of 16 colours, each a word 0xRRGGBBAA (red in the high byte).
inline constexpr std::array<PaletteWords, kPaletteCount> PALETTE_DATA = {
    detail::withAlpha({0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF}),
    detail::withAlpha({0x0C0C0C, 0xC50F1F, 0x13A10E, 0xC19C00, 0x0037DA, 0x881798, 0x3A96DD, 0xCCCCCC,
                       0x767676, 0xE74856, 0x16C60C, 0xF9F1A5, 0x3B78FF, 0xB4009E, 0x61D6D6, 0xF2F2F2}),
    detail::withAlpha({0x383A42, 0xE45649, 0x50A14F, 0xC18301, 0x0184BC, 0xA626A4, 0x0997B3, 0xFAFAFA,
                       0x4F525D, 0xDF6C75, 0x98C379, 0xE4C07A, 0x61AFEF, 0xC577DD, 0x56B5C1, 0xFFFFFF}),
    detail::withAlpha({0x000000, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF,
                       0x555753, 0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC}),
    detail::withAlpha({0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                       0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF}),
    detail::withAlpha({0x0C0C0C, 0xC50F1F, 0x13A10E, 0xC19C00, 0x0037DA, 0x881798, 0x3A96DD, 0xCCCCCC,
                       0x767676, 0xE74856, 0x16C60C, 0xF9F1A5, 0x3B78FF, 0xB4009E, 0x61D6D6, 0xF2F2F2}),
    detail::withAlpha({0x000000, 0xCD3131, 0x0DBC79, 0xE5E510, 0x2472C8, 0xBC3FBC, 0x11A8CD, 0xE5E5E5,
                       0x666666, 0xF14C4C, 0x23D18B, 0xF5F543, 0x3B8EEA, 0xD670D6, 0x29B8DB, 0xE5E5E5}),
    detail::withAlpha({0x282828, 0xCC241D, 0x98971A, 0xD79921, 0x458588, 0xB16286, 0x689D6A, 0xA89984,
                       0x928374, 0xFB4934, 0xB8BB26, 0xFABD2F, 0x83A598, 0xD3869B, 0x8EC07C, 0xEBDBB2}),
};

// Colour `index` (0-15) of predefined palette `palette` (0-7) as straight-alpha RGBA.
constexpr mivra::RGBA predefinedColor(int palette, int index) {
    const uint32_t c = PALETTE_DATA[palette][index];
    return {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// Markup names of the palette indices, by index.
inline constexpr std::array<std::string_view, kPaletteSize> COLOR_NAMES = {
    "black", "red",  "green",  "orange", "blue",  "magenta",  "cyan",  "lgrey",
    "grey",  "lred", "lgreen", "yellow", "lblue", "lmagenta", "lcyan", "white"};

// The index named exactly `name`, or -1.
constexpr int colorIndexByName(std::string_view name) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (COLOR_NAMES[i] == name) return i;
    return -1;
}

} // namespace consolix
