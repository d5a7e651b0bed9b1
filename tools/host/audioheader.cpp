// The chunked layouts read here:
//
//   WAVE   "RIFF" (little-endian sizes), "RIFX" (big-endian) or "RF64"/"BW64", size u32, "WAVE",
//          then chunks: id[4], size u32, data padded to an even length. The sample data is the
//          "data" chunk; in RF64 its size field holds 0xFFFFFFFF and the real size is the u64
//          at offset 8 of the "ds64" chunk, which comes before it.
//   AIFF   "FORM", size u32 big-endian, "AIFF" or "AIFC", then chunks as above (big-endian,
//          padded). The sample data is in "SSND": offset u32, block size u32, then `offset`
//          bytes to skip; the data runs to the end of the chunk. The rate is in "COMM" at offset
//          8: an 80-bit extended float (sign and 15-bit exponent biased by 16383, then a 64-bit
//          mantissa whose top bit is the integer part). A WAVE file's rate is the u32 at offset 4
//          of its "fmt " chunk.
//   Wave64 16-byte "riff" identifier, size u64 little-endian, 16-byte "wave" identifier, then
//          chunks: 16-byte identifier, size u64 counting the 24 bytes of this header, data
//          padded to a multiple of 8. The sample data is the chunk whose identifier is "data"'s.
//   CAF    "caff", version u16, flags u16, then chunks: type[4], size i64 big-endian of the body,
//          no padding. The sample data is "data": an edit count u32, then the samples to the end
//          of the chunk; a size of -1 says the data runs to the end of the file. "desc" comes
//          first: the rate f64, the format's four letters, its flags u32, ... For ALAC ("alac")
//          the flags give the source's sample size (1: 16 bits, 2: 20, 3: 24, 4: 32) and so does
//          the cookie in "kuki", an ALAC configuration (frame length u32, version u8, sample size
//          u8, ...) alone or inside an "alac" atom after a "frma" atom (atoms: size u32, type[4];
//          "alac" has a u32 of version and flags before the configuration).
//
// Chunks are walked until the sample data's chunk; nothing past its header is read.
//
// A writer that streams (to a pipe) cannot go back to write the data's size, and leaves a
// placeholder that means "unknown": the data then runs to the end of the file. Taken as such:
//   WAVE    0xFFFFFFFF; sox's, the largest multiple of the frame (the "fmt " chunk's block align
//           at offset 12) not above 0x7FFFF000, when it runs past the end of the file
//   RF64    a ds64 data size of 0 (ffmpeg's) or 2^64 - 1
//   AIFF    0xFFFFFFFF; sox's, 8 + the largest multiple of the frame (channels, the u16 at
//           offset 0 of "COMM", times the bytes of a sample, from the u16 at offset 6) not above
//           0x7F000000, when it runs past the end of the file
//   Wave64  2^63 - 1 (ffmpeg's) or 2^64 - 1
//   CAF     -1

#include "tools/host/audioheader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace host {
namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr uint64_t kUnknownSize64 = ~uint64_t(0), kUnknownWave64Size = kUnknownSize64 >> 1;
constexpr uint64_t kSoxWaveLimit = 0x7FFFF000u, kSoxAiffLimit = 0x7F000000u;
// A header with more chunks than this before its sample data is not worth walking.
constexpr int kMaxChunks = 4096;

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

uint64_t readUnsigned(const uint8_t* bytes, int count, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        int at = bigEndian ? i : count - 1 - i;
        value = value << 8 | bytes[at];
    }
    return value;
}

