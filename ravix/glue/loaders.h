#pragma once
// Load functions of the format table (and the PNG save function), plus the steps they share.
// Each load function leaves a decoded picture converted to what the flags ask for, or an error
// text and NoPixelType in the image.

#include <cstdint>

#include "ravix/image.h"
#include "ravix/iostream.h"

namespace ravix {

void loadJPEG(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
void loadPNG(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
void loadQOI(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
void loadQOIX(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
void loadSQZ(Image& image, IOStream* io, void* handle, int page, int flags, void* userData);
bool savePNG(const Image& image, IOStream* io, void* handle, int page, int flags, void* userData);

// The whole stream in one malloc'ed block (freed by the caller). On failure sets the error
// ("I/O failure...", "Allocation failure...", or with `checkFlags` "Invalid image decoding flags"
// between allocating and reading) and returns null.
uint8_t* readWholeStream(Image& image, IOStream* io, void* handle, bool checkFlags, int flags, int* size);

// False (after freeing `pixels` and setting the size error) when width or height is negative or
// above the library's limit.
bool checkDecodedSize(Image& image, void* pixels, int64_t width, int64_t height);

// Hands the decoded buffer to the image and converts it to what `flags` ask for.
void finishLoad(Image& image, void* pixels, PixelType type, int width, int height, int pitch, int flags,
                float pixelAspectRatio, float dpi);

} // namespace ravix
