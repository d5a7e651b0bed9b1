/*
 * Builds the built-in font's range table at compile time from BUILTIN_FONT_RANGES. Each range that
 * is not shared points into the compiled glyph table at its first stored glyph, and each shared
 * range points at one blank glyph. getGlyphData then searches the ranges in order.
 */
#include "consolix/font.h"

#include <utility>

namespace consolix {

// The glyph table made by the font generator (see fontranges.h), compiled in.
extern const unsigned char kFontGlyphs[];
extern const std::size_t kFontGlyphsSize;

namespace {

constexpr uint8_t kSharedBlank[kGlyphBytes] = {};

template <size_t... I>
constexpr std::array<CSX_FontRange, sizeof...(I)> makeRanges(std::index_sequence<I...>) {
    // For example, range 3 (from 0x00A0) starts at glyph 0 + 96 + 0 = 96, which is byte 768,
    // because ranges 0 and 2 are shared and store nothing.
    return {{{BUILTIN_FONT_RANGES[I].first, BUILTIN_FONT_RANGES[I].end,
              BUILTIN_FONT_RANGES[I].shared ? kSharedBlank : kFontGlyphs + firstStoredGlyph(I) * kGlyphBytes,
              BUILTIN_FONT_RANGES[I].shared}...}};
}

const std::array<CSX_FontRange, BUILTIN_FONT_RANGES.size()> kBuiltinRanges =
    makeRanges(std::make_index_sequence<BUILTIN_FONT_RANGES.size()>());

} // namespace

const CSX_FontDesc BUILTIN_FONTS[kBuiltinFontCount] = {
    {kGlyphWidth, kGlyphHeight, kBuiltinRanges.data(), kBuiltinRanges.size()},
};

const uint8_t* getGlyphData(const CSX_FontDesc& font, uint32_t c) {
    for (size_t i = 0; i < font.rangeCount; ++i) {
        const CSX_FontRange& r = font.ranges[i];
        // A shared range gives its single blank glyph for every code point in it.
        if (c >= r.first && c < r.end) return r.shared ? r.data : r.data + (c - r.first) * kGlyphBytes;
    }
    return NOT_DEF;
}

} // namespace consolix
