#pragma once
// A FLAC frame read from its own bytes, for what libFLAC's reports do not tell: whether a frame
// header stands at a place, whether a frame's CRC-16 holds, and in Ogg which frame a packet holds.
//
// A frame header: sync (0xFF, then 0xF8 for a fixed block size or 0xF9 for a variable one); a
// byte of block-size code (high nibble) and rate code (low); a byte of channel code (high nibble),
// sample-size code (3 bits; 0: STREAMINFO's) and a reserved bit; the frame's or first sample's
// number in UTF-8's coding (1 to 7 bytes); 1 or 2 bytes of block size for codes 6 and 7; 1 or 2
// bytes of rate for codes 12 to 14; a CRC-8 (polynomial 0x07, from 0) of all before it. The frame
// ends with a CRC-16 (polynomial 0x8005, from 0) of all before it, most significant byte first.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/host/filerange.h"

namespace host::flac {

// A frame's first two bytes; the second's last bit tells a variable block size.
constexpr uint8_t kSync = 0xFF, kSyncNext = 0xF8;

struct FrameHeader {
    int sampleSizeCode = 0; // 0: the size STREAMINFO gives
    uint32_t blockSize = 0; // samples
    bool variable = false;  // of a variable block size: numbered by its first sample, else by frame
    uint64_t number = 0;    // its first sample's or its own, as coded
};

// Whether `after` is numbered as the frame that follows `before`: by frame or by first sample.
bool follows(const FrameHeader& before, const FrameHeader& after);

// The header that `bytes` begin with, when it is whole with its CRC-8 holding.
std::optional<FrameHeader> parseHeader(const uint8_t* bytes, size_t size);

// The header of the frame at `at`, when one stands there whole with its CRC-8 holding.
std::optional<FrameHeader> headerAt(FileRange bytes, int64_t at);

// Whether a frame header stands anywhere after `at`, to the end.
bool headerAfter(FileRange bytes, int64_t at);

// Whether the frame at `at` ends with a CRC-16 that holds, before `limit`: at the start of a frame
// header, or at `limit` itself.
bool crcHolds(FileRange bytes, int64_t at, int64_t limit);

} // namespace host::flac
