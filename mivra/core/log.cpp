/*
 * Formats a debug line into a fixed stack buffer and prints it with puts.
 */
#include "mivra/core/log.h"

#include <cstdarg>
#include <cstdio>

namespace mivra {

int debugLogf(const char* format, ...) noexcept {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::puts(buffer);
}

} // namespace mivra
