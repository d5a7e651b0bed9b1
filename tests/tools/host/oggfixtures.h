#pragma once
// Ogg files taken apart into pages and put together again, as a damaged or oddly laid out file
// is: pages lost, numbered again, put in from another file, their checksums made right.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::testutil {

using Pages = std::vector<std::string>;

// Where a page's fields are: "OggS", version, flags, granule position (8 bytes), serial, page
// number, checksum (4 bytes each), the number of segments and their sizes.
constexpr size_t kPageFlagsAt = 5, kPageGranuleAt = 6, kPageSerialAt = 14, kPageNumberAt = 18, kPageChecksumAt = 22,
                 kPageSegmentsAt = 26;
constexpr uint8_t kFirstPageFlag = 2, kLastPageFlag = 4;

// The pages of an Ogg file, by their segment tables.
Pages oggPages(const std::string& bytes);
std::string joined(const Pages& pages);
// The bytes before page `index`.
size_t offsetOf(const Pages& pages, size_t index);

// A little-endian field of `bytes` bytes at `at`.
uint64_t pageField(const std::string& page, size_t at, int bytes);
void setPageField(std::string& page, size_t at, uint64_t value, int bytes = 4);

// The page with its checksum made right: CRC-32 of polynomial 0x04C11DB7, most significant bit
// first, from 0, over the page with the checksum as zeros (worked bit by bit).
std::string sealed(std::string page);

// Pages of one stream numbered 0, 1, ... in order, as a stream cut from a longer one is.
Pages renumbered(Pages pages);
Pages without(Pages pages, size_t from, size_t count = 1);
Pages replaced(Pages pages, size_t index, const std::string& page);

// The last packet begun on a page of its own, which holds the packet's first segment and no
// position (-1), the rest of it on the last page, flagged as continuing it: as a muxer that fills
// its pages may lay out the end. None when the last page holds other packets, or one of a segment.
Pages withLastPacketAcrossTwoPages(Pages pages);

// The first page past the headers: the first whose granule position is not 0.
size_t firstAudioPage(const Pages& pages);

// Whether `actual` is `says`, where each "#" in `says` stands for a number (one the host works
// out, such as where a stream's packets end).
bool saysWithNumbers(const std::string& actual, const std::string& says);

} // namespace host::testutil
