#include "platform/standin/corefoundation/string.h"

#include <cstring>

namespace standin {
namespace {

// Decodes one code point of valid UTF-8 at `i`, advancing `i`.
char32_t decode(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(text[k])); };
    char32_t c = byte(i);
    if (c < 0x80) {
        i += 1;
        return c;
    }
    if (c < 0xE0) {
        char32_t r = ((c & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        i += 2;
        return r;
    }
    if (c < 0xF0) {
        char32_t r = ((c & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        i += 3;
        return r;
    }
    char32_t r = ((c & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
    i += 4;
    return r;
}

std::u16string toUTF16(const std::string& text, bool foldASCIICase) {
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        char32_t c = decode(text, i);
        if (foldASCIICase && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(char16_t(c));
        }
    }
    return units;
}

CFIndex countUTF16(const std::string& text) {
    CFIndex n = 0;
    for (size_t i = 0; i < text.size();) n += decode(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

} // namespace

bool isValidUTF8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        size_t extra;
        char32_t minimum;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, minimum = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        char32_t value = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            value = (value << 6) | (s[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

CFStringRef makeString(std::string text) {
    return new CFStringObject(std::move(text));
}

} // namespace standin

CFStringObject::CFStringObject(std::string utf8)
    : CFObject(standin::kTypeString), text(std::move(utf8)), utf16Length(standin::countUTF16(text)) {}

bool CFStringObject::equals(const CFObject& other) const {
    return text == static_cast<const CFStringObject&>(other).text;
}

CFHashCode CFStringObject::hash() const {
    return standin::hashBytes(text.data(), text.size());
}

namespace {

const CFStringObject& stringOf(CFStringRef string, const char* caller) {
    return standin::objectAs<CFStringObject>(string, standin::kTypeString, caller);
}

bool isASCII(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

CFTypeID CFStringGetTypeID(void) {
    return standin::kTypeString;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) return nullptr;
    std::string text(cStr);
    bool valid = encoding == kCFStringEncodingUTF8 ? standin::isValidUTF8(text)
                 : encoding == kCFStringEncodingASCII ? isASCII(text)
                                                      : false;
    return valid ? standin::makeString(std::move(text)) : nullptr;
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    return standin::makeString(stringOf(theString, "CFStringCreateCopy").text);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format, ...) {
    const CFStringObject& pattern = stringOf(format, "CFStringCreateWithFormat");
    va_list args;
    va_start(args, format);
    std::string text = standin::formatWithObjects(pattern.text.c_str(), args);
    va_end(args);
    if (!standin::isValidUTF8(text)) return nullptr;
    return standin::makeString(std::move(text));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    const CFStringObject& string = stringOf(theString, "CFStringGetCString");
    if (encoding == kCFStringEncodingASCII ? !isASCII(string.text) : encoding != kCFStringEncodingUTF8) return false;
    if (buffer == nullptr || bufferSize <= 0 || CFIndex(string.text.size()) >= bufferSize) return false;
    std::memcpy(buffer, string.text.c_str(), string.text.size() + 1);
    return true;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    return stringOf(theString, "CFStringGetLength").utf16Length;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags options) {
    bool fold = (options & kCFCompareCaseInsensitive) != 0;
    std::u16string a = standin::toUTF16(stringOf(theString1, "CFStringCompare").text, fold);
    std::u16string b = standin::toUTF16(stringOf(theString2, "CFStringCompare").text, fold);
    int order = a.compare(b);
    return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
