#pragma once
// UTF-8 for console text. Decoding turns every ill-formed sequence into one U+FFFD per maximal
// subpart (a lead byte with as many of its continuation bytes as were valid), so a broken
// character never swallows the characters after it.

#include <cstdint>
#include <string>

namespace consolix {

inline constexpr uint32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `p` (p < end) and advances `p` past it.
uint32_t decodeUtf8(const char*& p, const char* end);

// Appends the UTF-8 form of `c` (U+FFFD for surrogates and values above U+10FFFF).
void appendUtf8(std::string& out, uint32_t c);

} // namespace consolix
