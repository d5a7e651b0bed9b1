#pragma once
// XPInterpreter: draws REXPaint pictures (".xp", one gzip member) into a console.
//
// Input, all integers little-endian:
//   gzip header   exactly 10 bytes: 1F 8B 08, then 7 bytes not examined (no optional fields)
//   deflate data  raw deflate, the input length minus 18 bytes
//   gzip trailer  CRC-32 (not examined), inflated size (32-bit)
// Inflated picture:
//   version (int32, not examined), layer count (int32, 1-9),
//   per layer: width, height (int32), then width x height cells column by column, 10 bytes each:
//   character (uint32, low byte a code page 437 code), foreground R G B, background R G B.
// A cell with background (255, 0, 255) is transparent.
//
// Refused, leaving the grid untouched: input shorter than 18 bytes, a wrong magic or method, an
// inflated size above what nine layers of kMaxLayerCells cells need, an inflate error, a layer
// count outside 1-9, a negative width or height, a layer of more than kMaxLayerCells cells. All
// layer headers are checked before the first cell is drawn. Data that ends early reads as zeros;
// the end is where the inflater stopped writing, never the size the trailer claims.

#include <cstddef>
#include <cstdint>
#include <span>

#include "consolix/xpbuffers.h"

namespace consolix {

class CSX_Console;

class XPInterpreter {
public:
    // Largest layer accepted (cells); a 32 x 20 screen has 640.
    static constexpr int64_t kMaxLayerCells = 256 * 256;
    static constexpr int kMaxLayers = 9;
    static constexpr size_t kCellBytes = 10;
    static constexpr size_t kMaxInflatedSize = 8 + kMaxLayers * (8 + size_t(kMaxLayerCells) * kCellBytes);

    // Draws at the cursor of the console's top drawing state.
    explicit XPInterpreter(CSX_Console& console);

    // Draws the layers whose bit is set in `layerMask` (bit 0 = layer 0). The buffer and the
    // decompressor are reused between pictures (the decompressor is reset here).
    void interpret(std::span<const uint8_t> input, uint32_t layerMask, XPPictureBuffer& buffer,
                   XPDecompressor& decompressor);

    // Draws `picture` at the console's cursor with the console's own buffer and decompressor.
    static void draw(CSX_Console& console, std::span<const uint8_t> picture, uint32_t layerMask);

    // The palette index nearest to (r, g, b) by 3 dr^2 + 4 dg^2 + 2 db^2: the first exact match,
    // else the first of the nearest.
    static int nearestColor(const CSX_Console& console, uint8_t r, uint8_t g, uint8_t b);

private:
    int32_t readInt32();
    uint8_t readByte();
    void skip(uint64_t bytes);
    bool layersAreSane(uint32_t layerCount);

    size_t remaining_ = 0;
    const uint8_t* pos_ = nullptr;
    CSX_Console& console_;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
};

} // namespace consolix
