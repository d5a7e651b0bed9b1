#include "tools/host/opuspacket.h"

#include <opus/opus.h>

namespace host::opus {
namespace {

constexpr size_t kFamilyAt = 18, kStreamsAt = 19;
constexpr int kMostFrames = 48; // 120 ms of 2.5 ms frames

} // namespace

int streamsOf(const uint8_t* head, size_t size) {
    return size > kStreamsAt && head[kFamilyAt] != 0 ? head[kStreamsAt] : 1;
}

bool framed(const uint8_t* packet, size_t size, int streams, std::vector<uint8_t>& scratch) {
    if (streams <= 1) {
        unsigned char toc = 0;
        const unsigned char* frames[kMostFrames];
        opus_int16 sizes[kMostFrames];
        return opus_packet_parse(packet, opus_int32(size), &toc, frames, sizes, nullptr) >= 0;
    }
    // Taking out the padding parses every stream's packet; it works on a copy.
    scratch.assign(packet, packet + size);
    return size > 0 && opus_multistream_packet_unpad(scratch.data(), opus_int32(size), streams) >= 0;
}

} // namespace host::opus
