#pragma once
// Audio files as other tools write them (the encoders' own command-line programs, writing to a
// pipe as they do in a user's shell), what each format's own decoder makes of a file, and the
// FLAC frames of a file as its decoder finds them.

#include <cstddef>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "hostrun.h"

namespace host::testutil {

// What `tool` (a program and its arguments, found on PATH) writes to standard output given
// `input` through a pipe, as `cat input | tool ... | cat` gives it: it knows neither the input's
// length nor can go back in its output. Fails the test when the tool fails.
std::string pipedThrough(const std::vector<std::string>& tool, const std::string& input);

// `sound` as 16-bit signed little-endian samples without a header (what `sox -t raw` reads).
std::string rawPcm16(const Sound& sound);
// `sound` as a 16-bit WAV file's bytes.
std::string wav16(const Sound& sound);

// What the format's own decoder (libFLAC, also for Ogg FLAC; libvorbisfile; libopusfile) decodes
// of `path` to its end, passing over what it reports (nothing of an Opus stream of headers alone);
// libsndfile for other files.
Sound decodedByReference(const std::string& path);

// A frame of a FLAC file, as libFLAC decodes it.
struct FlacFrame {
    size_t start = 0, end = 0; // bytes
    int64_t first = 0;         // its first sample
    uint32_t size = 0;         // samples
};
std::vector<FlacFrame> flacFrames(const std::string& bytes);

// A FLAC file written by libFLAC's encoder (the `flac` program's) of `bits` per sample (any from 4
// to 32; the frame headers of sizes without a code of their own take STREAMINFO's) in blocks of
// `block`; `pipe`: as to a pipe, where it cannot go back to write the length and MD5 signature.
std::string encodedFlac(const Sound& sound, int bits, unsigned block, bool pipe);

// A FLAC stream in the variable-block-size form, its frames numbered by their first samples (each
// frame's sync code, number, CRC-8 and CRC-16 written again): the frames of `first` before sample
// `from`, then those of `second` (the same audio in other blocks), with the metadata of `first`.
std::string withVariableBlocks(const std::string& first, const std::string& second = "", int64_t from = INT64_MAX);

// FLAC STREAMINFO's fields in a file's bytes ("fLaC", a 4-byte block header, then the body).
std::string withStreamInfoRate(std::string bytes, uint32_t rate);
std::string withStreamInfoTotal(std::string bytes, uint64_t samples);
std::string withStreamInfoBlocks(std::string bytes, uint16_t least, uint16_t largest);
std::string withStreamInfoBits(std::string bytes, int bits);

// The FLAC frame `frame` of `bytes` with the warm-up samples of its first subframe put at the ends
// of the sample range so that its prediction overflows it, its CRC-16 made right again; "" unless
// that subframe is a fixed predictor's of order 2 or more (as `flac -0 --no-mid-side` codes some).
std::string withOverflowingFrame(const std::string& bytes, const FlacFrame& frame, int bits);

} // namespace host::testutil
