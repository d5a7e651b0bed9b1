#pragma once
// Diagnostics go to standard output; there are no levels and no log file.

namespace mivra {

// Formats printf-style into a 256-byte buffer (longer text is cut at 255 characters) and
// writes it with puts, which adds one newline. Takes no lock and allocates nothing.
// Returns what puts returns.
int debugLogf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

} // namespace mivra
