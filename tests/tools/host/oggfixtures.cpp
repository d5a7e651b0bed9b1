/*
 * Splits an Ogg byte string into whole pages, using each page's 27-byte header and segment table,
 * then joins, edits and reseals them so tests can build damaged or re-laid-out files. Any byte
 * edit through setPageField leaves a wrong checksum until the page goes through sealed. The Pages
 * helpers take their lists by value and return the changed copy.
 */
#include "oggfixtures.h"

#include <cctype>

namespace host::testutil {

Pages oggPages(const std::string& bytes) {
    Pages pages;
    // Stops at the first offset without "OggS" or a full header, so any trailing bytes are left
    // out.
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const size_t segments = uint8_t(bytes[at + kPageSegmentsAt]);
        // Segment sizes 255, 255 and 10 give a page of 27 + 3 + 520 = 550 bytes.
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += uint8_t(bytes[at + 27 + i]);
        pages.push_back(bytes.substr(at, size));
        at += size;
    }
    return pages;
}

std::string joined(const Pages& pages) {
    std::string bytes;
    for (const std::string& p : pages) bytes += p;
    return bytes;
}

size_t offsetOf(const Pages& pages, size_t index) {
    size_t at = 0;
    for (size_t i = 0; i < index; ++i) at += pages[i].size();
    return at;
}

uint64_t pageField(const std::string& page, size_t at, int bytes) {
    uint64_t v = 0;
    // Reads from the highest byte down, so page bytes 01 02 give 0x0201.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(page[at + size_t(i)]);
    return v;
}

void setPageField(std::string& page, size_t at, uint64_t value, int bytes) {
    for (size_t i = 0; i < size_t(bytes); ++i) page[at + i] = char(value >> (8 * i));
}

std::string sealed(std::string page) {
    // The sum is taken over the page with its checksum bytes as zeros.
    setPageField(page, kPageChecksumAt, 0);
    uint32_t r = 0;
    for (char c : page) {
        r ^= uint32_t(uint8_t(c)) << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    setPageField(page, kPageChecksumAt, r);
    return page;
}

Pages renumbered(Pages pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
        setPageField(pages[i], kPageNumberAt, uint32_t(i));
        pages[i] = sealed(pages[i]);
    }
    return pages;
}

Pages without(Pages pages, size_t from, size_t count) {
    pages.erase(pages.begin() + long(from), pages.begin() + long(from + count));
    return pages;
}

Pages replaced(Pages pages, size_t index, const std::string& page) {
    pages[index] = page;
    return pages;
}

Pages withLastPacketAcrossTwoPages(Pages pages) {
    const std::string last = pages.back();
    const size_t segments = uint8_t(last[kPageSegmentsAt]), body = 27 + segments;
    // Every segment but the last must be 255, so the page holds exactly one packet.
    for (size_t i = 0; i + 1 < segments; ++i)
        if (uint8_t(last[27 + i]) < 255) return {};
    if (segments < 2) return {};
    // The head keeps one segment: the first lacing value and the first 255 body bytes.
    std::string head = last.substr(0, kPageSegmentsAt) + char(1) + last.substr(27, 1) + last.substr(body, 255);
    head[kPageFlagsAt] = 0;
    // A position of -1 says no packet ends on the head page.
    setPageField(head, kPageGranuleAt, ~uint64_t(0), 8);
    std::string tail =
        last.substr(0, kPageSegmentsAt) + char(segments - 1) + last.substr(28, segments - 1) + last.substr(body + 255);
    tail[kPageFlagsAt] = char(kLastPageFlag | 1); // 1: it goes on the packet the page before left open
    pages.back() = head;
    pages.push_back(tail);
    // The added page shifts every later number, and both new pages need checksums.
    return renumbered(pages);
}

size_t firstAudioPage(const Pages& pages) {
    size_t i = 0;
    while (i < pages.size() && pageField(pages[i], kPageGranuleAt, 8) == 0) ++i;
    return i;
}

bool saysWithNumbers(const std::string& actual, const std::string& says) {
    size_t a = 0;
    for (char c : says) {
        if (c != '#') {
            if (a >= actual.size() || actual[a] != c) return false;
            ++a;
            continue;
        }
        const size_t from = a;
        while (a < actual.size() && std::isdigit(static_cast<unsigned char>(actual[a]))) ++a;
        // Each '#' must match at least one digit, taken greedily.
        if (a == from) return false;
    }
    return a == actual.size();
}

} // namespace host::testutil
