// The pages are those of oggpages.h.
//
// Refused: bytes that are no whole page, and pages of more than one serial (a multiplexed or
// chained file is not what the encoder wrote).

#include "tools/host/oggserial.h"

#include <unistd.h>

#include <cstdint>
#include <vector>

#include "tools/host/fileat.h"
#include "tools/host/oggpages.h"

namespace host {
namespace {

using ogg::kChecksumAt;
using ogg::kSerialAt;

void storeLittle(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// Visits every page of the file, whole, with its offset; false when a page is malformed or cut
// or `visit` says so.
template <class Visit>
bool forEachPage(int fd, std::vector<uint8_t>& page, Visit visit) {
    const off_t end = lseek(fd, 0, SEEK_END);
    for (off_t at = 0; at < end; at += off_t(page.size()))
        if (!ogg::pageAt(fd, at, end, page) || !visit(at)) return false;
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
            storeLittle(page.data() + kChecksumAt, ogg::checksumOf(page.data(), page.size()));
            return writeAt(fd, page.data() + kSerialAt, kChecksumAt + 4 - kSerialAt, at + off_t(kSerialAt));
        });
    if (!written) error = read ? "the disk refused the data" : "the encoder wrote no plain Ogg stream";
    return written;
}

} // namespace host
