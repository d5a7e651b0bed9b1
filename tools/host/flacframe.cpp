#include "tools/host/flacframe.h"

#include <cstdio>
#include <vector>

namespace host::flac {
namespace {

constexpr size_t kLongestHeader = 16;              // 4 bytes, a number of up to 7, 2 of size, 2 of rate, the CRC-8
constexpr size_t kBlock = 65536;

uint8_t crc8(const uint8_t* bytes, size_t size) {
    uint8_t r = 0;
    for (size_t i = 0; i < size; ++i) {
        r ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) r = uint8_t((r & 0x80) ? (r << 1) ^ 0x07 : r << 1);
    }
    return r;
}

uint16_t crc16(uint16_t r, uint8_t byte) {
    r ^= uint16_t(byte << 8);
    for (int bit = 0; bit < 8; ++bit) r = uint16_t((r & 0x8000) ? (r << 1) ^ 0x8005 : r << 1);
    return r;
}

// The bytes of a range one at a time, read a block at a time.
class Bytes {
public:
    Bytes(FileRange range, int64_t from) : range_(range) { range_.seek(from, SEEK_SET); }
    bool next(uint8_t& byte) {
        if (at_ == block_.size()) {
            block_.resize(kBlock);
            block_.resize(range_.read(block_.data(), kBlock));
            at_ = 0;
            if (block_.empty()) return false;
        }
        byte = block_[at_++];
        return true;
    }

private:
    FileRange range_;
    std::vector<uint8_t> block_;
    size_t at_ = 0;
};

} // namespace

std::optional<FrameHeader> parseHeader(const uint8_t* h, size_t got) {
    if (got < 6 || h[0] != kSync || (h[1] & 0xFE) != kSyncNext) return std::nullopt;
    const int blockCode = h[2] >> 4, rateCode = h[2] & 15, channelCode = h[3] >> 4;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || (h[3] & 1) != 0) return std::nullopt;
    // The number: as many bytes as its first has leading ones (none: one byte), each after the first 10xxxxxx.
    size_t ones = 0;
    while (ones < 8 && (h[4] & (0x80 >> ones)) != 0) ++ones;
    if (ones == 1 || ones > 7) return std::nullopt;
    size_t size = 4 + (ones == 0 ? 1 : ones);
    uint64_t number = h[4] & (0x7F >> ones);
    for (size_t i = 5; i < size; ++i) {
        if (i >= got || (h[i] & 0xC0) != 0x80) return std::nullopt;
        number = number << 6 | (h[i] & 0x3F);
    }
    const size_t blockAt = size;
    size += (blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0) + (rateCode == 12 ? 1 : rateCode >= 13 ? 2 : 0);
    if (size >= got || crc8(h, size) != h[size]) return std::nullopt;
    // Block sizes: 192; 576 times 1, 2, 4 or 8; a byte or two of it less one; 256 times 1 to 128.
    const uint32_t block = blockCode == 1   ? 192
                           : blockCode <= 5 ? 576u << (blockCode - 2)
                           : blockCode == 6 ? h[blockAt] + 1u
                           : blockCode == 7 ? (uint32_t(h[blockAt]) << 8 | h[blockAt + 1]) + 1u
                                            : 256u << (blockCode - 8);
    return FrameHeader{(h[3] >> 1) & 7, block, (h[1] & 1) != 0, number};
}

bool follows(const FrameHeader& before, const FrameHeader& after) {
    return after.number == before.number + 1 || after.number == before.number + before.blockSize;
}

std::optional<FrameHeader> headerAt(FileRange bytes, int64_t at) {
    uint8_t h[kLongestHeader];
    if (at < 0 || !bytes.seek(at, SEEK_SET)) return std::nullopt;
    return parseHeader(h, bytes.read(h, sizeof h));
}

bool headerAfter(FileRange bytes, int64_t at) {
    Bytes from(bytes, at + 1);
    for (int64_t p = at + 1;; ++p) {
        uint8_t b = 0;
        if (!from.next(b)) return false;
        if (b == kSync && headerAt(bytes, p)) return true;
    }
}

bool crcHolds(FileRange bytes, int64_t at, int64_t limit) {
    Bytes from(bytes, at);
    // The CRC of the bytes up to two before the place, and the two bytes before it.
    uint16_t before = 0, r1 = 0, r2 = 0;
    uint8_t b1 = 0, b2 = 0;
    for (int64_t p = at;; ++p) {
        const bool ends = p == limit;
        uint8_t b = 0;
        const bool more = !ends && from.next(b);
        // A frame holds at least its header and the CRC-16.
        if (p - at >= 8 && (ends || !more || (b == kSync && headerAt(bytes, p))) && before == (uint16_t(b2) << 8 | b1))
            return true;
        if (ends || !more) return false;
        before = r2;
        r2 = r1;
        r1 = crc16(r1, b);
        b2 = b1;
        b1 = b;
    }
}

} // namespace host::flac
