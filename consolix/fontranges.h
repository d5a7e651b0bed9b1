#pragma once
// The code-point ranges of the built-in 8 x 8 font, in search order. The font's glyph table is
// made at build time by a generator in tools/assets that walks this same list, so the table and
// the ranges cannot disagree: the glyphs of every range that is not shared follow each other in
// range order, 8 bytes a glyph.

#include <array>
#include <cstddef>
#include <cstdint>

namespace consolix {

struct FontRangeSpec {
    uint32_t first; // first code point
    uint32_t end;   // one past the last
    bool shared;    // every code point of the range shows one blank glyph
};

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 8;
inline constexpr int kGlyphBytes = 8;

inline constexpr std::array<FontRangeSpec, 18> BUILTIN_FONT_RANGES = {{
    {0x0000, 0x0020, true},   {0x0020, 0x0080, false}, {0x0080, 0x00A0, true},  {0x00A0, 0x0100, false},
    {0x0390, 0x03D0, false},  {0x2020, 0x2030, false}, {0x2122, 0x2123, false}, {0x2190, 0x219A, false},
    {0x2200, 0x2270, false},  {0x2300, 0x2322, false}, {0x23CE, 0x23D0, false}, {0x2500, 0x2580, false},
    {0x2580, 0x25A0, false},  {0x25A0, 0x2600, false}, {0x2630, 0x2640, false}, {0x2660, 0x2670, false},
    {0x3000, 0x3001, false},  {0xFF00, 0xFF5F, false},
}};

// Glyphs stored for a range: one for each code point of a range that is not shared.
constexpr size_t storedGlyphCount(const FontRangeSpec& r) { return r.shared ? 0 : r.end - r.first; }

// Index of the first stored glyph of range `index`.
constexpr size_t firstStoredGlyph(size_t index) {
    size_t n = 0;
    for (size_t i = 0; i < index; ++i) n += storedGlyphCount(BUILTIN_FONT_RANGES[i]);
    return n;
}

inline constexpr size_t kStoredGlyphCount = firstStoredGlyph(BUILTIN_FONT_RANGES.size());
static_assert(kStoredGlyphCount == 815);

} // namespace consolix
