// An Ogg file is a sequence of pages, each
//
//   "OggS", version u8 (0), flags u8, granule position u64, serial u32, page number u32,
//   checksum u32, segment count u8, that many segment sizes u8, then the body: the sum of the
//   segment sizes in bytes. Numbers are little-endian.
//
// The checksum is a CRC-32 (polynomial 0x04C11DB7, taken most significant bit first, starting
// at 0, not inverted) of the whole page with the checksum's own four bytes as zeros.
//
// Refused: a page that does not start with "OggS" or has another version, a page cut short,
// and pages of more than one serial (a multiplexed or chained file is not what the encoder
// wrote).

#include "tools/host/oggserial.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr size_t kHeaderBytes = 27;
constexpr size_t kSerialAt = 14, kChecksumAt = 22, kSegmentCountAt = 26;
constexpr uint32_t kPolynomial = 0x04C11DB7u;

constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crc(const uint8_t* bytes, size_t size) {
    uint32_t r = 0;
    for (size_t i = 0; i < size; ++i) r = (r << 8) ^ kCrcTable[(r >> 24) ^ bytes[i]];
    return r;
}

uint32_t loadLittle(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void storeLittle(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// All of `size` bytes at `offset`, through pread or pwrite; false when the file ends or refuses.
template <class Bytes, class Call>
bool whole(Call call, int fd, Bytes* bytes, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = call(fd, bytes, size, offset);
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

bool readAt(int fd, uint8_t* out, size_t size, off_t offset) { return whole(pread, fd, out, size, offset); }
bool writeAt(int fd, const uint8_t* bytes, size_t size, off_t offset) { return whole(pwrite, fd, bytes, size, offset); }

// Visits every page of the file, whole, with its offset; false when a page is malformed or cut
// or `visit` says so.
template <class Visit>
bool forEachPage(int fd, std::vector<uint8_t>& page, Visit visit) {
    const off_t end = lseek(fd, 0, SEEK_END);
    off_t at = 0;
    while (at < end) {
        page.resize(kHeaderBytes);
        if (!readAt(fd, page.data(), kHeaderBytes, at) || std::memcmp(page.data(), "OggS", 4) != 0 || page[4] != 0)
            return false;
        const size_t segments = page[kSegmentCountAt];
        page.resize(kHeaderBytes + segments);
        if (!readAt(fd, page.data() + kHeaderBytes, segments, at + off_t(kHeaderBytes))) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += page[kHeaderBytes + i];
        const size_t size = kHeaderBytes + segments + body;
        page.resize(size);
        if (!readAt(fd, page.data() + kHeaderBytes + segments, body, at + off_t(kHeaderBytes + segments)) || !visit(at))
            return false;
        at += off_t(size);
    }
    return end > 0;
}

} // namespace

bool makeOggSerialReproducible(int fd, std::string& error) {
    std::vector<uint8_t> page;
    // The serial: FNV-1a over the pages with their serial and checksum as zeros.
    uint32_t serial = 2166136261u;
    bool first = true;
    uint32_t original = 0;
    const bool read = forEachPage(fd, page, [&](off_t) {
        const uint32_t own = loadLittle(page.data() + kSerialAt);
        if (first) original = own;
        first = false;
        if (own != original) return false;
        storeLittle(page.data() + kSerialAt, 0);
        storeLittle(page.data() + kChecksumAt, 0);
        for (uint8_t b : page) serial = (serial ^ b) * 16777619u;
        return true;
    });
    const bool written =
        read && forEachPage(fd, page, [&](off_t at) {
            storeLittle(page.data() + kSerialAt, serial);
            storeLittle(page.data() + kChecksumAt, 0);
            storeLittle(page.data() + kChecksumAt, crc(page.data(), page.size()));
            return writeAt(fd, page.data() + kSerialAt, kChecksumAt + 4 - kSerialAt, at + off_t(kSerialAt));
        });
    if (!written) error = read ? "the disk refused the data" : "the encoder wrote no plain Ogg stream";
    return written;
}

} // namespace host
