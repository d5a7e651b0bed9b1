#pragma once
// UTF-8 decoding for text drawing: one code point at a time, never failing.
//
// An invalid sequence (a stray continuation byte, a lead byte without enough continuation bytes,
// an overlong form, a surrogate or a value above U+10FFFF) yields U+FFFD and consumes its
// longest valid-looking prefix, at least one byte, so decoding always moves on.

#include <cstdint>
#include <string_view>

namespace mivra {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `text[position]` and advances `position` past it.
inline char32_t decodeUTF8(std::string_view text, size_t& position) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(position++);
    if (lead < 0x80) return lead;
    int extra;
    char32_t value;
    char32_t lowest; // the smallest value this length may carry (shorter forms are overlong)
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, value = lead & 0x07, lowest = 0x10000;
    } else {
        return kReplacementCharacter;
    }
    for (int i = 0; i < extra; ++i) {
        if (position >= text.size() || (byte(position) & 0xC0) != 0x80) return kReplacementCharacter;
        value = (value << 6) | (byte(position++) & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacementCharacter;
    return value;
}

} // namespace mivra
