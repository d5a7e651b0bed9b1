/*
 * Implements CFString calls over CFStringObject, which holds UTF-8 text and works out its UTF-16
 * length once, when it is built. Creation checks the text against the requested encoding and
 * returns null when it fails. Accessors reach the object through stringOf, which stops the process
 * on a non-string. Equality and hashing use the UTF-8 bytes, while comparison converts both
 * strings to UTF-16, so ordering follows UTF-16 code units.
 */
#include "platform/standin/corefoundation/string.h"

#include <cstring>

#include "platform/standin/text/format.h"
#include "platform/standin/text/unicode.h"

namespace standin {
namespace {

std::u16string toUTF16(const std::string& text, bool foldASCIICase) {
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        char32_t c = decodeUTF8(text, i);
        // Only ASCII letters fold: 'Q' becomes 'q', while 'É' stays as it is.
        if (foldASCIICase && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        appendUTF16(units, c);
    }
    return units;
}

CFIndex countUTF16(const std::string& text) {
    CFIndex n = 0;
    // Code points from U+10000 up take a surrogate pair: "a" followed by U+1F600 counts 3.
    for (size_t i = 0; i < text.size();) n += decodeUTF8(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

} // namespace

CFStringRef makeString(std::string text) {
    return new CFStringObject(std::move(text));
}

} // namespace standin

CFStringObject::CFStringObject(std::string utf8)
    : CFObject(standin::kTypeString), text(std::move(utf8)), utf16Length(standin::countUTF16(text)) {}

bool CFStringObject::equals(const CFObject& other) const {
    // The cast relies on CFEqual having compared types before it calls this.
    return text == static_cast<const CFStringObject&>(other).text;
}

CFHashCode CFStringObject::hash() const {
    // The hash covers the same bytes that equals compares, so equal strings hash alike.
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
    // Only UTF-8 and ASCII are accepted; any other encoding gives null.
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
    std::string text = standin::formatWithObjects(pattern.text.c_str(), args, [](const void* object) {
        // Each %@ argument goes through objectOf, so a non-object stops the process.
        return standin::objectOf(object, "CFStringCreateWithFormat").describe();
    });
    va_end(args);
    // If the formatted text is not valid UTF-8, no string is made and null is returned.
    if (!standin::isValidUTF8(text)) return nullptr;
    return standin::makeString(std::move(text));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    const CFStringObject& string = stringOf(theString, "CFStringGetCString");
    if (encoding == kCFStringEncodingASCII ? !isASCII(string.text) : encoding != kCFStringEncodingUTF8) return false;
    // The text needs size + 1 bytes: a 5-byte string fails with bufferSize 5 and succeeds with 6.
    if (buffer == nullptr || bufferSize <= 0 || CFIndex(string.text.size()) >= bufferSize) return false;
    std::memcpy(buffer, string.text.c_str(), string.text.size() + 1);
    return true;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    // The length is in UTF-16 units, not bytes: "é" is 2 bytes but counts 1.
    return stringOf(theString, "CFStringGetLength").utf16Length;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags options) {
    bool fold = (options & kCFCompareCaseInsensitive) != 0;
    std::u16string a = standin::toUTF16(stringOf(theString1, "CFStringCompare").text, fold);
    std::u16string b = standin::toUTF16(stringOf(theString2, "CFStringCompare").text, fold);
    // Code-unit order puts a character above U+FFFF, whose first unit lies in 0xD800–0xDBFF,
    // before U+E000–U+FFFF, even though its code point is larger.
    int order = a.compare(b);
    return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
