#pragma once
// Texts made of a parameter's value and its unit, written into fixed buffers. Each piece is
// appended only as far as it fits, and a cut never splits a UTF-8 sequence, so a long unit label
// shortens the text instead of running past the buffer.

#include <cstddef>
#include <string_view>

namespace mivra {

// The length of the longest prefix of `text` of at most `capacity` bytes that ends on a UTF-8
// character boundary.
size_t utf8CutLength(std::string_view text, size_t capacity);

// Writes value, separator and unit one after the other into `buffer` (at most `capacity` - 1
// bytes, then a terminating zero) and returns the text written.
std::string_view composeValueText(char* buffer, size_t capacity, std::string_view value, std::string_view separator,
                                  std::string_view unit);

} // namespace mivra
