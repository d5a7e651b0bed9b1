#pragma once
// SQZ: a scalable wavelet picture format. A bit-packed header (most significant bit first):
//
//   8 bits  magic 0xA5           2 bits colour mode: 0 grey, 1 YCoCg-R, 2 Oklab, 3 fixed matrix
//   16 bits width - 1            3 bits levels - 1 of the reversible 5/3 wavelet
//   16 bits height - 1           2 bits scan order: 0 raster, 1 snake, 2 Morton, 3 Hilbert
//                                1 bit  chroma delay: planes 1 and 2 start one round later
//
// then, in the same bit stream, embedded bit-plane data of one or three coefficient planes,
// ordered by importance: a stream cut anywhere still decodes to a complete, coarser picture.
// Refused: widths or heights outside 8..65535, more levels than floor(log2(min side)) - 2, and
// pictures of more than 2^24 pixels (a 7-byte header could otherwise ask for gigabytes).

#include <cstddef>
#include <cstdint>

namespace ravix {

struct SQZ_image_descriptor_t {
    int colorMode = 0;
    int scanOrder = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t levels = 0;
    uint64_t numPlanes = 0;
    bool subsampling = false; // the chroma-delay bit
};

inline constexpr int SQZ_OK = 0;
inline constexpr int SQZ_OUT_OF_MEMORY = -1;
inline constexpr int SQZ_BAD_ARGUMENTS = -2;     // or an unreadable header
inline constexpr int SQZ_BUFFER_TOO_SMALL = -3;  // *destinationSize holds the size needed
inline constexpr int SQZ_UNSUPPORTED = -4;

// Decodes into 8-bit grey (one plane) or RGB (three planes) pixels, rows of width pixels.
// A null destination with *destinationSize 0 asks for the size.
int SQZ_decode(const void* source, void* destination, size_t sourceSize, size_t* destinationSize,
               SQZ_image_descriptor_t* descriptor);

} // namespace ravix
