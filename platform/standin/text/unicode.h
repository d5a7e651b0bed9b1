#pragma once
// UTF-8 and UTF-16 as the stand-ins' strings hold them.

#include <string>
#include <string_view>

namespace standin {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at text[i] and advances `i` past it. A malformed sequence (a stray or
// missing continuation byte, an overlong form, a surrogate, a value above U+10FFFF) decodes as
// U+FFFD and advances by one byte; `valid`, when given, is cleared.
char32_t decodeUTF8(std::string_view text, size_t& i, bool* valid = nullptr);

// Whether `text` is well-formed UTF-8.
bool isValidUTF8(std::string_view text);

void appendUTF8(std::string& out, char32_t c);
void appendUTF16(std::u16string& out, char32_t c);

// Malformed input becomes U+FFFD (a lone surrogate, in UTF-16).
std::u16string utf16FromUTF8(std::string_view text);
std::string utf8FromUTF16(std::u16string_view text);

} // namespace standin
