// QOI pictures through the reference decoder (compiled into this translation unit only).

#include <cstdlib>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include "ravix/glue/loaders.h"

namespace ravix {

// Decodes from a copy of the whole stream, and the block is freed as soon as qoi_decode returns.
void loadQOI(Image& image, IOStream* io, void* handle, int, int flags, void*) {
    int size = 0;
    uint8_t* block = readWholeStream(image, io, handle, true, flags, &size);
    if (block == nullptr) return;
    int requested = 0;
    // Only RGB requests reach the decoder, as 3 or 4 channels; 0 keeps the stored count, and grey
    // requests are converted later by finishLoad.
    if ((flags & LoadAsRgb) && !(flags & LoadAsGrey))
        requested = (flags & LoadAddAlpha) ? 4 : (flags & LoadDropAlpha) ? 3 : 0;
    ::qoi_desc desc{};
    void* pixels = ::qoi_decode(block, size, &desc, requested);
    std::free(block);
    if (pixels == nullptr) {
        image.fail(kErrorDecoding);
        return;
    }
    if (!checkDecodedSize(image, pixels, desc.width, desc.height)) return;
    const int channels = requested != 0 ? requested : desc.channels;
    // QOI carries no resolution, so the aspect ratio and DPI are passed as -1.
    finishLoad(image, pixels, channels == 4 ? Rgba8 : Rgb8, int(desc.width), int(desc.height),
               int(desc.width) * channels, flags, -1, -1);
}

} // namespace ravix
