// PNG through the PNG part of stb_image (compiled into this translation unit only, with static
// linkage). stb_image reports no resolution, so the pHYs chunk is read here from the chunk list.
// Saving uses our own small writer over zlib: stb_image_write writes no 16-bit PNG.

#include <algorithm>
#include <cstdlib>
#include <cstring>

// stb_image copies zero bytes to a null buffer for an empty first IDAT chunk, which memcpy does
// not allow; its copies go through a helper that skips empty ones.
static inline void* stbCopy(void* destination, const void* source, size_t count) {
    return count == 0 ? destination : std::memcpy(destination, source, count);
}
#define memcpy(d, s, n) stbCopy(d, s, n)
// Its allocations go where every decoder's do, so that tests can refuse them.
#include "mivra/core/outofmemory.h"
#define STBI_MALLOC(bytes) mivra::tryMalloc(bytes)
#define STBI_REALLOC(block, bytes) mivra::tryRealloc(block, bytes)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
#undef memcpy

#include "mivra/core/binrange.h"
#include "ravix/glue/loaders.h"
#include "ravix/glue/png_write.h"
#include "ravix/glue/resolution.h"

namespace ravix {

namespace {

using mivra::Endian;
using mivra::loadUint32;

struct StreamRef {
    IOStream* io;
    void* handle;
};

int stbRead(void* user, char* data, int size) {
    auto* s = static_cast<StreamRef*>(user);
    return int(s->io->read(data, 1, size_t(size), s->handle));
}
void stbSkip(void* user, int n) {
    auto* s = static_cast<StreamRef*>(user);
    s->io->seek(s->handle, n, 1);
}
int stbEof(void* user) {
    auto* s = static_cast<StreamRef*>(user);
    return s->io->eof(s->handle);
}
constexpr stbi_io_callbacks kCallbacks = {stbRead, stbSkip, stbEof};

// Walks the chunk list (length (4), type (4), data, CRC (4)) up to IEND, taking the resolution
// from pHYs. False when a chunk claims more bytes than the stream holds: stb_image would first
// reserve that much (up to 2 GiB for a few hundred bytes of file) and then fail anyway.
bool walkChunks(IOStream* io, void* handle, Resolution& r) {
    constexpr int kSignatureBytes = 8, kCrcBytes = 4, kPhysBytes = 9;
    if (io->seek(handle, kSignatureBytes, 0) != 0) return true;
    uint8_t head[8];
    while (io->read(head, 1, 8, handle) == 8) {
        const uint32_t length = loadUint32(head, Endian::big);
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        if (std::memcmp(head + 4, "pHYs", 4) == 0 && length == kPhysBytes) {
            uint8_t phys[kPhysBytes];
            if (io->read(phys, 1, kPhysBytes, handle) != kPhysBytes) return false;
            applyPngPhys(r, loadUint32(phys, Endian::big), loadUint32(phys + 4, Endian::big), phys[8]);
            if (io->seek(handle, kCrcBytes, 1) != 0) return false;
            continue;
        }
        if (io->seek(handle, int64_t(length) + kCrcBytes, 1) != 0) return false;
    }
    return true;
}

} // namespace

void loadPNG(Image& image, IOStream* io, void* handle, int, int flags, void*) {
    StreamRef ref{io, handle};
    const int64_t start = io->tell(handle);
    const bool sixteenBit = stbi_is_16_bit_from_callbacks(&kCallbacks, &ref) != 0;
    if (!loadFlagsAreValid(flags)) {
        image.fail(kErrorInvalidFlags);
        return;
    }
    int requested = 0;
    if (flags & LoadAsGrey)
        requested = (flags & LoadAddAlpha) ? 2 : (flags & LoadDropAlpha) ? 1 : 0;
    else if (flags & LoadAsRgb)
        requested = (flags & LoadAddAlpha) ? 4 : (flags & LoadDropAlpha) ? 3 : 0;
    if (start < 0 || io->seek(handle, start, 0) != 0) {
        image.fail(kErrorIO);
        return;
    }
    Resolution r;
    if (!walkChunks(io, handle, r) || io->seek(handle, start, 0) != 0) {
        image.fail(kErrorDecoding);
        return;
    }
    const bool decode16 = (flags & Load16Bit) || (sixteenBit && !(flags & Load8Bit));
    int width = 0, height = 0, stored = 0;
    void* pixels = decode16 ? static_cast<void*>(stbi_load_16_from_callbacks(&kCallbacks, &ref, &width, &height, &stored, requested))
                            : static_cast<void*>(stbi_load_from_callbacks(&kCallbacks, &ref, &width, &height, &stored, requested));
    if (pixels == nullptr) {
        image.fail(kErrorDecoding);
        return;
    }
    if (!checkDecodedSize(image, pixels, width, height)) return;
    const int channels = requested != 0 ? requested : stored;
    static constexpr ChannelModel kModels[5] = {ChannelModel::Grey, ChannelModel::Grey, ChannelModel::GreyAlpha,
                                                ChannelModel::Rgb, ChannelModel::Rgba};
    const PixelType type = makePixelType(kModels[channels], decode16 ? SampleDepth::U16 : SampleDepth::U8);
    finishLoad(image, pixels, type, width, height, width * channels * (decode16 ? 2 : 1), flags, r.aspect, r.yDpi);
}

bool savePNG(const Image& image, IOStream* io, void* handle, int page, int flags, void*) {
    if (page != 0 || !image.hasData()) return false;
    return writePng(image, flags, [io, handle](const uint8_t* bytes, size_t length) {
        return io->write(bytes, 1, length, handle) == length;
    });
}

} // namespace ravix
