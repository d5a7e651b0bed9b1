/*
 * Test helpers that make and take apart audio bytes for host tool tests. pipedThrough runs a
 * command with its input on a pipe and returns its standard output. rawPcm16 and wav16 turn a
 * Sound into 16-bit PCM. decodedByReference decodes a file with the Vorbis, Opus or FLAC reference
 * libraries, and hands other files to libsndfile. encodedFlac and flacFrames make FLAC bytes in
 * memory and find their frames; the with* functions then rewrite those bytes into edge cases.
 * Failures are reported through non-fatal gtest expectations, so each helper still returns
 * whatever it produced.
 */
#include "fixtures.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <opus/opusfile.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace host::testutil {
namespace {

// Retries after EINTR and gives up silently on any other error or on a zero-byte write, so the
// reader may see a short input.
void writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= size_t(n);
    }
}

// Low byte first, and bits beyond `bytes` are dropped: v = 0x1234 with 2 bytes gives "\x34\x12".
std::string littleEndian(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
    return s;
}

// ---- FLAC through memory -------------------------------------------------------------------------

struct Memory {
    // A reference, so a Memory must not outlive the string it reads.
    const std::string& bytes;
    size_t at = 0;
};

// Copies up to *size bytes from the offset. Once the bytes run out it reports end of stream with
// *size 0. It needs at <= bytes.size().
FLAC__StreamDecoderReadStatus readMemory(const FLAC__StreamDecoder*, FLAC__byte out[], size_t* size, void* m) {
    Memory& memory = *static_cast<Memory*>(m);
    *size = std::min(*size, memory.bytes.size() - memory.at);
    std::memcpy(out, memory.bytes.data() + memory.at, *size);
    memory.at += *size;
    return *size > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}
// Lets the decoder compute a decode position, which flacFrames uses to find where each frame ends.
FLAC__StreamDecoderTellStatus tellMemory(const FLAC__StreamDecoder*, FLAC__uint64* at, void* m) {
    *at = static_cast<Memory*>(m)->at;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}
// Decode errors are dropped, so a damaged frame just yields less output instead of a failure.
void ignoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// State shared by flacFrames and its callbacks, passed to them as the decoder's client data.
struct Found {
    Memory memory;
    FLAC__StreamDecoder* decoder;
    std::vector<FlacFrame> frames;
    uint64_t end = 0; // of the last frame (first, of the metadata)
};

// CRC-8 (polynomial 0x07) and CRC-16 (0x8005), both from 0, worked bit by bit.
uint8_t crc8(const std::string& bytes) {
    // Most significant bit first: crc8("\x01") shifts 1 up to 0x80, then the eighth step gives
    // (0x100 ^ 0x07) & 0xFF = 0x07.
    uint8_t r = 0;
    for (char c : bytes) {
        r ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit) r = uint8_t((r & 0x80) ? (r << 1) ^ 0x07 : r << 1);
    }
    return r;
}
uint16_t crc16(const std::string& bytes) {
    uint16_t r = 0;
    for (char c : bytes) {
        // Each byte enters the high half, so crc16("\x01") is 0x8005 by the same steps as crc8.
        r ^= uint16_t(uint8_t(c) << 8);
        for (int bit = 0; bit < 8; ++bit) r = uint16_t((r & 0x8000) ? (r << 1) ^ 0x8005 : r << 1);
    }
    return r;
}

// A frame header's parts: where its number ends, and the bytes of block size and rate after it
// (as their codes say), before the CRC-8. The header: sync, two bytes of codes, the number (as
// many bytes as its first has leading ones).
std::pair<size_t, size_t> headerParts(const std::string& frame) {
    // Byte 2 holds the block-size code in its high nibble and the rate code in its low nibble. The
    // frame must have at least 5 bytes.
    const int blockCode = uint8_t(frame[2]) >> 4, rateCode = uint8_t(frame[2]) & 15;
    size_t ones = 0;
    while (ones < 8 && (uint8_t(frame[4]) & (0x80 >> ones)) != 0) ++ones;
    // Byte 4 = 0xC5 has two leading ones, so the number ends at byte 6. Block code 7 with rate
    // code 12 adds 2 + 1 = 3 bytes.
    return {4 + (ones == 0 ? 1 : ones),
            size_t(blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0) + (rateCode == 12 ? 1 : rateCode >= 13 && rateCode <= 14 ? 2 : 0)};
}

