#pragma once
// Generators of the console's compiled-in data: the 8 x 8 font table, the noise table and the
// program's two pictures. Each is deterministic: the same inputs give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/xpwrite.h"

namespace consolix::assets {

// The boot screen (6 layers) and the menu frame (1 layer), 32 x 20 cells each.
XPPicture makeBootPicture();
XPPicture makeMenuPicture();

// The glyph table of the built-in font (consolix/fontranges.h) from a PSF console font (gzip
// compressed or not): 8 bytes per stored glyph, in range order. Glyphs the source lacks get the
// question mark of NOT_DEF; their code points are appended to `undefined`.
std::vector<uint8_t> makeFontTable(const std::string& psfPath, std::vector<uint32_t>& undefined);

// The 256-byte noise table: the two given rows, then 14 rows of values 0-254 with mean 127.
std::vector<uint8_t> makeNoiseTable();

} // namespace consolix::assets
