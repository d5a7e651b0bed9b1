#pragma once
// Resolution reported by the PNG and JPEG decoders: horizontal and vertical dots per inch and the
// pixel aspect ratio, each -1 until a chunk or segment sets it. A zero density or resolution is
// treated as unknown rather than divided by.

#include <cstddef>
#include <cstdint>

namespace ravix {

struct Resolution {
    float xDpi = -1;
    float yDpi = -1;
    float aspect = -1;
};

inline constexpr float kInchesPerMetre = 39.37008f;

// PNG pHYs: pixels per unit along X and Y, unit 1 = metre.
void applyPngPhys(Resolution& r, uint32_t x, uint32_t y, int unit);

// JFIF APP0 payload after the "JFIF\0" identifier (version, units, X and Y density).
void applyJfif(Resolution& r, const uint8_t* payload, size_t length);

// EXIF APP1 payload after "Exif\0\0" (a TIFF block). False for a malformed TIFF header or a
// first directory outside the block, which fails the whole decode.
bool applyExif(Resolution& r, const uint8_t* tiff, size_t length);

} // namespace ravix
