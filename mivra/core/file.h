#pragma once
// Reading a whole file, for script modules backed by files.

#include <cstdint>

#include "mivra/core/vec.h"

namespace mivra {

// The file's bytes with a zero byte stored after them (not counted in the length), so a text
// file can be used as a zero-terminated string. Empty, with no storage, when the file cannot be
// opened, is over 1 GiB or a read comes up short. An empty file gives an empty array that
// still owns its one-byte storage.
Vec<uint8_t> readFile(const char* path);

} // namespace mivra
