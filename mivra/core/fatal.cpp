/*
 * Writes the fatal message to standard error, using a placeholder for null, and aborts the process
 * without unwinding.
 */
#include "mivra/core/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace mivra {

void fatalStop(const char* message) noexcept {
    std::fputs("fatal: ", stderr);
    std::fputs(message ? message : "(no message)", stderr);
    std::fputc('\n', stderr);
    // Flush first, because abort does not flush stdio buffers.
    std::fflush(stderr);
    std::abort();
}

} // namespace mivra
