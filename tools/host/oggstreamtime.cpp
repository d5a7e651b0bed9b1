#include "tools/host/oggstreamtime.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <vorbis/codec.h>

#include <optional>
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
    std::optional<flac::FrameHeader> lastFrame; // FLAC
    long fixedBlock = 0;   // FLAC: the first frame's block size
    int64_t framesEnd = 0; // FLAC: where the frames so far end, by their numbers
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
            // Muxers give positions by the frames' numbers: a frame that does not follow the one
            // before adds what its number says, the gap being its decoder's to name, at the frame
            // (flacdecoder.h). A fixed block's number counts blocks of the first frame's size.
            if (!lastFrame) fixedBlock = long(header->blockSize);
            int64_t first = 0, added = header->blockSize;
            if (__builtin_mul_overflow(header->number, uint64_t(header->variable ? 1 : fixedBlock), &first))
                return {false};
            if (!lastFrame) framesEnd = first;
            if (lastFrame && !flac::follows(*lastFrame, *header) && __builtin_add_overflow(added, first - framesEnd, &added))
                return {false};
            lastBlock = long(header->blockSize);
            lastFrame = header;
            framesEnd += added;
            return {true, true, added};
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
    // A page that goes on a packet no page before it left open: libogg passed over that part.
    const bool hole = (page[kFlagsAt] & kContinued) != 0 && !open_;
    if (page[kSegmentCountAt] > 0) open_ = page[head - 1] == kOpenSegment;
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
        if (added.audio) lastPacket_ = added.samples;
    }
    // Before the first audio, a packet passed over only makes the start later, as a cut stream's is.
    if (!audioEnded && !(hole && started_)) return std::nullopt;
    if (short_) return short_; // the end was not there: audio follows it
    const int64_t granule = loadLittle64(page + kGranuleAt);
    if (granule == -1) return std::nullopt;
    const bool last = (page[kFlagsAt] & kLastPage) != 0;
    const uint32_t number = loadLittle(page + kPageNumberAt);
    const bool firstHere = !started_;
    if (firstHere) {
        started_ = true;
        first_ = {at, number, granule, samples_, last};
        granule_ = granule;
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
    Parting here{at, number, granule, due, last, hole};
    const int64_t previous = granule_;
    granule_ = granule;
    if (hole) return here;
    std::optional<Parting> parting;
    if (granule != due) parting = here;
    if (!firstHere && !judged_) {
        judged_ = true;
        if (parting) parting = disagreement(here);
        // The first page alone parts from the stream's time: wrong whatever follows.
        if (parting && parting->number == first_.number && !parting->second) return parting;
    }
    if (!parting) return std::nullopt;
    // Less than the packets' time may be the end trimmed, if no audio follows; going back, it is not.
    if (granule < due && granule >= previous) {
        short_ = parting;
        return std::nullopt;
    }
    return parting;
}

bool StreamTime::trimsPastItsLastPacket() const {
    return packets_->codec == Codec::vorbis && started_ && first_.last && first_.granule <= first_.due - lastPacket_;
}

// The stream's first two audio pages disagree (`here` the second): the one whose position parts
// from a start at 0 is named, or both. A second page flagged last may trim the end, by less than
// its last packet: where a start at 0 makes it such a trim and the first page's start does not,
// the first page alone is named.
Parting StreamTime::disagreement(const Parting& here) const {
    int64_t start = 0;
    if (start_ == 0 || __builtin_sub_overflow(here.granule, samples_, &start)) return here;
    Parting first = first_;
    auto trims = [&](int64_t by) { return here.last && by >= 0 && by < lastPacket_; };
    if (start != 0 && !(trims(-start) && !trims(here.due - here.granule))) {
        if (__builtin_add_overflow(first_.due, start, &first.due)) return here;
        first.second = PagePosition{here.at, here.number, here.granule};
    }
    return first;
}

} // namespace host::ogg
