#pragma once
// An Ogg file as a sequence of pages, each
//
//   "OggS", version u8 (0), flags u8, granule position u64, serial u32, page number u32,
//   checksum u32, segment count u8, that many segment sizes u8, then the body: the sum of the
//   segment sizes in bytes. Numbers are little-endian. The checksum is a CRC-32 (polynomial
//   0x04C11DB7, taken most significant bit first, starting at 0, not inverted) of the whole page
//   with the checksum's own four bytes as zeros; a stream numbers its pages one after the other.
//   The granule position (the stream's time at the end of the page; -1 on a page where no packet
//   ends) never goes back within a stream.
//
// A logical stream begins with a page flagged "first" and ends with one flagged "last"; a
// chained file is whole files one after the other (a link each), a multiplexed link holds several
// streams at once, the first pages of all of them before any other page. Only the last-page flag
// tells that a stream ended: a file cut just before a page ends on whole pages and still promises
// the length its last present page gives. Decoders pass over a page whose checksum fails and
// measure a stream from the first position present, so a lost page shortens the stream unseen.
// What a stream holds is told by its first packet, which its first page begins with.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host::ogg {

constexpr size_t kHeaderBytes = 27;
constexpr size_t kVersionAt = 4, kFlagsAt = 5, kGranuleAt = 6, kSerialAt = 14, kPageNumberAt = 18, kChecksumAt = 22,
                 kSegmentCountAt = 26;
constexpr uint8_t kContinued = 1, kFirstPage = 2, kLastPage = 4; // flags; continued: the first segment goes on
                                                                  // the packet the page before left open
constexpr uint8_t kOpenSegment = 255; // a segment of this size goes on in the next

uint32_t loadLittle(const uint8_t* bytes);
int64_t loadLittle64(const uint8_t* bytes);

// The checksum `page` (a whole page of `size` bytes) should carry: its checksum field counts as zeros.
uint32_t checksumOf(const uint8_t* page, size_t size);

// The page that starts at `at` in a file of `end` bytes, read whole into `page` (header, segment
// table and body). False when no whole page starts there (other bytes, a page cut by the end of
// the file). The version is not checked.
bool pageAt(int fd, off_t at, off_t end, std::vector<uint8_t>& page);

// A page: where it is, its number and its granule position.
struct PagePosition {
    off_t at = 0;
    uint32_t number = 0;
    int64_t granule = 0;
};

// The first fault met in a link's pages.
struct Damage {
    enum Kind {
        none,
        checksum,    // a page's checksum fails (the page counts as absent)
        missing,     // a stream's page numbers skip `expected` to `found` - 1
        disorder,    // a stream's page numbered `found` comes where `expected` was due, before an earlier one
        repeated,    // a stream's page numbered `found` comes again, where `expected` was due
        unbegun,     // a page of a stream whose first page is not there
        afterLast,   // a page of a stream after its last page
        version,     // a page of another version than 0 (`found`), which no decoder reads
        backwards,   // a stream's granule position goes back: `granule` after `earlier` (page `found`)
        strayFirst,  // a stream's page numbered `found` is flagged as a stream's first
        packetTime,  // a stream's page numbered `found` (its `last`?) gives the position `granule`
                     // where its packets end at `earlier` (by the position of its `second`, if any)
    };
    Kind kind = none;
    off_t at = 0; // the page where it shows
    uint32_t serial = 0, expected = 0, found = 0;
    int64_t granule = 0, earlier = 0;
    bool last = false;
    bool hole = false; // packetTime: the page's first packet goes on one that no page before it began
    std::optional<PagePosition> second{}; // packetTime: the page after the stream's first audio page,
                                        // when the two disagree and neither starts the stream at 0
};

// What a stream holds, by its first packet.
enum class Codec { unknown, vorbis, opus, flac, skeleton };

// The decoders here read Vorbis, Opus and FLAC; a Skeleton stream only describes the others.
inline bool isAudio(Codec c) { return c == Codec::vorbis || c == Codec::opus || c == Codec::flac; }

// One link of a (perhaps chained) file: its bytes, its streams and whether each reached its
// last page.
struct Link {
    off_t begin = 0, end = 0;
    bool ended = false;
    std::vector<uint32_t> serials; // of its streams, in the order of their first pages
    std::vector<Codec> codecs;     // of each of them
    std::vector<bool> lengthTold;  // of each: its positions count what its decoder plays (its last page
                                   // gives one, its first does not put its start before 0, and a
                                   // Vorbis page both first and last trims less than a packet)
    uint32_t unended = 0;          // when not ended: the serial of a stream that did not end, if known
    bool unendedKnown = false;
    Damage damage;                 // the first in the link
};

// What the pages of the file `fd` make of it.
struct Layout {
    std::vector<Link> links; // in order; the last one runs to the end of the file
    bool pagesBroken = false; // pages follow bytes that are none (the walk cannot tell what they hold)
    off_t brokenAt = 0;
    Damage damage; // the first in the file: a page before any link's start shows here only
};

// Walks the pages from the start, checking each page's version and checksum and each stream's
// numbering, first-page flags and granule positions, those of an audio stream against the
// samples its packets end at (oggstreamtime.h).
// Bytes after the last whole page that begin like a page are a page cut short (its link has not
// ended); other bytes after the end of every stream are passed over, unless more pages follow them.
Layout layoutOf(int fd); // reads by offset: the file position is left as it was

} // namespace host::ogg
