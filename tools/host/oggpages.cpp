#include "tools/host/oggpages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace host::ogg {
namespace {

constexpr char kCapture[] = "OggS";
constexpr size_t kCaptureBytes = 4;

// All of `size` bytes at `offset`, through pread or pwrite.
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

// Whether the bytes from `at` to `end` begin as a page does (perhaps only the first of its letters).
bool beginsLikeAPage(int fd, off_t at, off_t end) {
    uint8_t start[kCaptureBytes];
    const size_t size = size_t(std::min<off_t>(off_t(kCaptureBytes), end - at));
    return size > 0 && readAt(fd, start, size, at) && std::memcmp(start, kCapture, size) == 0;
}

// Whether the capture pattern occurs anywhere from `at` on.
bool capturePatternFrom(int fd, off_t at, off_t end) {
    uint8_t block[65536];
    while (at < end) {
        const size_t size = size_t(std::min<off_t>(off_t(sizeof block), end - at));
        if (!readAt(fd, block, size, at)) return false;
        const uint8_t* found = static_cast<const uint8_t*>(memmem(block, size, kCapture, kCaptureBytes));
        if (found != nullptr) return true;
        if (size < sizeof block) return false;
        at += off_t(size - (kCaptureBytes - 1)); // a pattern across the block's end
    }
    return false;
}

} // namespace

uint32_t loadLittle(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool readAt(int fd, uint8_t* out, size_t size, off_t offset) { return whole(pread, fd, out, size, offset); }
bool writeAt(int fd, const uint8_t* bytes, size_t size, off_t offset) { return whole(pwrite, fd, bytes, size, offset); }

bool pageAt(int fd, off_t at, off_t end, std::vector<uint8_t>& header, size_t& size) {
    if (end - at < off_t(kHeaderBytes)) return false;
    header.resize(kHeaderBytes);
    if (!readAt(fd, header.data(), kHeaderBytes, at) || std::memcmp(header.data(), kCapture, kCaptureBytes) != 0 ||
        header[4] != 0)
        return false;
    const size_t segments = header[kSegmentCountAt];
    header.resize(kHeaderBytes + segments);
    if (!readAt(fd, header.data() + kHeaderBytes, segments, at + off_t(kHeaderBytes))) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += header[kHeaderBytes + i];
    size = kHeaderBytes + segments + body;
    return end - at >= off_t(size);
}

Layout layoutOf(int fd) {
    Layout layout;
    // The size, not a seek: the file's position belongs to its reader.
    struct stat st {};
    if (fstat(fd, &st) != 0) return layout;
    const off_t end = st.st_size;
    std::vector<uint8_t> header;
    std::vector<uint32_t> open; // the streams of the current link that have not reached their last page
    bool pastFirstPages = false; // a link's first pages all come before any other of its pages
    off_t at = 0;
    for (size_t size = 0; at < end && pageAt(fd, at, end, header, size); at += off_t(size)) {
        const uint8_t flags = header[kFlagsAt];
        const uint32_t serial = loadLittle(header.data() + kSerialAt);
        // A stream beginning once every earlier one has ended starts the next link of a chain; one
        // beginning after the link's first pages does too, the streams left open being cut.
        if ((flags & kFirstPage) != 0 && (open.empty() || pastFirstPages)) {
            if (!layout.links.empty()) layout.links.back().end = at;
            layout.links.push_back(Link{at, end, false});
            open.clear();
            pastFirstPages = false;
        }
        if (layout.links.empty()) break; // pages of a stream whose start is missing
        if ((flags & kFirstPage) == 0) pastFirstPages = true;
        else if (std::find(open.begin(), open.end(), serial) == open.end()) open.push_back(serial);
        if ((flags & kLastPage) != 0) {
            const auto found = std::find(open.begin(), open.end(), serial);
            if (found != open.end()) open.erase(found);
            layout.links.back().ended = open.empty();
        }
    }
    if (at < end && !layout.links.empty()) {
        if (beginsLikeAPage(fd, at, end)) {
            layout.links.back().ended = false; // a page cut short
        } else if (capturePatternFrom(fd, at, end)) {
            layout.pagesBroken = true;
            layout.brokenAt = at;
        }
    }
    return layout;
}

} // namespace host::ogg
