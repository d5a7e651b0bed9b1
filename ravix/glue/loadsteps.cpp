// The steps every load function shares: reading the whole stream, checking the decoded size and
// handing the decoded pixels to the image.

#include <cstdlib>

#include "ravix/glue/loaders.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

// Finds the length by seeking to the end (whence 2) and calling tell, then seeks back to 0. The
// block therefore holds the whole stream whatever the position was on entry.
uint8_t* readWholeStream(Image& image, IOStream* io, void* handle, bool checkFlags, int flags, int* size) {
    *size = 0;
    if (io->seek(handle, 0, 2) != 0) {
        image.fail(kErrorIO);
        return nullptr;
    }
    const int64_t length = io->tell(handle);
    if (length < 0 || io->seek(handle, 0, 0) != 0) {
        image.fail(kErrorIO);
        return nullptr;
    }
    // An empty stream still gets a one-byte block, so tryMalloc gets a nonzero size and a null
    // result here means an allocation failure; *size stays 0.
    uint8_t* block = static_cast<uint8_t*>(mivra::tryMalloc(length == 0 ? 1 : size_t(length)));
    if (block == nullptr) {
        image.fail(kErrorAllocation);
        return nullptr;
    }
    if (checkFlags && !loadFlagsAreValid(flags)) {
        std::free(block);
        image.fail(kErrorInvalidFlags);
        return nullptr;
    }
    // A short read is an error too, so the block is either returned complete or freed.
    if (io->read(block, 1, size_t(length), handle) != size_t(length)) {
        std::free(block);
        image.fail(kErrorIO);
        return nullptr;
    }
    *size = int(length); // tell never reports 2^31 or more
    return block;
}

bool checkDecodedSize(Image& image, void* pixels, int64_t width, int64_t height) {
    if (width < 0 || height < 0 || width > kMaxImageDimension || height > kMaxImageDimension) {
        std::free(pixels);
        image.fail(kErrorTooLarge);
        return false;
    }
    return true;
}

void finishLoad(Image& image, void* pixels, PixelType type, int width, int height, int pitch, int flags,
                float pixelAspectRatio, float dpi) {
    // Frees what the image held before and then takes ownership of `pixels`, which the caller must
    // not free afterwards.
    image.freeAllocation();
    image.data = static_cast<uint8_t*>(pixels);
    image.allocation = pixels;
    image.type = type;
    image.width = width;
    image.height = height;
    image.pitch = pitch;
    image.layout = 0;
    image.layers = 1;
    image.layerOffset = 0;
    image.pixelAspectRatio = pixelAspectRatio;
    image.dpi = dpi;
    image.error = nullptr;
    // The pixel type comes from the flags applied to the decoded type, and the low 16 flag bits
    // become the layout constraints.
    image.convertTo(applyLoadFlags(type, flags), LayoutConstraints(flags & 0xFFFF));
}

} // namespace ravix
