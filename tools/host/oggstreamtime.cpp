#include "tools/host/oggstreamtime.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <vorbis/codec.h>

#include <vector>

#include "tools/host/flacframe.h"
#include "tools/host/opuspacket.h"

namespace host::ogg {
namespace {

constexpr int kVorbisHeaders = 3, kOpusHeaders = 2;
constexpr opus_int32 kOpusRate = 48000;

// What a packet adds to the stream's time.
struct Added {
    bool known = true;  // its length could be told
    bool audio = false; // it holds audio (a header holds none)
    int64_t samples = 0;
};

} // namespace

// The stream's packets, out of its pages through libogg, and what each adds.
struct StreamTime::Packets {
    Codec codec;
    ogg_stream_state stream{};
    bool begun = false;
    vorbis_info info{};
    vorbis_comment comment{};
    int headers = 0;   // header packets taken
    long lastBlock = 0; // the block before (FLAC: only whether one came), 0 before the first
    int streams = 1;   // Opus: in each packet
    std::vector<uint8_t> scratch;

    explicit Packets(Codec c) : codec(c) {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Packets() {
        if (begun) ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    Added add(ogg_packet& packet) {
        switch (codec) {
        case Codec::vorbis: {
            if (headers < kVorbisHeaders) {
                ++headers;
                return {vorbis_synthesis_headerin(&info, &comment, &packet) == 0};
            }
            const long block = vorbis_packet_blocksize(&info, &packet);
            if (block <= 0) return {false};
            const long before = lastBlock;
            lastBlock = block;
            return {true, true, before == 0 ? 0 : before / 4 + block / 4};
        }
        case Codec::opus: {
            if (headers < kOpusHeaders) {
                if (headers++ == 0) streams = opus::streamsOf(packet.packet, size_t(packet.bytes));
                return {};
            }
            // A packet framed as none is the decoder's to name (opusdecoder.h).
            const int n = opus_packet_get_nb_samples(packet.packet, opus_int32(packet.bytes), kOpusRate);
            return {n >= 0 && opus::framed(packet.packet, size_t(packet.bytes), streams, scratch), true, n};
        }
        case Codec::flac: {
            // Frames begin with their sync code; metadata, before them, with a block type.
            if (packet.bytes == 0 || packet.packet[0] != flac::kSync) return {lastBlock == 0};
            const std::optional<flac::FrameHeader> header = flac::parseHeader(packet.packet, size_t(packet.bytes));
            if (!header) return {false};
            lastBlock = long(header->blockSize);
            return {true, true, header->blockSize};
        }
        default:
            return {false};
        }
    }
};

StreamTime::StreamTime(Codec codec) : packets_(std::make_unique<Packets>(codec)) {}

StreamTime::~StreamTime() = default;

std::optional<Parting> StreamTime::take(const uint8_t* page, size_t size, off_t at) {
    if (lost_) return std::nullopt;
    const size_t head = kHeaderBytes + page[kSegmentCountAt];
    ogg_page og{const_cast<unsigned char*>(page), long(head), const_cast<unsigned char*>(page + head), long(size - head)};
    Packets& p = *packets_;
    if (!p.begun) {
        ogg_stream_init(&p.stream, ogg_page_serialno(&og));
        p.begun = true;
    }
    if (ogg_stream_pagein(&p.stream, &og) != 0) {
        lost_ = true;
        return std::nullopt;
    }
    bool audioEnded = false;
    ogg_packet packet;
    // A gap libogg sees in the page numbers (-1) is the page walk's to name.
    for (int got; (got = ogg_stream_packetout(&p.stream, &packet)) != 0;) {
        if (got < 0) continue;
        const Added added = p.add(packet);
        if (!added.known) {
            lost_ = true;
            return std::nullopt;
        }
        audioEnded = audioEnded || added.audio;
        samples_ += added.samples;
    }
    if (!audioEnded) return std::nullopt;
    if (short_) return short_; // the end was not there: audio follows it
    const int64_t granule = loadLittle64(page + kGranuleAt);
    if (granule == -1) return std::nullopt;
    const bool last = (page[kFlagsAt] & kLastPage) != 0;
    if (!started_) {
        started_ = true;
        if (last) {
            start_ = 0;
        } else if (__builtin_sub_overflow(granule, samples_, &start_)) {
            lost_ = true;
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    int64_t due = 0;
    if (__builtin_add_overflow(start_, samples_, &due)) {
        lost_ = true;
        return std::nullopt;
    }
    const Parting here{at, loadLittle(page + kPageNumberAt), granule, due, last};
    if (granule > due) return here;
    if (granule < due) short_ = here;
    return std::nullopt;
}

} // namespace host::ogg