// A frame's number as FLAC codes it: as UTF-8 codes a character, extended to 7 bytes (36 bits).
std::string codedNumber(uint64_t v) {
    if (v < 0x80) return std::string(1, char(v));
    int more = 1;
    while (more < 6 && v >= (uint64_t(1) << (6 - more + 6 * more))) ++more;
    std::string s(size_t(more) + 1, '\0');
    // Continuation bytes take 6 bits each, from the lowest bits up. What is left of v goes into
    // the lead byte.
    for (int i = more; i > 0; --i, v >>= 6) s[size_t(i)] = char(0x80 | (v & 0x3F));
    // The low byte of 0xFF00 >> (more + 1) has more + 1 leading ones. For v = 300: more = 1, s[1]
    // = 0x80 | 0x2C = 0xAC, v becomes 4, and s[0] = 0xC0 | 4 = 0xC4.
    s[0] = char(uint8_t(0xFF00 >> (more + 1)) | v);
    return s;
}

} // namespace

std::string pipedThrough(const std::vector<std::string>& tool, const std::string& input) {
    int out[2];
    // A failed pipe returns empty output without any expectation.
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        // The input comes through a pipe, written by a process of its own as `cat` would.
        int in[2];
        // Exit status 127 makes the parent's expectation fail.
        if (pipe(in) != 0) _exit(127);
        // A separate process writes the input while the parent reads the output, so a tool that
        // fills its output pipe before reading all its input cannot block both sides.
        if (fork() == 0) {
            close(in[0]);
            writeAll(in[1], input.data(), input.size());
            _exit(0);
        }
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        // The original descriptors are closed so that the writer process holds the only write end
        // of `in`. The tool sees end of input when that process exits.
        for (int fd : {in[0], in[1], out[0], out[1], null}) close(fd);
        std::vector<char*> argv;
        for (const std::string& a : tool) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // argv[0] is looked up on PATH.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Without this, the read loop would never see end of file, because this process would still
    // hold a write end.
    close(out[1]);
    std::string written;
    char block[65536];
    // Reads until end of file, retrying after EINTR and stopping on any other error.
    for (ssize_t n; (n = read(out[0], block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        written.append(block, size_t(n));
    }
    close(out[0]);
    int status = 0;
    // Waits for the tool itself, retrying after EINTR.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool that could not run or exited nonzero fails the test, but its output is still
    // returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tool[0] << " failed (is it installed?)";
    return written;
}

std::string rawPcm16(const Sound& sound) {
    std::string raw;
    // Scaled by 32768 and rounded: 0.5 becomes 16384, written "\x00\x40", and -1.0 becomes -32768,
    // written "\x00\x80".
    for (float v : sound.samples) raw += littleEndian(uint16_t(int16_t(std::lround(v * 32768.0f))), 2);
    return raw;
}

std::string wav16(const Sound& sound) {
    const std::string data = rawPcm16(sound);
    const uint32_t frameBytes = 2 * uint32_t(sound.channels);
    // A 44-byte header. The RIFF size counts the 36 header bytes after the first 8, plus the data.
    // Stereo at 44100 Hz gives a 4-byte block and 176400 bytes per second.
    return "RIFF" + littleEndian(36 + data.size(), 4) + "WAVE" + "fmt " + littleEndian(16, 4) + littleEndian(1, 2) +
           littleEndian(uint64_t(sound.channels), 2) + littleEndian(uint64_t(sound.sampleRate), 4) +
           littleEndian(uint64_t(sound.sampleRate) * frameBytes, 4) + littleEndian(frameBytes, 2) +
           littleEndian(16, 2) + "data" + littleEndian(data.size(), 4) + data;
}

Sound decodedByReference(const std::string& path) {
    // Only the first 8192 bytes are used to choose a decoder.
    const std::string head = readBytes(path).substr(0, 8192);
    Sound decoded;
    // Appends frames × channels interleaved samples, so decoded.channels must be set first.
    auto add = [&](const float* interleaved, size_t frames) {
        decoded.samples.insert(decoded.samples.end(), interleaved, interleaved + frames * size_t(decoded.channels));
    };
    const bool ogg = head.rfind("OggS", 0) == 0;
    // Ogg streams are told apart by the identification packet signature found in the head.
    if (ogg && head.find("\x01vorbis") != std::string::npos) {
        OggVorbis_File file;
        EXPECT_EQ(ov_fopen(path.c_str(), &file), 0) << path;
        decoded.channels = ov_info(&file, -1)->channels;
        decoded.sampleRate = int(ov_info(&file, -1)->rate);
        float** pcm = nullptr;
        int link = 0;
        std::vector<float> frame(size_t(decoded.channels));
        // The loop ends only on 0. A negative return has n < 0, adds nothing, and reading goes on.
        // The planar channels are interleaved one frame at a time.
        for (long n; (n = ov_read_float(&file, &pcm, 4096, &link)) != 0;) {
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < decoded.channels; ++c) frame[size_t(c)] = pcm[c][i];
                add(frame.data(), 1);
            }
        }
        ov_clear(&file);
    } else if (ogg && head.find("OpusHead") != std::string::npos) {
        int error = 0;
        OggOpusFile* file = op_open_file(path.c_str(), &error);
        if (file == nullptr) return decoded; // a stream of headers alone: no audio
        decoded.channels = op_channel_count(file, -1);
        // opusfile always decodes at 48 kHz.
        decoded.sampleRate = 48000;
        // 5760 frames per channel is the most one op_read_float call returns (120 ms at 48 kHz). n
        // counts frames per channel, and negative returns are skipped.
        std::vector<float> block(5760 * size_t(decoded.channels));
        for (int n; (n = op_read_float(file, block.data(), int(block.size()), nullptr)) != 0;)
            if (n > 0) add(block.data(), size_t(n));
        op_free(file);
    } else if (head.rfind("fLaC", 0) == 0 || head.rfind("ID3", 0) == 0 || (ogg && head.find("\x7F" "FLAC") != std::string::npos)) {
        struct Sink {
            Sound* sound;
            static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* f,
                                                        const FLAC__int32* const buffer[], void* self) {
                Sound& s = *static_cast<Sink*>(self)->sound;
                s.channels = int(f->header.channels);
                s.sampleRate = int(f->header.sample_rate);
                // Scales by 2^-(bits-1): a 16-bit sample of 16384 becomes 0.5. Channels and rate
                // are taken from every frame.
                const float scale = std::ldexp(1.0f, -int(f->header.bits_per_sample - 1));
                for (unsigned i = 0; i < f->header.blocksize; ++i)
                    for (unsigned c = 0; c < f->header.channels; ++c) s.samples.push_back(float(buffer[c][i]) * scale);
                return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
            }
        } sink{&decoded};
        FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
        const FLAC__StreamDecoderInitStatus init =
            ogg ? FLAC__stream_decoder_init_ogg_file(d, path.c_str(), Sink::write, nullptr, ignoreError, &sink)
                : FLAC__stream_decoder_init_file(d, path.c_str(), Sink::write, nullptr, ignoreError, &sink);
        EXPECT_EQ(init, FLAC__STREAM_DECODER_INIT_STATUS_OK) << path;
        // Decode errors go to ignoreError, so `decoded` keeps whatever was decoded before the
        // failure.
        FLAC__stream_decoder_process_until_end_of_stream(d);
        FLAC__stream_decoder_delete(d);
    } else {
        return decodedByLibsndfile(path);
    }
    return decoded;
}

