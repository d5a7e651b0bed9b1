#include "tools/host/opusdecoder.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <opus/opusfile.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "tools/host/opuspacket.h"

namespace host {
namespace {

constexpr int kPreSkipAt = 10; // in the identification header: a u16, the samples the decoder drops

// Where the first packet of the stream of serial `serial` in `bytes` that is no Opus packet
// begins, in samples of the decoder's output; -1 when every packet is one. The packets come out
// of the pages through libogg, and libopus says whether each is framed as an Opus packet is.
int64_t firstBadPacket(FileRange bytes, uint32_t serial) {
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_sync_init(&sync);
    ogg_stream_init(&stream, int(serial));
    std::vector<uint8_t> scratch;
    int streams = 1;
    int64_t packets = 0, samples = 0, preSkip = 0, bad = -1;
    ogg_page page;
    ogg_packet packet;
    bytes.at = 0;
    for (bool more = true; more && bad < 0;) {
        while (ogg_sync_pageout(&sync, &page) != 1) {
            char* into = ogg_sync_buffer(&sync, 65536);
            const size_t n = into ? bytes.read(into, 65536) : 0;
            if (n == 0) {
                more = false;
                break;
            }
            ogg_sync_wrote(&sync, long(n));
        }
        if (!more) break;
        if (ogg_page_serialno(&page) != int(serial) || ogg_stream_pagein(&stream, &page) != 0) continue;
        while (bad < 0 && ogg_stream_packetout(&stream, &packet) == 1) {
            if (packets++ == 0 && packet.bytes >= kPreSkipAt + 2)
                preSkip = packet.packet[kPreSkipAt] | packet.packet[kPreSkipAt + 1] << 8;
            if (packets == 1) streams = opus::streamsOf(packet.packet, size_t(packet.bytes));
            if (packets <= 2) continue; // the identification and comment headers
            const int n = opus_packet_get_nb_samples(packet.packet, opus_int32(packet.bytes), 48000);
            if (n < 0 || !opus::framed(packet.packet, size_t(packet.bytes), streams, scratch))
                bad = std::max<int64_t>(0, samples - preSkip);
            else
                samples += n;
        }
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return bad;
}

} // namespace

struct OpusDecoder::Callbacks {
    static FileRange& of(void* self) { return static_cast<OpusDecoder*>(self)->bytes_; }
    static int read(void* self, unsigned char* out, int bytes) { return int(of(self).read(out, size_t(bytes))); }
    static int seek(void* self, opus_int64 offset, int whence) { return of(self).seek(offset, whence) ? 0 : -1; }
    static opus_int64 tell(void* self) { return of(self).at; }
};

OpusDecoder::~OpusDecoder() {
    if (file_) op_free(file_);
}

bool OpusDecoder::open(const FileRange& bytes, bool ended, std::string& error) {
    bytes_ = bytes;
    bytes_.at = 0;
    static const OpusFileCallbacks callbacks{Callbacks::read, Callbacks::seek, Callbacks::tell, nullptr};
    int status = 0;
    file_ = op_open_callbacks(this, &callbacks, nullptr, 0, &status);
    if (file_ == nullptr) {
        if (status == OP_EFAULT) throw std::bad_alloc();
        error = status == OP_EBADHEADER     ? "its Opus headers are damaged"
                : status == OP_EVERSION     ? "its Opus stream is of a version this does not read"
                : status == OP_EBADTIMESTAMP ? "its Opus stream's first or last position is impossible"
                : status == OP_EIMPL        ? "its Opus stream maps its channels in a way this does not read"
                                             : "its Opus stream does not decode";
        return false;
    }
    channels_ = op_channel_count(file_, -1);
    const opus_int64 total = op_pcm_total(file_, -1);
    promised_ = ended && total >= 0 ? int64_t(total) : -1;
    // The decoder passes over a packet that is no Opus packet without a word, the audio after it
    // coming early: the stream stops there, and its length is what decodes before it.
    const int serial = op_serialno(file_, -1);
    badAt_ = firstBadPacket(bytes, uint32_t(serial));
    if (badAt_ >= 0) promised_ = -1;
    return true;
}

size_t OpusDecoder::read(float* interleaved, size_t frames) {
    const size_t channels = size_t(channels_);
    size_t done = 0;
    while (done < frames && stop_.kind == Stop::none) {
        if (badAt_ >= 0 && decoded_ >= badAt_) {
            stop_ = {Stop::damaged, "its Opus packet after sample " + std::to_string(badAt_) + " is no Opus packet"};
            break;
        }
        int link = 0;
        const size_t want = badAt_ >= 0 ? std::min<size_t>(frames - done, size_t(badAt_ - decoded_)) : frames - done;
        const size_t room = std::min<size_t>(want * channels, 1u << 20);
        const int n = op_read_float(file_, interleaved + done * channels, int(room), &link);
        if (n == 0) break;
        if (n == OP_EFAULT) throw std::bad_alloc();
        if (n < 0 || op_channel_count(file_, link) != channels_) {
            const std::string after = "after sample " + std::to_string(decoded_);
            stop_ = {Stop::damaged, n == OP_HOLE          ? "its Opus stream has a gap " + after
                                    : n == OP_EBADPACKET ? "its Opus packet " + after + " does not decode"
                                                         : "its Opus stream does not decode " + after};
            break;
        }
        done += size_t(n);
        decoded_ += n;
    }
    return done;
}

} // namespace host
