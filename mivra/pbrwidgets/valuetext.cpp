/*
 * Cuts each piece at a UTF-8 boundary and stops at the first piece that does not fit whole.
 */
#include "mivra/pbrwidgets/valuetext.h"

#include <cstring>

namespace mivra {

size_t utf8CutLength(std::string_view text, size_t capacity) {
    if (text.size() <= capacity) return text.size();
    size_t n = capacity;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that was cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string_view composeValueText(char* buffer, size_t capacity, std::string_view value, std::string_view separator,
                                  std::string_view unit) {
    if (capacity == 0) return {};
    size_t used = 0;
    for (std::string_view piece : {value, separator, unit}) {
        // One byte is held back for the terminator written after the loop.
        const size_t n = utf8CutLength(piece, capacity - 1 - used);
        std::memcpy(buffer + used, piece.data(), n);
        used += n;
        if (n < piece.size()) break;
    }
    buffer[used] = 0;
    return std::string_view(buffer, used);
}

} // namespace mivra
