#include "mivra/au/dfxutil.h"

#include "platform/carbon/corefoundation.h"

namespace mivra {
namespace {

// The value of `key` when it has type `type`, else null.
const void* typedValue(CFDictionaryRef dict, const char* key, CFTypeID type) {
    CFStringRef k = makeCFString(key);
    if (k == nullptr) return nullptr;
    const void* value = platform::CFDictionaryGetValue(dict, k);
    platform::CFRelease(k);
    if (value == nullptr || platform::CFGetTypeID(value) != type) return nullptr;
    return value;
}

void putValue(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    CFStringRef k = makeCFString(key);
    if (k != nullptr && value != nullptr) platform::CFDictionarySetValue(dict, k, value);
    if (k != nullptr) platform::CFRelease(k);
    if (value != nullptr) platform::CFRelease(value);
}

} // namespace

CFStringRef makeCFString(const char* text) {
    return platform::CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

bool copyCFStringUTF8(CFTypeRef string, Vec<char>& out) {
    if (string == nullptr || platform::CFGetTypeID(string) != platform::CFStringGetTypeID()) return false;
    auto s = static_cast<CFStringRef>(string);
    // A UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair, two units, takes four).
    CFIndex room = platform::CFStringGetLength(s) * 3 + 1;
    out.resize(size_t(room));
    if (!platform::CFStringGetCString(s, out.data(), room, kCFStringEncodingUTF8)) return false;
    size_t length = 0;
    while (out[length] != '\0') ++length;
    out.resize(length + 1);
    return true;
}

void putNumberInDict(CFMutableDictionaryRef dict, const char* key, const void* value, CFNumberType type) {
    putValue(dict, key, platform::CFNumberCreate(nullptr, type, value));
}

void putStrInDict(CFMutableDictionaryRef dict, const char* key, const char* text) {
    putValue(dict, key, makeCFString(text));
}

void putDataInDict(CFMutableDictionaryRef dict, const char* key, const uint8_t* bytes, size_t length) {
    putValue(dict, key, platform::CFDataCreate(nullptr, bytes, CFIndex(length)));
}

bool getNumberFromDict(CFDictionaryRef dict, const char* key, void* out, CFNumberType type) {
    const void* value = typedValue(dict, key, platform::CFNumberGetTypeID());
    // CoreFoundation answers false for a conversion that loses the value (a fraction, or a number
    // beyond the type's range): such a number is not the one asked for.
    return value != nullptr && platform::CFNumberGetValue(static_cast<CFNumberRef>(value), type, out);
}

bool getStrFromDict(CFDictionaryRef dict, const char* key, Vec<char>& out) {
    const void* value = typedValue(dict, key, platform::CFStringGetTypeID());
    return value != nullptr && copyCFStringUTF8(value, out);
}

bool getDataFromDict(CFDictionaryRef dict, const char* key, Vec<uint8_t>& out) {
    const void* value = typedValue(dict, key, platform::CFDataGetTypeID());
    if (value == nullptr) return false;
    auto data = static_cast<CFDataRef>(value);
    out.clear();
    out.append(platform::CFDataGetBytePtr(data), size_t(platform::CFDataGetLength(data)));
    return true;
}

} // namespace mivra
