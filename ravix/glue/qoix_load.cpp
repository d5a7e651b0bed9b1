/*
 * Loads a QOIX picture by reading the whole stream into one block and decoding it with
 * qoix_lz4_decode, which returns the pixel type, pitch, pixel aspect ratio and DPI along with the
 * pixels. The input block is freed right after decoding, and then the size check and finishLoad
 * run as in the other loaders.
 */
#include <cstdlib>

#include "ravix/codecs/qoix.h"
#include "ravix/glue/loaders.h"

namespace ravix {

void loadQOIX(Image& image, IOStream* io, void* handle, int, int flags, void*) {
    int size = 0;
    uint8_t* block = readWholeStream(image, io, handle, true, flags, &size);
    if (block == nullptr) return;
    qoi_desc desc;
    PixelType type = NoPixelType;
    uint8_t* pixels = qoix_lz4_decode(block, size, &desc, flags, &type);
    std::free(block);
    if (pixels == nullptr) {
        image.fail(kErrorDecoding);
        return;
    }
    if (!checkDecodedSize(image, pixels, desc.width, desc.height)) return;
    finishLoad(image, pixels, type, int(desc.width), int(desc.height), int(desc.pitch), flags, desc.pixelAspectRatio,
               desc.dpi);
}

} // namespace ravix
