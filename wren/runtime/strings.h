// Strings: creation, hashing, comparison, and the text of numbers.
#pragma once

#include <string>
#include <string_view>

#include "wren/runtime/vm.h"

namespace wren {

// Longest string a script may build ("String is too long." past it).
constexpr size_t kMaxStringLength = 256u * 1024 * 1024;

String* newString(WrenVM* vm, std::string_view bytes);
// A string of `length` bytes to be filled in by the caller (the trailing zero is set).
String* newUninitString(WrenVM* vm, size_t length);
inline Value stringValue(WrenVM* vm, std::string_view bytes) { return objectValue(newString(vm, bytes)); }

uint32_t stringHash(String* s);
bool stringsEqual(String* a, String* b);
inline std::string_view view(const String* s) { return {s->bytes(), s->length}; }

// A number as the language prints it: 14 significant digits, "nan", "infinity", "-infinity".
std::string numberText(double d);
Value numberString(WrenVM* vm, double d);

}  // namespace wren
