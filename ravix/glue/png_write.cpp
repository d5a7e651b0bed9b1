// Layout written: signature, IHDR, one IDAT of zlib data, IEND. Rows are filtered with the
// filter whose output has the smallest sum of absolute values (the usual heuristic), or not at
// all with flag 0x10. 16-bit samples are stored big-endian.

#include "ravix/glue/png_write.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace ravix {

namespace {

constexpr int kNoFilterFlag = 0x10;
constexpr int kDefaultLevel = 5;
constexpr int kFilterCount = 5; // none, sub, up, average, Paeth

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// Writes the length, type, data and a CRC. The CRC covers the type and data but not the length, so
// it starts at typeAt.
void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
    putBE32(out, uint32_t(length));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (length != 0) out.insert(out.end(), data, data + length);
    putBE32(out, uint32_t(crc32(0, out.data() + typeAt, uInt(4 + length))));
}

// Picks the neighbour closest to a + b - c, with ties going to a and then b; e.g. a 10, b 20 and c
// 15 give p 15 and return c.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void filterRow(int filter, const uint8_t* row, const uint8_t* prior, size_t length, int bpp, uint8_t* out) {
    for (size_t i = 0; i < length; ++i) {
        // a is the byte one pixel to the left, b the byte above and c the byte above-left. Each is
        // 0 where it would fall before the row start, or above the first row where prior is null.
        const int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = prior ? prior[i] : 0;
        const int c = i >= size_t(bpp) && prior ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        // The sum is taken in int, so it cannot wrap at a byte before halving.
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: break;
        }
        // Differences wrap modulo 256, which a decoder undoes by adding the same prediction.
        out[i] = uint8_t(row[i] - predicted);
    }
}

long filterCost(const uint8_t* data, size_t length) {
    long cost = 0;
    // Bytes count as signed, so 255, a difference of -1, costs 1 rather than 255.
    for (size_t i = 0; i < length; ++i) cost += std::abs(int(int8_t(data[i])));
    return cost;
}

} // namespace

bool writePng(const Image& image, int flags, const std::function<bool(const uint8_t*, size_t)>& sink) {
    int colourType = 0;
    switch (channelModel(image.type)) {
    case ChannelModel::Grey: colourType = 0; break;
    case ChannelModel::GreyAlpha: colourType = 4; break;
    case ChannelModel::Rgb: colourType = 2; break;
    case ChannelModel::Rgba: colourType = 6; break;
    default: return false;
    }
    const SampleDepth depth = sampleDepth(image.type);
    if (depth == SampleDepth::F32 || image.width <= 0 || image.height <= 0) return false;
    const int sampleBytes = bytesPerSample(depth);
    const int bpp = bytesPerPixel(image.type);
    const size_t rowBytes = size_t(image.width) * bpp;
    const int field = flags & 0xF;
    // E.g. flags 0 give level 5, flags 3 give level 2, and 15 would give 14, which is capped to 9.
    const int level = std::min(field == 0 ? kDefaultLevel : field - 1, 9);

    // Each row is one filter-type byte followed by rowBytes of filtered data.
    std::vector<uint8_t> raw(size_t(image.height) * (rowBytes + 1));
    std::vector<uint8_t> current(rowBytes), previous(rowBytes), candidate(rowBytes), best(rowBytes);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.row(y);
        if (sampleBytes == 2) {
            for (size_t i = 0; i < rowBytes; i += 2) {
                uint16_t v;
                // memcpy reads the sample in native order, and the two bytes are then written high
                // byte first.
                std::memcpy(&v, src + i, 2);
                current[i] = uint8_t(v >> 8), current[i + 1] = uint8_t(v);
            }
        } else {
            std::memcpy(current.data(), src, rowBytes);
        }
        const uint8_t* prior = y > 0 ? previous.data() : nullptr;
        int chosen = 0;
        // Filter 0 is computed first as the baseline, and with the no-filter flag it is the one
        // used.
        filterRow(0, current.data(), prior, rowBytes, bpp, best.data());
        if (!(flags & kNoFilterFlag)) {
            long bestCost = filterCost(best.data(), rowBytes);
            for (int f = 1; f < kFilterCount; ++f) {
                filterRow(f, current.data(), prior, rowBytes, bpp, candidate.data());
                const long cost = filterCost(candidate.data(), rowBytes);
                // Ties keep the earlier filter. The swap keeps the winner in `best` and hands the
                // old buffer back for the next try.
                if (cost < bestCost) bestCost = cost, chosen = f, best.swap(candidate);
            }
        }
        uint8_t* out = raw.data() + size_t(y) * (rowBytes + 1);
        out[0] = uint8_t(chosen);
        std::memcpy(out + 1, best.data(), rowBytes);
        // The unfiltered row becomes the prior row, because every filter predicts from the raw
        // bytes above, not the filtered ones.
        previous.swap(current);
    }

    // compressBound gives the worst-case size, and compress2 then lowers packedLength to the bytes
    // it actually wrote.
    uLongf packedLength = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, raw.data(), uLong(raw.size()), level) != Z_OK) return false;

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBE32(header, uint32_t(image.width));
    putBE32(header, uint32_t(image.height));
    // Bit depth 8 or 16 and the colour type, followed by the compression, filter and interlace
    // methods, all 0.
    header.insert(header.end(), {uint8_t(sampleBytes * 8), uint8_t(colourType), 0, 0, 0});
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packedLength);
    putChunk(file, "IEND", nullptr, 0);
    // The whole file goes to the sink in one call.
    return sink(file.data(), file.size());
}

} // namespace ravix