bool readAt(std::FILE* f, uint64_t offset, void* out, size_t size) {
    return fseeko(f, off_t(offset), SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}

uint64_t fileSize(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(f);
    return end < 0 ? 0 : uint64_t(end);
}

// The extent of data that starts at `start` and is said to take `declared` bytes.
DataExtent extentFrom(uint64_t start, uint64_t declared, uint64_t fileSize) {
    DataExtent e;
    e.declaredBytes = declared;
    e.availableBytes = fileSize > start ? fileSize - start : 0;
    return e;
}

// The same when the size is a placeholder: the data runs to the end of the file.
DataExtent unknownFrom(uint64_t start, uint64_t fileSize) {
    DataExtent e = extentFrom(start, 0, fileSize);
    e.declaredBytes = e.availableBytes;
    e.unknownSize = true;
    return e;
}

// Where the size field of `chunk` is, for a reader that should see the size the file holds.
DataExtent withSizeField(DataExtent e, uint64_t at, int bytes, bool bigEndian, uint64_t counts) {
    e.sizeAt = at;
    e.sizeBytes = bytes;
    e.bigEndian = bigEndian;
    e.sizeCounts = counts;
    return e;
}

// sox's placeholder: the largest multiple of a frame of `frameBytes` not above `limit`.
bool isSoxPlaceholder(uint64_t declared, uint64_t limit, uint64_t frameBytes) {
    return frameBytes > 0 && declared == limit / frameBytes * frameBytes;
}

// How a family of files lays out its chunk headers (id first, then the size field).
struct ChunkLayout {
    uint64_t first = 0; // offset of the first chunk
    int headerBytes = 8; // id and size field
    int sizeAt = 4, sizeBytes = 4;
    bool bigEndian = false;
    bool sizeCountsHeader = false; // Wave64's size includes the header it stands in
    int align = 1; // chunks start at multiples of this from the first
};

struct Chunk {
    uint64_t body;
    uint64_t bodySize; // as declared: it may run past the end of the file
    bool undersized = false; // its size, which counts its header, is less than the header (then 0)
};

enum class Walk { on, found, fail };

// Walks the chunks until `visit` (given the header and the chunk) says found or fail.
template <class Visit>
std::optional<Chunk> findChunk(std::FILE* f, uint64_t size, const ChunkLayout& layout, Visit visit) {
    uint64_t at = layout.first;
    for (int n = 0; n < kMaxChunks && at + layout.headerBytes <= size; ++n) {
        uint8_t header[24]; // the largest: Wave64's
        if (!readAt(f, at, header, size_t(layout.headerBytes))) return std::nullopt;
        uint64_t bodySize = readUnsigned(header + layout.sizeAt, layout.sizeBytes, layout.bigEndian);
        const bool undersized = layout.sizeCountsHeader && bodySize < uint64_t(layout.headerBytes);
        if (layout.sizeCountsHeader) bodySize = undersized ? 0 : bodySize - layout.headerBytes;
        const Chunk chunk{at + layout.headerBytes, bodySize, undersized};
        switch (visit(header, chunk)) {
        case Walk::found:
            return chunk;
        case Walk::fail:
            return std::nullopt;
        case Walk::on:
            break;
        }
        // A chunk larger than the file ends the walk anyway; stopping here keeps `at` from wrapping.
        if (undersized || bodySize > size) return std::nullopt;
        at += (layout.headerBytes + bodySize + layout.align - 1) / layout.align * layout.align;
    }
    return std::nullopt;
}

// A RIFF-like header: which family, and how it lays out its chunks.
struct Family {
    bool wave = false, aiff = false, rf64 = false;
    ChunkLayout layout;
};

std::optional<Family> familyOf(const uint8_t* head) {
    Family f;
    f.wave = std::memcmp(head + 8, "WAVE", 4) == 0;
    f.aiff = std::memcmp(head, "FORM", 4) == 0 &&
             (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    f.rf64 = f.wave && (std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0);
    f.wave = f.wave && (f.rf64 || std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0);
    if (!f.wave && !f.aiff) return std::nullopt;
    f.layout = ChunkLayout{.first = 12, .bigEndian = f.aiff || std::memcmp(head, "RIFX", 4) == 0, .align = 2};
    return f;
}

std::optional<DataExtent> waveOrAiffExtent(std::FILE* f, uint64_t size, const Family& family) {
    const char* dataId = family.aiff ? "SSND" : "data";
    const char* formatId = family.aiff ? "COMM" : "fmt ";
    uint64_t rf64DataSize = kUnknownSize, rf64SizeAt = 0, frameBytes = 0;
    const std::optional<Chunk> data = findChunk(f, size, family.layout, [&](const uint8_t* id, const Chunk& c) {
        if (family.rf64 && std::memcmp(id, "ds64", 4) == 0) {
            uint8_t sizes[16];
            if (!readAt(f, c.body, sizes, sizeof sizes)) return Walk::fail;
            rf64DataSize = readUnsigned(sizes + 8, 8, false);
            rf64SizeAt = c.body + 8;
        }
        uint8_t format[14];
        if (std::memcmp(id, formatId, 4) == 0 && c.bodySize >= sizeof format && readAt(f, c.body, format, sizeof format))
            frameBytes = family.aiff ? readUnsigned(format, 2, true) * ((readUnsigned(format + 6, 2, true) + 7) / 8)
                                     : readUnsigned(format + 12, 2, family.layout.bigEndian);
        return std::memcmp(id, dataId, 4) == 0 ? Walk::found : Walk::on;
    });
    if (!data) return std::nullopt;
    const uint64_t sizeAt = data->body - 4;
    const bool bigEndian = family.layout.bigEndian;
    if (family.aiff) {
        uint8_t offsets[8];
        if (data->bodySize == kUnknownSize) return withSizeField(unknownFrom(data->body + 8, size), sizeAt, 4, true, 8);
        if (data->bodySize < 8 || !readAt(f, data->body, offsets, sizeof offsets)) return std::nullopt;
        const uint64_t skip = readUnsigned(offsets, 4, true);
        if (skip > data->bodySize - 8) return std::nullopt;
        DataExtent e = extentFrom(data->body + 8 + skip, data->bodySize - 8 - skip, size);
        if (e.declaredBytes > e.availableBytes && skip == 0 && isSoxPlaceholder(e.declaredBytes, kSoxAiffLimit, frameBytes))
            e = unknownFrom(data->body + 8, size);
        return withSizeField(e, sizeAt, 4, true, 8 + skip);
    }
    if (family.rf64 && data->bodySize == kUnknownSize) {
        if (rf64DataSize == kUnknownSize) return std::nullopt; // no ds64
        const DataExtent e = rf64DataSize == 0 || rf64DataSize == kUnknownSize64 ? unknownFrom(data->body, size)
                                                                                  : extentFrom(data->body, rf64DataSize, size);
        return withSizeField(e, rf64SizeAt, 8, false, 0);
    }
    DataExtent e = extentFrom(data->body, data->bodySize, size);
    if (data->bodySize == kUnknownSize ||
        (e.declaredBytes > e.availableBytes && isSoxPlaceholder(e.declaredBytes, kSoxWaveLimit, frameBytes)))
        e = unknownFrom(data->body, size);
    return withSizeField(e, sizeAt, 4, bigEndian, 0);
}

std::optional<long double> waveOrAiffRate(std::FILE* f, uint64_t size, const Family& family) {
    const char* formatId = family.aiff ? "COMM" : "fmt ";
    const std::optional<Chunk> format = findChunk(f, size, family.layout, [&](const uint8_t* id, const Chunk&) {
        return std::memcmp(id, formatId, 4) == 0 ? Walk::found : Walk::on;
    });
    uint8_t bytes[18];
    if (!format || format->bodySize < (family.aiff ? 18u : 8u) ||
        !readAt(f, format->body, bytes, family.aiff ? 18 : 8))
        return std::nullopt;
    if (!family.wave) {
        const int exponent = int(readUnsigned(bytes + 8, 2, true) & 0x7FFF);
        const uint64_t mantissa = readUnsigned(bytes + 10, 8, true);
        long double magnitude = std::ldexp((long double)mantissa, exponent - 16383 - 63);
        // The largest exponent marks an infinity (no fraction bits below the integer bit) or NaN.
        if (exponent == 0x7FFF)
            magnitude = (mantissa << 1) == 0 ? HUGE_VALL : std::numeric_limits<long double>::quiet_NaN();
        return (bytes[8] & 0x80) != 0 ? -magnitude : magnitude;
    }
    return (long double)readUnsigned(bytes + 4, 4, family.layout.bigEndian);
}

// The bytes that follow the four letters of a Wave64 identifier: one tail for "riff", another
// shared by "wave", "data" and the other chunks.
constexpr uint8_t kRiffTail[12] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr uint8_t kChunkTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

bool isWave64Id(const uint8_t* id, const char* letters, const uint8_t* tail) {
    return std::memcmp(id, letters, 4) == 0 && std::memcmp(id + 4, tail, 12) == 0;
}

std::optional<DataExtent> wave64Extent(std::FILE* f, uint64_t size) {
    const ChunkLayout layout{
        .first = 40, .headerBytes = 24, .sizeAt = 16, .sizeBytes = 8, .sizeCountsHeader = true, .align = 8};
    const std::optional<Chunk> data = findChunk(f, size, layout, [](const uint8_t* id, const Chunk&) {
        return isWave64Id(id, "data", kChunkTail) ? Walk::found : Walk::on;
    });
    if (!data) return std::nullopt;
    // (sox writing to a pipe leaves 23, and a second header inside the data.)
    if (data->undersized) {
        DataExtent e = extentFrom(data->body, 0, size);
        e.fault = "its data chunk's size is less than the chunk's own header";
        return e;
    }
    const bool unknown = data->bodySize == kUnknownSize64 - 24 || data->bodySize == kUnknownWave64Size - 24;
    return withSizeField(unknown ? unknownFrom(data->body, size) : extentFrom(data->body, data->bodySize, size),
                         data->body - 8, 8, false, 24);
}

// The ALAC flags of the sample size in a cookie's configuration; 0 for a size without one.
uint32_t alacFlagsOf(const uint8_t* cookie, size_t size) {
    constexpr size_t kWrapped = 24, kSizeAt = 5; // "frma" (12 bytes), the "alac" atom's header (12)
    const size_t at = size >= kWrapped + kSizeAt + 1 && std::memcmp(cookie + 4, "frma", 4) == 0 ? kWrapped : 0;
    if (size < at + kSizeAt + 1) return 0;
    switch (cookie[at + kSizeAt]) {
    case 16:
        return 1;
    case 20:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

std::optional<DataExtent> cafExtent(std::FILE* f, uint64_t size) {
    const ChunkLayout layout{.first = 8, .headerBytes = 12, .sizeBytes = 8, .bigEndian = true};
    uint64_t flagsAt = 0;
    uint32_t flags = 0;
    const std::optional<Chunk> data = findChunk(f, size, layout, [&](const uint8_t* id, const Chunk& c) {
        uint8_t desc[16], cookie[48];
        if (std::memcmp(id, "desc", 4) == 0 && c.bodySize >= sizeof desc && readAt(f, c.body, desc, sizeof desc) &&
            std::memcmp(desc + 8, "alac", 4) == 0 && readUnsigned(desc + 12, 4, true) == 0)
            flagsAt = c.body + 12;
        const size_t cookieSize = size_t(std::min<uint64_t>(c.bodySize, sizeof cookie));
        if (std::memcmp(id, "kuki", 4) == 0 && readAt(f, c.body, cookie, cookieSize))
            flags = alacFlagsOf(cookie, cookieSize);
        return std::memcmp(id, "data", 4) == 0 ? Walk::found : Walk::on;
    });
    if (!data) return std::nullopt;
    const uint64_t sizeAt = data->body - 8;
    DataExtent e;
    if (data->bodySize == kUnknownSize64) e = withSizeField(unknownFrom(data->body + 4, size), sizeAt, 8, true, 4);
    else if (data->bodySize < 4) return std::nullopt;
    else e = withSizeField(extentFrom(data->body + 4, data->bodySize - 4, size), sizeAt, 8, true, 4);
    if (flagsAt != 0 && flags != 0) {
        e.alacFlagsAt = flagsAt;
        e.alacFlags = flags;
    }
    return e;
}

// What the file begins as; `family` gets a WAVE's or AIFF's.
enum class Begins { caf, wave64, waveOrAiff, otherwise };

Begins layoutOf(std::FILE* f, std::optional<Family>& family) {
    uint8_t head[40];
    if (!readAt(f, 0, head, 12)) return Begins::otherwise;
    if (std::memcmp(head, "caff", 4) == 0) return Begins::caf;
    if (readAt(f, 0, head, 40) && isWave64Id(head, "riff", kRiffTail) && isWave64Id(head + 24, "wave", kChunkTail))
        return Begins::wave64;
    family = familyOf(head);
    return family ? Begins::waveOrAiff : Begins::otherwise;
}

} // namespace

std::optional<DataExtent> sampleDataExtent(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    std::optional<Family> family;
    const uint64_t size = f ? fileSize(f.get()) : 0;
    switch (f ? layoutOf(f.get(), family) : Begins::otherwise) {
    case Begins::caf:
        return cafExtent(f.get(), size);
    case Begins::wave64:
        return wave64Extent(f.get(), size);
    case Begins::waveOrAiff:
        return waveOrAiffExtent(f.get(), size, *family);
    case Begins::otherwise:
        break;
    }
    return std::nullopt;
}

std::string headerKind(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    std::optional<Family> family;
    switch (f ? layoutOf(f.get(), family) : Begins::otherwise) {
    case Begins::caf:
        return "CAF";
    case Begins::wave64:
        return "Wave64";
    case Begins::waveOrAiff:
        return family->aiff ? "AIFF" : family->rf64 ? "RF64" : "WAV";
    case Begins::otherwise:
        break;
    }
    return "";
}

std::optional<long double> headerSampleRate(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    uint8_t head[12];
    if (!readAt(f.get(), 0, head, sizeof head)) return std::nullopt;
    const std::optional<Family> family = familyOf(head);
    return family ? waveOrAiffRate(f.get(), fileSize(f.get()), *family) : std::nullopt;
}

std::string sampleRateFault(long double rate) {
    if (std::isnan(rate)) return "a sample rate that is not a number";
    if (std::isinf(rate)) return "an infinite sample rate";
    if (rate >= 1 && rate == std::floor(rate)) return "";
    // A fraction as the shortest text that reads back as it, so that 44100.5 does not show as 44100.
    const bool whole = rate == std::floor(rate);
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", rate);
    for (int digits = 1; !whole && digits <= std::numeric_limits<long double>::max_digits10; ++digits) {
        std::snprintf(text, sizeof text, "%.*Lg", digits, rate);
        if (std::strtold(text, nullptr) == rate) break;
    }
    return std::string("a sample rate of ") + text + " Hz" + (whole ? "" : ", not a whole number of hertz");
}

} // namespace host
