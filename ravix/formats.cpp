/*
 * Identifies a picture's format from its signature bytes and saves an image into a newly allocated
 * memory block. Each detect function reads a few bytes at the current position and then seeks
 * back, so identifyFormatFromStream can try them one after another on the same stream. The table
 * g_plugins is indexed by ImageFormat and ties each format to its detect, load and save functions.
 * saveToMemory runs a format's save function over a memory stream.
 */
#include "ravix/formats.h"

#include <cstdlib>
#include <cstring>

#include "ravix/glue/loaders.h"

namespace ravix {

namespace {

// Reads `length` bytes at the current position and seeks back; true when all were read, they equal
// `signature` and the seek back worked.
bool probe(IOStream& io, void* handle, const void* signature, size_t length) {
    // The start position is saved first so the probe can put the stream back where it was before
    // the next detect function runs.
    int64_t start = io.tell(handle);
    // Sixteen bytes hold the longest signature probed here, PNG's eight, so `length` must not
    // exceed 16.
    uint8_t buffer[16];
    size_t got = io.read(buffer, 1, length, handle);
    bool restored = io.seek(handle, start, 0) == 0;
    return got == length && restored && std::memcmp(buffer, signature, length) == 0;
}

bool detectJPEG(IOStream* io, void* handle) { return probe(*io, handle, "\xFF\xD8", 2); }
bool detectPNG(IOStream* io, void* handle) { return probe(*io, handle, "\x89PNG\r\n\x1A\n", 8); }
bool detectQOI(IOStream* io, void* handle) { return probe(*io, handle, "qoif", 4); }
bool detectQOIX(IOStream* io, void* handle) { return probe(*io, handle, "qoix", 4); }
bool detectDDS(IOStream* io, void* handle) { return probe(*io, handle, "DDS ", 4); }
bool detectTGA(IOStream*, void*) { return false; } // TGA has no signature to probe
// The two GIF versions are tried in turn; the first probe seeks back, so the second reads the same
// six bytes.
bool detectGIF(IOStream* io, void* handle) {
    return probe(*io, handle, "GIF87a", 6) || probe(*io, handle, "GIF89a", 6);
}
bool detectJPEGXL(IOStream* io, void* handle) { return probe(*io, handle, "\xFF\x0A", 2); }
bool detectSQZ(IOStream* io, void* handle) { return probe(*io, handle, "\xA5", 1); }

// "BM", 12 bytes skipped, then a little-endian header size that a BMP header can have.
bool detectBMP(IOStream* io, void* handle) {
    int64_t start = io->tell(handle);
    if (start == -1) return false;
    uint8_t header[18];
    size_t got = io->read(header, 1, sizeof header, handle);
    bool restored = io->seek(handle, start, 0) == 0;
    if (got != sizeof header || !restored || header[0] != 'B' || header[1] != 'M') return false;
    // Bytes 14 to 17 hold the header size that follows the 14-byte file header, read
    // little-endian; e.g. 28 00 00 00 reads as 40.
    uint32_t size = header[14] | header[15] << 8 | header[16] << 16 | uint32_t(header[17]) << 24;
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

} // namespace

const ImageFormatPlugin g_plugins[kImageFormatCount] = {
    {"JPEG", "jpg,jpeg,jif,jfif", "image/jpeg", loadJPEG, nullptr, detectJPEG},
    {"PNG", "png", "image/png", loadPNG, savePNG, detectPNG},
    {"QOI", "qoi", "image/qoi", loadQOI, nullptr, detectQOI},
    {"QOIX", "qoix", "image/qoix", loadQOIX, nullptr, detectQOIX},
    {"DDS", "dds", "image/vnd.ms-dds", nullptr, nullptr, detectDDS},
    {"TGA", "tga", "image/tga", nullptr, nullptr, detectTGA},
    {"GIF", "gif", "image/gif", nullptr, nullptr, detectGIF},
    {"BMP", "bmp,dib", "image/bmp", nullptr, nullptr, detectBMP},
    {"JPEG XL", "jxl", "image/jxl", nullptr, nullptr, detectJPEGXL},
    {"SQZ", "sqz", "image/sqz", loadSQZ, nullptr, detectSQZ},
};

ImageFormat identifyFormatFromStream(IOStream& io, void* handle) {
    // Probe order matters: JPEG before JPEG XL, and SQZ's one-byte signature last.
    constexpr ImageFormat order[] = {FormatJPEG, FormatPNG, FormatQOI, FormatQOIX, FormatDDS,
                                     FormatGIF, FormatBMP, FormatJPEGXL, FormatSQZ};
    // TGA is not in the order, because its detect function always returns false.
    for (ImageFormat format : order)
        if (g_plugins[format].detect(&io, handle)) return format;
    return FormatUnidentified;
}

bool saveToMemory(const Image& image, ImageFormat format, int flags, uint8_t** bytes, size_t* length) {
    *bytes = nullptr;
    *length = 0;
    // Rejects formats outside the table and formats whose entry has no save function, which in
    // this table leaves only PNG.
    if (format < 0 || format >= kImageFormatCount || g_plugins[format].save == nullptr) return false;
    // The memory stream state collects what the encoder writes. On success its block and size
    // become the outputs, which the caller must free; on failure the block is freed here.
    MemoryStreamState state;
    state.ownsBuffer = true;
    IOStream io = kMemoryStream;
    // Page 0 is passed because savePNG refuses any other page.
    if (!g_plugins[format].save(image, &io, &state, 0, flags, nullptr)) {
        std::free(state.bytes);
        return false;
    }
    *bytes = state.bytes;
    *length = size_t(state.size);
    return true;
}

} // namespace ravix
