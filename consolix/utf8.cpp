#include "consolix/utf8.h"

namespace consolix {

uint32_t decodeUtf8(const char*& p, const char* end) {
    const auto byte = [](const char* q) { return uint32_t(uint8_t(*q)); };
    const uint32_t b0 = byte(p++);
    if (b0 < 0x80) return b0;

    int more;
    uint32_t cp;
    uint32_t lo = 0x80, hi = 0xBF; // range of the second byte (narrower after some lead bytes)
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;      // no overlong forms
        if (b0 == 0xED) hi = 0x9F;      // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;      // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;      // nothing above U+10FFFF
    } else {
        return kReplacementChar;        // continuation byte, overlong lead, or 0xF5-0xFF
    }
    for (int i = 0; i < more; ++i) {
        if (p == end) return kReplacementChar;
        const uint32_t b = byte(p);
        if (b < lo || b > hi) return kReplacementChar; // the offending byte starts the next character
        lo = 0x80, hi = 0xBF;
        cp = cp << 6 | (b & 0x3F);
        ++p;
    }
    return cp;
}

void appendUtf8(std::string& out, uint32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementChar;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace consolix
