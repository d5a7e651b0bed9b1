#pragma once
// Fatal stops: running out of memory, a failed lock call, a broken precondition. None has an
// error return, but for running out of memory where a host call can report it (outofmemory.h).

namespace mivra {

// Prints the message to standard error and aborts the process.
[[noreturn]] void fatalStop(const char* message) noexcept;

// Stops with `message` unless `condition` holds. Cheap enough to keep in release builds.
inline void fatalUnless(bool condition, const char* message) noexcept {
    if (!condition) fatalStop(message);
}

} // namespace mivra
