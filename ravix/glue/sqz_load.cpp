/*
 * Decodes an SQZ image held in the stream. The whole stream is read into one block, and a first
 * decode with no output buffer only reports the size needed and the descriptor. After the size
 * limits and plane count are checked, a second decode fills a fresh buffer, and `finishLoad` takes
 * those pixels as Grey8 or Rgb8. The input block is freed on every path that gets past the read.
 */
#include <cstdlib>

#include "ravix/codecs/sqz.h"
#include "ravix/glue/loaders.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

void loadSQZ(Image& image, IOStream* io, void* handle, int, int flags, void*) {
    int size = 0;
    uint8_t* block = readWholeStream(image, io, handle, false, flags, &size);
    if (block == nullptr) return;
    SQZ_image_descriptor_t desc;
    size_t needed = 0;
    // The sizing call must answer SQZ_BUFFER_TOO_SMALL, which also fills `needed` and `desc`; any
    // other status, even SQZ_OK, counts as an I/O failure.
    if (SQZ_decode(block, nullptr, size_t(size), &needed, &desc) != SQZ_BUFFER_TOO_SMALL) {
        std::free(block);
        image.fail(kErrorIO);
        return;
    }
    if (desc.width > uint64_t(kMaxImageDimension) || desc.height > uint64_t(kMaxImageDimension) ||
        needed > uint64_t(kMaxImageBytes)) {
        std::free(block);
        image.fail(kErrorTooLarge);
        return;
    }
    // Only one plane (Grey8) or three planes (Rgb8) map to a pixel type here.
    if (desc.numPlanes != 1 && desc.numPlanes != 3) {
        std::free(block);
        image.fail(kErrorIO);
        return;
    }
    void* pixels = mivra::tryMalloc(needed);
    const int status = pixels == nullptr ? SQZ_OUT_OF_MEMORY : SQZ_decode(block, pixels, size_t(size), &needed, &desc);
    std::free(block);
    if (status != SQZ_OK) {
        std::free(pixels);
        // Memory that was not there is no failed read: say which it was.
        image.fail(status == SQZ_OUT_OF_MEMORY ? kErrorAllocation : kErrorIO);
        return;
    }
    const int planes = int(desc.numPlanes);
    // Rows are packed with one byte per plane, so a 100-pixel-wide RGB image has a pitch of 300
    // bytes.
    finishLoad(image, pixels, planes == 1 ? Grey8 : Rgb8, int(desc.width), int(desc.height), int(desc.width) * planes,
               flags, -1, -1);
}

} // namespace ravix
