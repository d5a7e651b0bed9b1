#include "tools/host/oggpages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "tools/host/fileat.h"
#include "tools/host/oggstreamtime.h"

namespace host::ogg {
namespace {

constexpr char kCapture[] = "OggS";
constexpr size_t kCaptureBytes = 4;
constexpr size_t kChecksumBytes = 4;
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

uint32_t crc(uint32_t r, const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) r = (r << 8) ^ kCrcTable[(r >> 24) ^ bytes[i]];
    return r;
}

// Whether the bytes from `at` to `end` begin as a page does (perhaps only the first of its letters).
bool beginsLikeAPage(int fd, off_t at, off_t end) {
    uint8_t start[kCaptureBytes];
    const size_t size = size_t(std::min<off_t>(off_t(kCaptureBytes), end - at));
    return size > 0 && readAt(fd, start, size, at) && std::memcmp(start, kCapture, size) == 0;
}

// A stream of the link being walked.
struct Stream {
    uint32_t serial;
    uint32_t next; // the page number due
    bool ended;
    int64_t granule = 0;             // the latest granule position, once `timed`
    bool timed = false;              // a position came that counts the stream's time
    uint32_t skippedFrom = 0, skippedTo = 0; // the first page numbers it skipped, [from, to)
    bool lengthTold = false;         // its positions count what its decoder plays
    std::unique_ptr<StreamTime> time{}; // of an audio stream, until damage is found in it
};

constexpr int64_t kNoGranule = -1; // a page on which no packet ends

// Keeps the first damage of the file and of the current link (a page's time may show late).
void note(Layout& layout, const Damage& damage) {
    auto keep = [&](Damage& first) {
        if (first.kind == Damage::none || damage.at < first.at) first = damage;
    };
    keep(layout.damage);
    if (!layout.links.empty()) keep(layout.links.back().damage);
}

// A page numbered within a gap the stream skipped came late: the gap was pages out of order, not
// pages lost. The damage noted at the gap says so. False for a page numbered as one that came
// before: it came again.
bool foundLate(Layout& layout, const Stream& stream, uint32_t number) {
    if (uint32_t(number - stream.skippedFrom) >= uint32_t(stream.skippedTo - stream.skippedFrom)) return false;
    for (Damage* d : {&layout.damage, layout.links.empty() ? nullptr : &layout.links.back().damage})
        if (d && d->kind == Damage::missing && d->serial == stream.serial && d->expected == stream.skippedFrom)
            d->kind = Damage::disorder;
    return true;
}

// Whether the current link's streams all ended, and one that did not.
void close(Layout& layout, const std::vector<Stream>& streams) {
    if (layout.links.empty()) return;
    Link& link = layout.links.back();
    const auto open = std::find_if(streams.begin(), streams.end(), [](const Stream& s) { return !s.ended; });
    link.ended = open == streams.end();
    for (const Stream& s : streams) link.lengthTold.push_back(s.lengthTold);
    link.unendedKnown = !link.ended;
    if (!link.ended) link.unended = open->serial;
}

// What a stream holds, from the first packet of its first page.
Codec codecOf(const std::vector<uint8_t>& page) {
    const size_t body = kHeaderBytes + page[kSegmentCountAt];
    auto startsWith = [&](const char* magic, size_t size) {
        return page.size() >= body + size && std::memcmp(page.data() + body, magic, size) == 0;
    };
    if (startsWith("\x01vorbis", 7)) return Codec::vorbis;
    if (startsWith("OpusHead", 8)) return Codec::opus;
    if (startsWith("\x7F" "FLAC", 5)) return Codec::flac;
    if (startsWith("fishead\0", 8)) return Codec::skeleton;
    return Codec::unknown;
}

} // namespace