std::vector<FlacFrame> flacFrames(const std::string& bytes) {
    Found found{{bytes}, FLAC__stream_decoder_new(), {}};
    struct Callbacks {
        static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder* d, const FLAC__Frame* f,
                                                    const FLAC__int32* const[], void* self) {
            Found& found = *static_cast<Found*>(self);
            FLAC__uint64 end = 0;
            // The position after a frame is decoded is where that frame's bytes end.
            FLAC__stream_decoder_get_decode_position(d, &end);
            // The frames of a whole file follow one another: the first sample is the count before
            // (the header's number is a frame's own in some fixed-block files).
            const int64_t first = found.frames.empty() ? 0 : found.frames.back().first + found.frames.back().size;
            // Each frame starts where the previous one ended; the first starts at the end of the
            // metadata.
            found.frames.push_back({size_t(found.end), size_t(end), first, f->header.blocksize});
            found.end = end;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder* d, FLAC__byte out[], size_t* size,
                                                  void* self) {
            return readMemory(d, out, size, &static_cast<Found*>(self)->memory);
        }
        static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder* d, FLAC__uint64* at, void* self) {
            return tellMemory(d, at, &static_cast<Found*>(self)->memory);
        }
    };
    // Only read and tell are given; there is no seek, length, end-of-file or metadata callback.
    EXPECT_EQ(FLAC__stream_decoder_init_stream(found.decoder, Callbacks::read, nullptr, Callbacks::tell, nullptr,
                                               nullptr, Callbacks::write, nullptr, ignoreError, &found),
              FLAC__STREAM_DECODER_INIT_STATUS_OK);
    // The metadata is decoded first so that its end is recorded as the first frame's start before
    // any write callback runs.
    FLAC__stream_decoder_process_until_end_of_metadata(found.decoder);
    FLAC__stream_decoder_get_decode_position(found.decoder, &found.end);
    FLAC__stream_decoder_process_until_end_of_stream(found.decoder);
    FLAC__stream_decoder_delete(found.decoder);
    return found.frames;
}

