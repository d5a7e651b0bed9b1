#include "tools/host/oggflacpackets.h"

#include <new>
#include <vector>

#include "tools/host/oggpages.h"

namespace host::ogg {

FlacPackets::FlacPackets(const FileRange& bytes, uint32_t serial) : bytes_(bytes), serial_(serial), nextPage_(bytes.begin) {
    if (ogg_stream_init(&stream_, int(serial)) != 0) throw std::bad_alloc();
}

FlacPackets::~FlacPackets() { ogg_stream_clear(&stream_); }

// Reads the next page of the stream into libogg, noting where each packet begun on it begins.
bool FlacPackets::readPage() {
    std::vector<uint8_t> page;
    const off_t end = off_t(bytes_.begin + bytes_.size);
    for (; pageAt(bytes_.fd, off_t(nextPage_), end, page); nextPage_ += int64_t(page.size())) {
        if (loadLittle(page.data() + kSerialAt) != serial_) continue;
        const size_t segments = page[kSegmentCountAt], head = kHeaderBytes + segments;
        const uint32_t number = loadLittle(page.data() + kPageNumberAt);
        // A packet begins at each segment that follows a short one, and at the first unless it
        // goes on the packet before (libogg passes over such a segment when no packet is open).
        int64_t at = nextPage_ + int64_t(head);
        for (size_t i = 0; i < segments; ++i) {
            const bool begins = i == 0 ? (page[kFlagsAt] & kContinued) == 0 : page[kHeaderBytes + i - 1] < kOpenSegment;
            if (begins) starts_.push_back({at, number, std::nullopt});
            at += page[kHeaderBytes + i];
        }
        ogg_page og{page.data(), long(head), page.data() + head, long(page.size() - head)};
        ogg_stream_pagein(&stream_, &og);
        nextPage_ += int64_t(page.size());
        return true;
    }
    return false;
}

const FlacPackets::Frame* FlacPackets::due() {
    while (frames_.empty()) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&stream_, &packet);
        if (got == 0) {
            if (!readPage()) return nullptr;
            continue;
        }
        if (got < 0 || starts_.empty()) continue; // a gap, which the page walk names
        Frame frame = starts_.front();
        starts_.pop_front();
        const bool frameBegins = packet.bytes > 0 && packet.packet[0] == flac::kSync;
        framesBegun_ = framesBegun_ || frameBegins;
        if (!framesBegun_) continue; // a metadata packet
        frame.header = flac::parseHeader(packet.packet, size_t(packet.bytes));
        frames_.push_back(frame);
    }
    return &frames_.front();
}

void FlacPackets::taken() {
    if (!frames_.empty()) frames_.pop_front();
}

} // namespace host::ogg
