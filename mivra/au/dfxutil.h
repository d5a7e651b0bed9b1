#pragma once
// Small helpers around CoreFoundation dictionaries, for the saved-state dictionary. Keys are
// given as text (UTF-8). Every object a helper creates is released before it returns; the
// dictionary keeps its own references. The getters answer false when the key is absent or its
// value is not of the expected type (a number also when it does not convert exactly), so a
// malformed dictionary from a host is never misread.

#include <cstddef>
#include <cstdint>

#include "mivra/core/vec.h"
#include "platform/carbon/corefoundationapi.h"

namespace mivra {

void putNumberInDict(CFMutableDictionaryRef dict, const char* key, const void* value, CFNumberType type);
void putStrInDict(CFMutableDictionaryRef dict, const char* key, const char* text);
void putDataInDict(CFMutableDictionaryRef dict, const char* key, const uint8_t* bytes, size_t length);

bool getNumberFromDict(CFDictionaryRef dict, const char* key, void* out, CFNumberType type);
// A zero-terminated UTF-8 copy (the terminator is counted in the length).
bool getStrFromDict(CFDictionaryRef dict, const char* key, Vec<char>& out);
bool getDataFromDict(CFDictionaryRef dict, const char* key, Vec<uint8_t>& out);

// A new CFString of UTF-8 text; null when the text is not valid UTF-8.
CFStringRef makeCFString(const char* text);
// The whole string as zero-terminated UTF-8 into `out`; false when `string` is not a CFString.
bool copyCFStringUTF8(CFTypeRef string, Vec<char>& out);

} // namespace mivra
