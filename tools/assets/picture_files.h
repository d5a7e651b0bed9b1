#pragma once
// Whole picture files from raw pixels in the formats ravix reads through other libraries: JPEG
// (libjpeg-turbo's encoder), PNG (ravix's own writer) and QOI (the reference encoder). Used for
// fixtures, fuzzing seeds and benchmarks, and for the sky box when the editor's pictures are made.

#include <cstdint>
#include <vector>

#include "ravix/pixeltype.h"

namespace ravix::assets {

struct JpegOptions {
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    int quality = 95;
    bool progressive = false;
    bool jfif = true;
    int densityUnit = 0, xDensity = 1, yDensity = 1; // JFIF: 0 aspect only, 1 per inch, 2 per cm
    std::vector<uint8_t> exif;                        // APP1 payload after "Exif\0\0" (a TIFF block)
};

// `pixels`: width × height pixels of `components` bytes, no padding.
std::vector<uint8_t> encodeJpeg(const uint8_t* pixels, int width, int height, const JpegOptions& options);

// `pixels`: width × height pixels of `type` (8- or 16-bit grey, grey + alpha, RGB or RGBA), no padding.
std::vector<uint8_t> encodePng(const void* pixels, int width, int height, PixelType type, int flags = 0);

// `pixels`: width × height pixels of 3 or 4 bytes.
std::vector<uint8_t> encodeQoi(const uint8_t* pixels, int width, int height, int channels);

} // namespace ravix::assets
