#pragma once
// The console's bitmap fonts. Only the built-in 8 x 8 font (index 0) exists: each glyph is 8 bytes,
// one per pixel row from the top, the most significant bit the leftmost pixel. Code points
// outside every range show `NOT_DEF`, a question mark.

#include <cstddef>
#include <cstdint>

#include "consolix/fontranges.h"

namespace consolix {

struct CSX_FontRange {
    uint32_t first;       // first code point
    uint32_t end;         // one past the last
    const uint8_t* data;  // glyph bytes: one glyph when shared, else one per code point
    bool shared;
};

struct CSX_FontDesc {
    int32_t glyphWidth;
    int32_t glyphHeight;
    const CSX_FontRange* ranges;
    size_t rangeCount;
};

inline constexpr uint8_t NOT_DEF[kGlyphBytes] = {0x78, 0xCC, 0x0C, 0x18, 0x30, 0x00, 0x30, 0x00};

inline constexpr int kBuiltinFontCount = 1;
extern const CSX_FontDesc BUILTIN_FONTS[kBuiltinFontCount];

// The 8 bytes of the glyph that font `font` shows for `c`: the first range holding it decides.
const uint8_t* getGlyphData(const CSX_FontDesc& font, uint32_t c);

} // namespace consolix
