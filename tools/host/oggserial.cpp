// The pages are those of oggpages.h. The checksum is a CRC-32 (polynomial 0x04C11DB7, taken most
// significant bit first, starting at 0, not inverted) of the whole page with the checksum's own
// four bytes as zeros.
//
// Refused: bytes that are no whole page, and pages of more than one serial (a multiplexed or
// chained file is not what the encoder wrote).

#include "tools/host/oggserial.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tools/host/oggpages.h"

namespace host {
namespace {

using ogg::kChecksumAt;
using ogg::kSerialAt;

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

void storeLittle(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// Visits every page of the file, whole, with its offset; false when a page is malformed or cut
// or `visit` says so.
template <class Visit>
bool forEachPage(int fd, std::vector<uint8_t>& page, Visit visit) {
    const off_t end = lseek(fd, 0, SEEK_END);
    size_t size = 0;
    for (off_t at = 0; at < end; at += off_t(size)) {
        if (!ogg::pageAt(fd, at, end, page, size)) return false;
        const size_t head = page.size();
        page.resize(size);
        if (!ogg::readAt(fd, page.data() + head, size - head, at + off_t(head)) || !visit(at)) return false;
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
        const uint32_t own = ogg::loadLittle(page.data() + kSerialAt);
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
            return ogg::writeAt(fd, page.data() + kSerialAt, kChecksumAt + 4 - kSerialAt, at + off_t(kSerialAt));
        });
    if (!written) error = read ? "the disk refused the data" : "the encoder wrote no plain Ogg stream";
    return written;
}

} // namespace host
