/*
 * Converts text between UTF-8 and UTF-16 by way of code points. decodeUTF8 reads one code point
 * per call and advances the index; the converters loop over it and append each code point with
 * appendUTF8 or appendUTF16. Malformed input never stops a conversion, while isValidUTF8 stops at
 * the first bad sequence.
 */
#include "platform/standin/text/unicode.h"

namespace standin {

char32_t decodeUTF8(std::string_view text, size_t& i, bool* valid) {
    // Indexed by the count of continuation bytes: the smallest value that each length may encode.
    // For example, C0 80 decodes to 0, which is below 0x80, so it is rejected as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(text[k])); };
    char32_t c = byte(i);
    // 110xxxxx gives 1, 1110xxxx gives 2, 11110xxx gives 3; a continuation byte or F8 and above
    // gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // When extra is -1, ok is false, so kSmallest[extra] below is never evaluated.
    bool ok = extra >= 0 && i + size_t(extra) < text.size();
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes.
    char32_t value = extra <= 0 ? c : c & (0x3Fu >> extra);
    for (int k = 1; ok && k <= extra; ++k) {
        char32_t next = byte(i + size_t(k));
        ok = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3F);
    }
    if (!ok || value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
        if (valid != nullptr) *valid = false;
        // Skipping only the lead byte lets decoding resynchronise on the bytes after it.
        ++i;
        return kReplacementCharacter;
    }
    i += size_t(extra) + 1;
    return value;
}

bool isValidUTF8(std::string_view text) {
    bool valid = true;
    for (size_t i = 0; i < text.size() && valid;) decodeUTF8(text, i, &valid);
    return valid;
}

// Picks the length from thresholds on c and expects c below 0x110000; for example U+00E9 becomes
// C3 A9.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// For example, U+1F600 minus 0x10000 is 0xF600, which gives D83D and then DE00.
void appendUTF16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

std::u16string utf16FromUTF8(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) appendUTF16(out, decodeUTF8(text, i));
    return out;
}

std::string utf8FromUTF16(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        bool high = c >= 0xD800 && c < 0xDC00;
        // A high surrogate followed by a low one is joined and both are consumed; any other
        // surrogate becomes U+FFFD.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = kReplacementCharacter;
        appendUTF8(out, c);
    }
    return out;
}

} // namespace standin
