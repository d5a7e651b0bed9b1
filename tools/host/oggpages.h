#pragma once
// An Ogg file as a sequence of pages, each
//
//   "OggS", version u8 (0), flags u8, granule position u64, serial u32, page number u32,
//   checksum u32, segment count u8, that many segment sizes u8, then the body: the sum of the
//   segment sizes in bytes. Numbers are little-endian.
//
// A logical stream begins with a page flagged "first" and ends with one flagged "last"; a
// chained file is whole files one after the other (a link each), a multiplexed link holds several
// streams at once, the first pages of all of them before any other page. Only the last-page flag
// tells that a stream ended: a file cut just before a page ends on whole pages and still promises
// the length its last present page gives.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::ogg {

constexpr size_t kHeaderBytes = 27;
constexpr size_t kFlagsAt = 5, kSerialAt = 14, kChecksumAt = 22, kSegmentCountAt = 26;
constexpr uint8_t kFirstPage = 2, kLastPage = 4; // flags

uint32_t loadLittle(const uint8_t* bytes);

// All of `size` bytes at `offset`; false when the file ends first or refuses.
bool readAt(int fd, uint8_t* out, size_t size, off_t offset);
bool writeAt(int fd, const uint8_t* bytes, size_t size, off_t offset);

// The page that starts at `at` in a file of `end` bytes: its header and segment table are read
// into `header`, its whole size is given. False when no whole page starts there (other bytes, a
// version other than 0, a page cut by the end of the file).
bool pageAt(int fd, off_t at, off_t end, std::vector<uint8_t>& header, size_t& size);

// One link of a (perhaps chained) file: its bytes, and whether each stream begun in it reached
// its last page.
struct Link {
    off_t begin = 0, end = 0;
    bool ended = false;
};

// What the pages of the file `fd` make of it.
struct Layout {
    std::vector<Link> links; // in order; the last one runs to the end of the file
    bool pagesBroken = false; // pages follow bytes that are none (the walk cannot tell what they hold)
    off_t brokenAt = 0;
};

// Walks the pages from the start. Bytes after the last whole page that begin like a page are a
// page cut short (its link has not ended); other bytes after the end of every stream are passed
// over, unless more pages follow them.
Layout layoutOf(int fd); // reads by offset: the file position is left as it was

} // namespace host::ogg