std::string encodedFlac(const Sound& sound, int bits, unsigned block, bool pipe) {
    struct Out {
        std::string bytes;
        size_t at = 0;
        static FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder*, const FLAC__byte data[], size_t size,
                                                    uint32_t, uint32_t, void* self) {
            Out& o = *static_cast<Out*>(self);
            // Overwrites up to `size` bytes in place and appends the rest. At the end, min() is 0,
            // so this is a plain append. This lets the encoder rewrite STREAMINFO after seeking
            // back.
            o.bytes.replace(o.at, std::min(size, o.bytes.size() - o.at), reinterpret_cast<const char*>(data), size);
            o.at += size;
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        }
        static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 to, void* self) {
            // Assumes `to` is no more than bytes.size().
            static_cast<Out*>(self)->at = size_t(to);
            return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
        }
        static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* at, void* self) {
            *at = static_cast<Out*>(self)->at;
            return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
        }
    } out;
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(e, uint32_t(sound.channels));
    FLAC__stream_encoder_set_bits_per_sample(e, uint32_t(bits));
    FLAC__stream_encoder_set_sample_rate(e, uint32_t(sound.sampleRate));
    FLAC__stream_encoder_set_blocksize(e, block);
    // The streamable subset holds 8, 12, 16, 20 and 24 bits; other sizes are coded outside it.
    if (bits % 4 != 0 || bits > 24) FLAC__stream_encoder_set_streamable_subset(e, false);
    // With pipe set there is no seek or tell, so libFLAC cannot go back and update the STREAMINFO
    // it wrote first.
    EXPECT_EQ(FLAC__stream_encoder_init_stream(e, Out::write, pipe ? nullptr : Out::seek, pipe ? nullptr : Out::tell,
                                               nullptr, &out),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    std::vector<FLAC__int32> samples;
    const double full = std::ldexp(1.0, bits - 1);
    // With 16 bits, full is 32768, so 1.0 rounds to 32768 and is clamped to 32767, and -1.0 stays
    // at -32768.
    for (float v : sound.samples) samples.push_back(FLAC__int32(std::clamp(std::lround(v * full), long(-full), long(full - 1))));
    EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(e, samples.data(), uint32_t(sound.frames())));
    EXPECT_TRUE(FLAC__stream_encoder_finish(e));
    FLAC__stream_encoder_delete(e);
    return out.bytes;
}

// Builds a variable-blocksize stream. It takes the frames of `first` that start before sample
// `from` and the frames of `second` that start at or after it. Each header is recoded with its
// first sample number in place of the frame number, and the CRCs are recomputed.
std::string withVariableBlocks(const std::string& first, const std::string& second, int64_t from) {
    const std::vector<FlacFrame> early = flacFrames(first);
    // Without frames, `first` is returned unchanged.
    if (early.empty()) return first;
    // STREAMINFO (after "fLaC" and its 4-byte block header): 16 bits each of the least and most
    // samples of a block, then 24 bits each of the least and most bytes of a frame (0: unknown).
    uint32_t least = ~0u, most = 0;
    // Keeps "fLaC" and all metadata blocks unchanged, except the sizes written at the end.
    std::string result = first.substr(0, early[0].start);
    std::vector<std::pair<const std::string*, FlacFrame>> taken;
    for (const FlacFrame& f : early)
        if (f.first < from) taken.push_back({&first, f});
    if (!second.empty())
        for (const FlacFrame& f : flacFrames(second))
            if (f.first >= from) taken.push_back({&second, f});
    // The last block may be shorter than the least a block of the stream holds.
    for (size_t i = 0; i < taken.size(); ++i) {
        most = std::max(most, taken[i].second.size);
        // The last frame is left out of the least size unless it is the only one: sizes 4096, 4096
        // and 1000 give least 4096 and most 4096.
        if (i + 1 < taken.size() || i == 0) least = std::min(least, taken[i].second.size);
    }
    for (const auto& [bytes, f] : taken) {
        const std::string frame = bytes->substr(f.start, f.end - f.start);
        // The header: sync, two bytes of codes, the number, then block size and rate bytes as the
        // codes say, and a CRC-8.
        const auto [at, extra] = headerParts(frame);
        // The sync 0xFFF9 sets the variable-blocksize bit. The code bytes are kept, and the old
        // number is replaced by the sample number.
        std::string header = std::string("\xFF\xF9", 2) + frame.substr(2, 2) + codedNumber(uint64_t(f.first)) +
                             frame.substr(at, extra);
        header += char(crc8(header));
        // The frame body is everything after the old CRC-8 and before the old 2-byte CRC-16.
        std::string rewritten = header + frame.substr(at + extra + 1, frame.size() - (at + extra + 1) - 2);
        const uint16_t check = crc16(rewritten);
        // The CRC-16 covers the whole new frame and is stored high byte first.
        result += rewritten + char(check >> 8) + char(check);
    }
    // Block bounds are kept to 16 bits each, followed by 6 zero bytes meaning the frame sizes are
    // unknown. Together they replace bytes 8 to 17.
    const std::string sizes{char(least >> 8), char(least), char(most >> 8), char(most), 0, 0, 0, 0, 0, 0};
    return result.replace(8, sizes.size(), sizes);
}

