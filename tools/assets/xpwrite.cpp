/*
 * Serialises an XPPicture to little-endian bytes and, separately, wraps any byte buffer in a
 * single gzip member; encodeXP's output can be passed to gzipMember. The gzip trailer's CRC-32 and
 * length are taken over the uncompressed input.
 */
#include "tools/assets/xpwrite.h"

#include <zlib.h>

#include <stdexcept>

namespace consolix::assets {

namespace {

// Writes the value little-endian: 0x01020304 goes out as 04 03 02 01.
void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> encodeXP(const XPPicture& picture) {
    std::vector<uint8_t> out;
    putLE32(out, uint32_t(picture.version));
    putLE32(out, uint32_t(picture.layers.size()));
    for (const XPLayer& layer : picture.layers) {
        putLE32(out, uint32_t(layer.width));
        putLE32(out, uint32_t(layer.height));
        // x is the outer loop, so cells go out column by column, each as its 32-bit code followed
        // by foreground and background RGB: 10 bytes per cell.
        for (int x = 0; x < layer.width; ++x) {
            for (int y = 0; y < layer.height; ++y) {
                const XPCell& c = layer.at(x, y);
                putLE32(out, c.code);
                out.insert(out.end(), {c.fg.r, c.fg.g, c.fg.b, c.bg.r, c.bg.g, c.bg.b});
            }
        }
    }
    return out;
}

std::vector<uint8_t> gzipMember(const std::vector<uint8_t>& data) {
    // ID1 ID2 CM=deflate FLG=0 MTIME=0 XFL=2 (best compression) OS=3 (Unix)
    std::vector<uint8_t> out = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03};

    z_stream z{};
    // Negative window bits select raw deflate without the zlib wrapper, as gzip needs;
    // deflateBound sizes the buffer so that the single Z_FINISH call can complete.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::vector<uint8_t> packed(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    const int status = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");

    out.insert(out.end(), packed.begin(), packed.end());
    // The trailer holds the CRC-32 of the uncompressed data, then its length cut to 32 bits by the
    // cast.
    putLE32(out, uint32_t(crc32(0, data.data(), uInt(data.size()))));
    putLE32(out, uint32_t(data.size()));
    return out;
}

} // namespace consolix::assets