uint32_t loadLittle(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

int64_t loadLittle64(const uint8_t* bytes) {
    return int64_t(uint64_t(loadLittle(bytes)) | uint64_t(loadLittle(bytes + 4)) << 32);
}

uint32_t checksumOf(const uint8_t* page, size_t size) {
    static constexpr uint8_t kZeros[kChecksumBytes] = {};
    const uint32_t head = crc(crc(0, page, kChecksumAt), kZeros, kChecksumBytes);
    const size_t after = kChecksumAt + kChecksumBytes;
    return crc(head, page + after, size - after);
}

bool pageAt(int fd, off_t at, off_t end, std::vector<uint8_t>& page) {
    if (end - at < off_t(kHeaderBytes)) return false;
    page.resize(kHeaderBytes);
    if (!readAt(fd, page.data(), kHeaderBytes, at) || std::memcmp(page.data(), kCapture, kCaptureBytes) != 0)
        return false;
    const size_t segments = page[kSegmentCountAt];
    page.resize(kHeaderBytes + segments);
    if (!readAt(fd, page.data() + kHeaderBytes, segments, at + off_t(kHeaderBytes))) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[kHeaderBytes + i];
    const size_t head = page.size();
    if (end - at < off_t(head + body)) return false;
    page.resize(head + body);
    return readAt(fd, page.data() + head, body, at + off_t(head));
}

Layout layoutOf(int fd) {
    Layout layout;
    // The size, not a seek: the file's position belongs to its reader.
    struct stat st {};
    if (fstat(fd, &st) != 0) return layout;
    const off_t end = st.st_size;
    std::vector<uint8_t> page;
    std::vector<Stream> streams; // of the current link
    bool pastFirstPages = false; // a link's first pages all come before any other of its pages
    off_t at = 0;
    for (; at < end && pageAt(fd, at, end, page); at += off_t(page.size())) {
        // A damaged page's fields cannot be trusted: it counts as absent.
        if (page[kVersionAt] != 0) {
            note(layout, {Damage::version, at, 0, 0, page[kVersionAt]});
            continue;
        }
        if (checksumOf(page.data(), page.size()) != loadLittle(page.data() + kChecksumAt)) {
            note(layout, {Damage::checksum, at});
            continue;
        }
        const uint8_t flags = page[kFlagsAt];
        const uint32_t serial = loadLittle(page.data() + kSerialAt);
        const uint32_t number = loadLittle(page.data() + kPageNumberAt);
        const int64_t granule = loadLittle64(page.data() + kGranuleAt);
        auto stream = std::find_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.serial == serial; });
        const bool open = std::any_of(streams.begin(), streams.end(), [](const Stream& s) { return !s.ended; });
        bool first = (flags & kFirstPage) != 0;
        // A first-page flag on a page that goes on a stream still open, numbered as its next, is
        // a flag set by mistake, not the start of a stream (which numbers its first page 0).
        if (first && stream != streams.end() && !stream->ended && number != 0 && number == stream->next) {
            note(layout, {Damage::strayFirst, at, serial, 0, number});
            first = false;
        }
        // A stream beginning once every earlier one has ended starts the next link of a chain; one
        // beginning after the link's first pages does too, the streams left open being cut.
        if (first && (!open || pastFirstPages)) {
            close(layout, streams);
            if (!layout.links.empty()) layout.links.back().end = at;
            layout.links.emplace_back();
            layout.links.back().begin = at;
            layout.links.back().end = end;
            streams.clear();
            stream = streams.end();
            pastFirstPages = false;
        }
        if (layout.links.empty()) { // pages of a stream whose start is missing
            note(layout, {Damage::unbegun, at, serial});
            break;
        }
        if (!first) pastFirstPages = true;
        if (stream == streams.end()) {
            if (!first) {
                note(layout, {Damage::unbegun, at, serial});
                continue;
            }
            const Codec codec = codecOf(page);
            Stream begun{serial, number, false};
            if (isAudio(codec)) begun.time = std::make_unique<StreamTime>(codec);
            streams.push_back(std::move(begun));
            layout.links.back().serials.push_back(serial);
            layout.links.back().codecs.push_back(codec);
            stream = streams.end() - 1;
        } else if (stream->ended) {
            note(layout, {Damage::afterLast, at, serial});
            continue;
        }
        // Once a stream is damaged its time cannot be told.
        auto damaged = [&](const Damage& damage) {
            note(layout, damage);
            stream->time.reset();
        };
        if (number != stream->next) {
            // Numbers run on modulo 2^32: a jump of less than half of that is forward.
            const bool forward = uint32_t(number - stream->next) < 0x80000000u;
            if (forward && stream->skippedFrom == stream->skippedTo) {
                stream->skippedFrom = stream->next;
                stream->skippedTo = number;
            }
            const Damage::Kind kind = forward                                ? Damage::missing
                                      : foundLate(layout, *stream, number) ? Damage::disorder
                                                                           : Damage::repeated;
            damaged({kind, at, serial, stream->next, number});
        }
        std::optional<Parting> part;
        if (stream->time) part = stream->time->take(page.data(), page.size(), at);
        if (granule != kNoGranule && (!stream->time || stream->time->timed())) {
            if (stream->timed && granule < stream->granule)
                damaged({Damage::backwards, at, serial, 0, number, granule, stream->granule});
            stream->granule = granule;
            stream->timed = true;
        }
        if (part)
            damaged({Damage::packetTime, part->at, serial, 0, part->number, part->granule, part->due, part->last,
                     part->hole, part->second});
        stream->next = number + 1;
        if ((flags & kLastPage) != 0) {
            stream->ended = true;
            stream->lengthTold = granule != kNoGranule && !(stream->time && (stream->time->startsBeforeZero() ||
                                                                              stream->time->trimsPastItsLastPacket()));
        }
    }
    close(layout, streams);
    if (at < end && !layout.links.empty()) {
        if (beginsLikeAPage(fd, at, end)) {
            Link& link = layout.links.back();
            link.ended = false; // a page cut short
        } else if (findAt(fd, kCapture, kCaptureBytes, at, end) >= 0) { // pages further on
            layout.pagesBroken = true;
            layout.brokenAt = at;
        }
    }
    return layout;
}

} // namespace host::ogg
