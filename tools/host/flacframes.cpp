#include "tools/host/flacframes.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tools/host/fileat.h"

namespace host::flac {
namespace {

constexpr uint8_t kSync = 0xFF, kSyncNext = 0xF8; // the second byte's last bit: variable block size
constexpr size_t kMaxHeaderBytes = 16;              // 4 + 7 of number + 2 of block size + 2 of rate + 1
constexpr size_t kFooterBytes = 2;
constexpr size_t kStreamInfoBytes = 34;
constexpr uint8_t kLastBlock = 0x80, kBlockType = 0x7F, kStreamInfo = 0;
constexpr int kMaxChannelCode = 10; // 0-7: 1-8 channels, 8-10: stereo coded as left, right or mid with side
constexpr int kReservedSampleSize = 3;
constexpr size_t kMaxOpenFrames = 64; // frame starts followed at once: the real one and a few look-alikes

struct StreamInfo {
    uint32_t minBlock = 0, maxBlock = 0, maxFrame = 0;
    int channels = 0, bits = 0;
};

template <class T, int Width>
constexpr std::array<T, 256> crcTable(T polynomial) {
    std::array<T, 256> table{};
    constexpr T top = T(1) << (Width - 1);
    for (unsigned i = 0; i < 256; ++i) {
        T r = T(i << (Width - 8));
        for (int bit = 0; bit < 8; ++bit) r = T((r & top) ? T(r << 1) ^ polynomial : T(r << 1));
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint8_t, 256> kCrc8 = crcTable<uint8_t, 8>(0x07);
constexpr std::array<uint16_t, 256> kCrc16 = crcTable<uint16_t, 16>(0x8005);

uint8_t crc8(const uint8_t* bytes, size_t size) {
    uint8_t r = 0;
    for (size_t i = 0; i < size; ++i) r = kCrc8[r ^ bytes[i]];
    return r;
}
uint16_t crc16(uint16_t r, uint8_t byte) { return uint16_t(r << 8) ^ kCrc16[(r >> 8) ^ byte]; }

uint32_t bigEndian(const uint8_t* bytes, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[i];
    return v;
}

// STREAMINFO and where the frames begin; false when the file does not begin as FLAC does.
bool readMetadata(int fd, off_t end, StreamInfo& info, off_t& audio) {
    uint8_t head[4];
    if (!readAt(fd, head, 4, 0) || std::memcmp(head, "fLaC", 4) != 0) return false;
    off_t at = 4;
    for (bool first = true;; first = false) {
        if (!readAt(fd, head, 4, at)) return false;
        const uint32_t size = bigEndian(head + 1, 3);
        if (first) {
            uint8_t body[kStreamInfoBytes];
            if ((head[0] & kBlockType) != kStreamInfo || size < kStreamInfoBytes ||
                !readAt(fd, body, kStreamInfoBytes, at + 4))
                return false;
            info.minBlock = bigEndian(body, 2);
            info.maxBlock = bigEndian(body + 2, 2);
            info.maxFrame = bigEndian(body + 7, 3);
            info.channels = ((body[12] >> 1) & 7) + 1;
            info.bits = ((body[12] & 1) << 4 | body[13] >> 4) + 1;
        }
        at += 4 + off_t(size);
        if (at > end) return false;
        if ((head[0] & kLastBlock) != 0) break;
    }
    audio = at;
    return true;
}

struct Header {
    uint64_t number = 0; // the frame's (fixed block size) or its first sample's (variable)
    bool variable = false;
    uint32_t blockSize = 0;
};

// A whole frame header of this stream at `b` (of `size` bytes to the window's end), its CRC-8 holding.
bool headerAt(const uint8_t* b, size_t size, const StreamInfo& info, Header& header) {
    if (size < 6 || b[0] != kSync || (b[1] & 0xFE) != kSyncNext) return false;
    const int blockCode = b[2] >> 4, rateCode = b[2] & 15;
    const int channelCode = b[3] >> 4, sampleSizeCode = (b[3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channelCode > kMaxChannelCode || sampleSizeCode == kReservedSampleSize ||
        (b[3] & 1) != 0 || (channelCode < 8 ? channelCode + 1 : 2) != info.channels)
        return false;
    header.variable = (b[1] & 1) != 0;
    // The number: as UTF-8, extended to 7 bytes (36 bits); the first byte's leading ones count them.
    size_t at = 4;
    int ones = 0;
    while (ones < 8 && (b[at] & (0x80 >> ones)) != 0) ++ones;
    if (ones == 1 || ones > 7) return false;
    const int length = ones == 0 ? 1 : ones;
    if (at + size_t(length) > size) return false;
    header.number = b[at] & (0xFF >> (ones + 1));
    for (int i = 1; i < length; ++i) {
        if ((b[at + size_t(i)] & 0xC0) != 0x80) return false;
        header.number = header.number << 6 | (b[at + size_t(i)] & 0x3F);
    }
    at += size_t(length);
    const size_t blockBytes = blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    const size_t rateBytes = rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
    if (at + blockBytes + rateBytes + 1 > size) return false;
    if (blockCode == 1) header.blockSize = 192;
    else if (blockCode <= 5) header.blockSize = 576u << (blockCode - 2);
    else if (blockCode <= 7) header.blockSize = bigEndian(b + at, int(blockBytes)) + 1;
    else header.blockSize = 256u << (blockCode - 8);
    at += blockBytes + rateBytes;
    return crc8(b, at) == b[at];
}

// Whether `size` bytes begin as a frame does (perhaps only its first byte).
bool beginsLikeAFrame(const uint8_t* b, size_t size) {
    return size > 0 && b[0] == kSync && (size == 1 || (b[1] & 0xFE) == kSyncNext);
}

// A frame start being followed: the CRC-16 of the bytes from it so far, and where it last held.
struct Open {
    size_t at;
    Header header;
    uint16_t crc = 0;
    size_t lastWhole = 0; // 0: never
};

int64_t samplesUpTo(const Header& h, const StreamInfo& info) {
    if (h.variable) return int64_t(h.number + h.blockSize);
    if (info.minBlock != info.maxBlock) return -1; // a fixed size that STREAMINFO does not give
    return int64_t(h.number * info.maxBlock + h.blockSize);
}

} // namespace

Ending endingOf(int fd) {
    Ending ending;
    struct stat st {};
    StreamInfo info;
    off_t audio = 0;
    if (fstat(fd, &st) != 0 || !readMetadata(fd, st.st_size, info, audio)) return ending;
    // The largest frame: what STREAMINFO says, or the block stored plainly (which an encoder does
    // rather than make it larger), side channel's extra bit included.
    const uint64_t plain = (uint64_t(info.maxBlock) * uint64_t(info.channels) * uint64_t(info.bits + 1) + 7) / 8 +
                           uint64_t(info.channels) + kMaxHeaderBytes + kFooterBytes;
    const off_t window = off_t(2 * std::max<uint64_t>(info.maxFrame, plain) + kMaxHeaderBytes);
    const off_t from = std::max(audio, st.st_size - window);
    std::vector<uint8_t> bytes(size_t(st.st_size - from));
    if (bytes.empty() || !readAt(fd, bytes.data(), bytes.size(), from)) return ending;

    const size_t n = bytes.size();
    std::vector<Open> open;
    for (size_t q = 0; q < n; ++q) {
        Header header;
        if (bytes[q] == kSync && headerAt(bytes.data() + q, n - q, info, header)) {
            // A frame whose CRC-16 holds where the next header begins ends there: follow the new one alone.
            if (std::any_of(open.begin(), open.end(), [](const Open& o) { return o.crc == 0; })) open.clear();
            if (open.size() == kMaxOpenFrames) open.erase(open.begin());
            open.push_back({q, header});
        }
        for (Open& o : open) {
            o.crc = crc16(o.crc, bytes[q]);
            if (o.crc == 0) o.lastWhole = q + 1;
        }
    }
    for (const Open& o : open) {
        if (o.crc == 0) {
            ending.kind = Ending::wholeFrames;
            ending.samplesHeld = samplesUpTo(o.header, info);
            return ending;
        }
    }
    // A frame that ends a few bytes before the file, followed by the start of another: a header cut.
    for (const Open& o : open) {
        if (o.lastWhole != 0 && n - o.lastWhole < kMaxHeaderBytes &&
            beginsLikeAFrame(bytes.data() + o.lastWhole, n - o.lastWhole))
            ending.kind = Ending::cutFrame;
    }
    return ending;
}

} // namespace host::flac
