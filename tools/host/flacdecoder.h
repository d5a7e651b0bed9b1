#pragma once
// FLAC through libFLAC's stream decoder, in its own file or in Ogg.
//
// The file: "fLaC" (perhaps behind an ID3v2 tag, which the decoder passes over), metadata blocks
// with STREAMINFO first (block sizes, rate, channels, bits per sample, the total of samples, 0 when
// the encoder could not go back to write it, and an MD5 signature of the audio, zeros likewise),
// then frames: a header (sync 0xFFF8 for a fixed block size, 0xFFF9 for a variable one; codes for
// the block size, rate, channels and sample size; the frame's number or its first sample's; a
// CRC-8), a subframe for each channel, and a CRC-16 of the whole frame.
//
// The decoder reports what it finds wrong (lost sync, a damaged header, a CRC that fails, codes
// reserved for later versions) and goes on: it writes a silent frame in place of one whose CRC
// fails, and one for a frame missing between two it decoded, without a report. So a frame is
// taken only when no report came since the one before, when it starts where the one before ended
// (a frame repeated or missing is damage) and when it was read from the file: a frame the decoder
// made up ends where the next one does, so each frame is held back until the next shows it real.
// Every frame agrees with STREAMINFO in rate, channels and sample size and holds no more samples
// than its largest block (every frame but the last no fewer than its least), the frames stop at
// the total STREAMINFO gives, and the audio matches its MD5 signature.
//
// A frame's number is its first sample's, but in a stream of fixed block size whose STREAMINFO
// gives a least block unlike its largest (legal, and what some tools write) libFLAC leaves it the
// frame's own number: either is taken where it is due.
//
// In Ogg the decoder's position counts Ogg bytes, and the frames it makes up cannot be told by it:
// the packets are read beside it (oggflacpackets.h), each frame taken is the packet due, numbered
// by its own header, and places are named by the packet's byte and page.
//
// The end: after the last frame, bytes that begin as a frame does are a frame cut short (the
// decoder ran out of bytes in it, or took a header cut short for the end of the stream, without a
// report) or a frame damaged (it reported what it met); other bytes (an ID3v1 tag, padding) are
// passed over.
//
// Samples are scaled by 2^-(bits - 1), as libsndfile scales them: a 16-bit file reads the same.

#include <FLAC/stream_decoder.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "tools/host/decoder.h"
#include "tools/host/filerange.h"
#include "tools/host/flacframe.h"
#include "tools/host/oggflacpackets.h"

namespace host {

class FlacDecoder final : public Decoder {
public:
    FlacDecoder() = default;
    ~FlacDecoder() override;
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;

    // Reads the metadata of the FLAC file in `bytes`, or of the Ogg FLAC stream of serial
    // `oggSerial` there. False with why (to follow "cannot read F: ") when it is none.
    bool open(const FileRange& bytes, std::optional<uint32_t> oggSerial, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    int64_t promised() const override { return total_ > 0 ? int64_t(total_) : -1; }
    size_t read(float* interleaved, size_t frames) override;

private:
    struct Callbacks;
    struct Frame {
        int64_t first = 0; // its first sample
        size_t size = 0;   // frames
        uint64_t start = 0, end = 0; // bytes
        uint32_t page = 0;           // in Ogg: the page it begins on
        std::vector<float> samples;
    };
    // What the decoder reported since the last frame taken.
    struct Report {
        bool made = false;
        FLAC__StreamDecoderErrorStatus status{};
        bool ranOut = false; // the decoder ran out of bytes in the frame
        uint64_t at = 0;    // bytes: where the frame after the last taken begins
        uint32_t page = 0;  // in Ogg: the page it begins on
        int64_t sample = 0;
    };

    void decodeMore();
    void release();
    void endOfStream();
    FLAC__StreamDecoderWriteStatus take(const FLAC__Frame* frame, const FLAC__int32* const buffer[]);
    bool lastBytesBeginAFrame();
    std::string place(uint64_t at, uint32_t page) const;
    std::string where(uint64_t at, uint32_t page, int64_t sample) const;
    uint64_t numberOf(const flac::FrameHeader& header) const;
    void nextPacket();
    std::string reportedDamage(bool last, uint64_t limit) const;
    std::string outOfSequence(uint64_t number, bool byFrame) const;
    void damaged(const std::string& what);

    FLAC__StreamDecoder* decoder_ = nullptr;
    FileRange bytes_;
    bool ogg_ = false, positions_ = false, ended_ = false;
    bool info_ = false, signed_ = false; // STREAMINFO came; it carries an MD5 signature
    int channels_ = 0, rate_ = 0, bits_ = 0;
    uint32_t leastBlock_ = 0, largestBlock_ = 0;
    uint64_t total_ = 0;
    int64_t next_ = 0;      // the sample due
    int64_t taken_ = 0;     // frames
    bool byFrame_ = false;  // frames are numbered by frame, not by first sample
    uint64_t lastEnd_ = 0;  // bytes: the end of the last frame taken (first, of the metadata); in
                            // Ogg, where the packet due begins
    uint32_t lastPage_ = 0; // in Ogg: the page the packet due begins on
    std::unique_ptr<ogg::FlacPackets> packets_; // in Ogg
    Frame held_, ready_;    // the last frame decoded, held back; the one before, given out
    size_t readyAt_ = 0;    // frames of `ready_` given out
    Report report_;
    std::exception_ptr failure_; // thrown in a callback, passed on once the decoder returns
};

} // namespace host
