/*
 * Maps a key code to the character it types, counting from the first key of each contiguous run of
 * codes.
 */
#include "mivra/window/window.h"

namespace mivra {

uint32_t getCharFromKey(Key key) {
    const uint32_t k = uint32_t(key);
    if (key == Key::space) return ' ';
    // Key::digit7 is 12, so '0' + (12 - 5) gives '7'.
    if (key >= Key::digit0 && key <= Key::digit9) return '0' + (k - uint32_t(Key::digit0));
    if (key >= Key::a && key <= Key::z) return 'a' + (k - uint32_t(Key::a));
    if (key >= Key::A && key <= Key::Z) return 'A' + (k - uint32_t(Key::A));
    if (key == Key::backspace) return 9;
    if (key == Key::forwardDelete) return 127;
    return 0; // arrows, enter, escape, unsupported and anything beyond
}

} // namespace mivra
