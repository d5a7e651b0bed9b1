#pragma once
// The format table and identification of a picture's format from its first bytes.

#include "ravix/image.h"
#include "ravix/iostream.h"

namespace ravix {

enum ImageFormat : int32_t {
    FormatUnidentified = -1,
    FormatJPEG = 0, FormatPNG, FormatQOI, FormatQOIX, FormatDDS, FormatTGA, FormatGIF, FormatBMP,
    FormatJPEGXL, FormatSQZ,
};
inline constexpr int kImageFormatCount = 10;

using ImageLoadFunction = void (*)(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
using ImageSaveFunction = bool (*)(const Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
using ImageDetectFunction = bool (*)(IOStream* io, void* handle);

struct ImageFormatPlugin {
    const char* name;
    const char* extensions; // comma-separated
    const char* mimeType;
    ImageLoadFunction load; // null when this build cannot decode the format
    ImageSaveFunction save;
    ImageDetectFunction detect;
};

// Indexed by ImageFormat.
extern const ImageFormatPlugin g_plugins[kImageFormatCount];

// The first format whose signature starts the stream; the stream position is left as it was.
ImageFormat identifyFormatFromStream(IOStream& io, void* handle);

// Encodes `image` in `format` into a new malloc'ed block (*bytes, *length); false when the format
// has no encoder or encoding failed.
bool saveToMemory(const Image& image, ImageFormat format, int flags, uint8_t** bytes, size_t* length);

} // namespace ravix
