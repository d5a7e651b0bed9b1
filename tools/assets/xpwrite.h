#pragma once
// Writing REXPaint pictures: the layered cell grid, its inflated ".xp" bytes, and the single
// gzip member that the console's reader takes (a header of exactly 10 bytes: no file name,
// time 0). Used by the console picture generator, and by tests to make pictures of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace consolix::assets {

struct XPColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const XPColor&) const = default;
};

inline constexpr XPColor kXPTransparent{255, 0, 255};

struct XPCell {
    uint32_t code = 0; // code page 437 code (the reader uses the low byte)
    XPColor fg;
    XPColor bg = kXPTransparent;
};

struct XPLayer {
    int32_t width = 0, height = 0;
    std::vector<XPCell> cells; // row-major here; written column by column

    XPLayer(int32_t w, int32_t h, XPCell fill = {}) : width(w), height(h), cells(size_t(w) * size_t(h), fill) {}
    XPCell& at(int x, int y) { return cells[size_t(y) * width + x]; }
    const XPCell& at(int x, int y) const { return cells[size_t(y) * width + x]; }
};

struct XPPicture {
    int32_t version = -1;
    std::vector<XPLayer> layers;
};

// The inflated file: version, layer count, then each layer's size and its cells column by column.
std::vector<uint8_t> encodeXP(const XPPicture& picture);

// One gzip member holding `data`: 10-byte header, raw deflate (best compression), CRC-32, size.
std::vector<uint8_t> gzipMember(const std::vector<uint8_t>& data);

} // namespace consolix::assets
