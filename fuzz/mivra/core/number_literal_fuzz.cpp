// Text typed into a parameter's entry field reaches the number parser unchecked.
#include "mivra/core/string.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char text[128]; // the parameters' text buffer
    size_t length = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, length);
    text[length] = '\0';
    for (bool allowFloat : {false, true}) {
        const char* end = nullptr;
        bool err = false;
        double value = mivra::stb__clex_parse_number_literal(text, &end, &err, allowFloat);
        if (end < text || end > text + std::strlen(text)) std::abort();
        if (err && (value != 0.0 || end != text)) std::abort();
        if (!err && end == text) std::abort(); // success consumed something
        if (!allowFloat && (value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0)) std::abort();
    }
    return 0;
}
