// The two chunked layouts read here:
//
//   WAVE   "RIFF" (little-endian sizes), "RIFX" (big-endian) or "RF64"/"BW64", size u32, "WAVE",
//          then chunks: id[4], size u32, data padded to an even length. The sample data is the
//          "data" chunk; in RF64 its size field holds 0xFFFFFFFF and the real size is the u64
//          at offset 8 of the "ds64" chunk, which comes before it.
//   AIFF   "FORM", size u32 big-endian, "AIFF" or "AIFC", then chunks as above (big-endian,
//          padded). The sample data is in "SSND": offset u32, block size u32, then `offset`
//          bytes to skip; the data runs to the end of the chunk.
//
// Chunks are walked until the sample data's chunk; nothing past its header is read. A size
// field of 0xFFFFFFFF outside RF64 is a writer's placeholder for "unknown" (a stream that was
// never finished): no extent is claimed then.

#include "tools/host/audioheader.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace host {
namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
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

} // namespace

std::optional<DataExtent> sampleDataExtent(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    const uint64_t size = fileSize(f.get());
    uint8_t head[12];
    if (!readAt(f.get(), 0, head, sizeof head)) return std::nullopt;

    bool wave = std::memcmp(head + 8, "WAVE", 4) == 0;
    bool aiff = std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 ||
                                                      std::memcmp(head + 8, "AIFC", 4) == 0);
    bool rf64 = wave && (std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0);
    wave = wave && (rf64 || std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0);
    if (!wave && !aiff) return std::nullopt;
    const bool bigEndian = aiff || std::memcmp(head, "RIFX", 4) == 0;
    const char* dataId = aiff ? "SSND" : "data";

    uint64_t rf64DataSize = kUnknownSize;
    uint64_t at = 12;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n) {
        uint8_t chunk[8];
        if (!readAt(f.get(), at, chunk, sizeof chunk)) return std::nullopt;
        const uint64_t chunkSize = readUnsigned(chunk + 4, 4, bigEndian);
        const uint64_t body = at + 8;
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0) {
            uint8_t sizes[16];
            if (!readAt(f.get(), body, sizes, sizeof sizes)) return std::nullopt;
            rf64DataSize = readUnsigned(sizes + 8, 8, false);
        }
        if (std::memcmp(chunk, dataId, 4) == 0) {
            if (aiff) {
                uint8_t offsets[8];
                if (chunkSize < 8 || !readAt(f.get(), body, offsets, sizeof offsets)) return std::nullopt;
                const uint64_t skip = readUnsigned(offsets, 4, true);
                if (skip > chunkSize - 8) return std::nullopt;
                const uint64_t start = body + 8 + skip;
                return DataExtent{chunkSize - 8 - skip, size > start ? size - start : 0};
            }
            uint64_t declared = chunkSize;
            if (declared == kUnknownSize) {
                if (!rf64 || rf64DataSize == kUnknownSize) return std::nullopt;
                declared = rf64DataSize;
            }
            return DataExtent{declared, size > body ? size - body : 0};
        }
        at = body + chunkSize + (chunkSize & 1);
    }
    return std::nullopt;
}

} // namespace host
