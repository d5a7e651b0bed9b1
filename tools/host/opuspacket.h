#pragma once
// Opus packets as an Ogg Opus stream carries them: its identification header ("OpusHead", a
// version byte, the channel count, a u16 of pre-skip, the input's rate, a gain, the mapping
// family and, where that is not 0, the number of streams each packet holds), then its packets,
// each of one Opus packet per stream, all but the last self-delimited (each giving its own length).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::opus {

// The number of streams the packets of a stream with identification header `head` hold.
int streamsOf(const uint8_t* head, size_t size);

// Whether `packet` is framed as an Opus packet of `streams` streams is (libopus parses it).
// `scratch` takes a copy where the parse needs one.
bool framed(const uint8_t* packet, size_t size, int streams, std::vector<uint8_t>& scratch);

} // namespace host::opus