std::string withStreamInfoRate(std::string bytes, uint32_t rate) {
    // Bytes 18 to 20: 20 bits of rate, then 3 of channels and the first bit of the sample size.
    bytes[18] = char(rate >> 12);
    bytes[19] = char(rate >> 4);
    bytes[20] = char((uint8_t(bytes[20]) & 0x0F) | (rate & 15) << 4);
    return bytes;
}

std::string withStreamInfoTotal(std::string bytes, uint64_t samples) {
    // 36 bits: the low 4 bits of byte 21, then bytes 22 to 25.
    bytes[21] = char((uint8_t(bytes[21]) & 0xF0) | int(samples >> 32));
    for (size_t i = 0; i < 4; ++i) bytes[22 + i] = char(samples >> (8 * (3 - i)));
    return bytes;
}

std::string withStreamInfoBlocks(std::string bytes, uint16_t least, uint16_t largest) {
    // Bytes 8 to 11: 16 bits each of the least and the largest block.
    const std::string sizes{char(least >> 8), char(least), char(largest >> 8), char(largest)};
    // Only the block bounds change; the frame-size fields after them are left as they were.
    return bytes.replace(8, sizes.size(), sizes);
}

std::string withStreamInfoBits(std::string bytes, int bits) {
    // 5 bits of the sample size less one: the last bit of byte 20, the first 4 of byte 21.
    const int code = bits - 1;
    // 24 bits gives code 23 = 0b10111: bit 1 goes at the end of byte 20, and 0111 goes in the high
    // nibble of byte 21.
    bytes[20] = char((uint8_t(bytes[20]) & 0xFE) | code >> 4);
    bytes[21] = char((uint8_t(bytes[21]) & 0x0F) | (code & 15) << 4);
    return bytes;
}

std::string withOverflowingFrame(const std::string& bytes, const FlacFrame& frame, int bits) {
    // Works on a copy of the frame. Only its first subframe is changed.
    std::string f = bytes.substr(frame.start, frame.end - frame.start);
    const auto [number, extra] = headerParts(f);
    const size_t at = number + extra + 1; // past the CRC-8
    // The subframe header: a zero bit, 6 bits of type (001xxx: fixed, of order xxx), the wasted-bits flag.
    const int type = (uint8_t(f[at]) >> 1) & 0x3F, order = type & 7;
    // Only a fixed subframe of order 2 or more, with no wasted bits, is changed; anything else
    // gives "". `bits` must be this subframe's sample size so the new bits land on the old warm-up
    // bits.
    if ((type & 0x38) != 0x08 || order < 2 || (uint8_t(f[at]) & 1) != 0) return "";
    // Warm-up samples of `bits` each, most significant first: the least, then the greatest.
    std::vector<bool> warm;
    for (int i = 0; i < order; ++i)
        for (int b = bits - 1; b >= 0; --b) warm.push_back(i == 0 ? b == bits - 1 : b != bits - 1);
    for (size_t i = 0; i < warm.size(); ++i) {
        // Warm-up bits start in the byte after the subframe header: i = 0 is bit 7 of byte at + 1.
        char& byte = f[at + 1 + i / 8];
        const int bit = 7 - int(i % 8);
        byte = char(warm[i] ? byte | (1 << bit) : byte & ~(1 << bit));
    }
    // The header is unchanged, so its CRC-8 still holds; only the CRC-16 over everything but its
    // own 2 bytes is recomputed.
    const uint16_t check = crc16(f.substr(0, f.size() - 2));
    f[f.size() - 2] = char(check >> 8);
    f[f.size() - 1] = char(check);
    // The frame keeps its length, so the offsets of every later frame still hold.
    return std::string(bytes).replace(frame.start, f.size(), f);
}

} // namespace host::testutil
