#pragma once
// Audio files through libsndfile, streamed a block at a time: samples are 32-bit floats with
// the channels interleaved, as libsndfile moves them, so that a file of any length takes the
// same memory.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/audioheader.h"
#include "tools/host/filerange.h"
#include "tools/host/render.h"

typedef struct sf_private_tag SNDFILE;

namespace host {

class Decoder;
struct Stop;
class OutputFile;

// Reads an audio file through its format's own decoder: FLAC (also behind an ID3v2 tag, and in
// Ogg) through libFLAC, Ogg Vorbis through libvorbisfile, Ogg Opus through libopusfile, and what
// else libsndfile reads (WAV also in its extensible form, AIFF, Wave64, CAF, ...) through it.
//
// A file must hold all it promises: the frames its header counts, every Ogg stream up to its last
// page, a FLAC of unknown length whole frames to its end. A damaged file is refused as a cut one
// is, naming the damage and where it is: whatever the decoder reports (a FLAC frame lost, failing
// its CRC, out of sequence or unlike its header, audio unlike its MD5 signature; a gap in an Ogg
// stream), and what the Ogg pages show (a checksum that fails, page numbers that skip, repeat or
// run out of order, positions that go back or are not where the packets end), which the decoders
// pass over. A length that is unknown (a FLAC or a PCM file written to a pipe) is counted,
// decoding the file once before it plays.
//
// A chained Ogg file plays every link in turn (each opened on its own) when they agree in
// channels and rate; a link of several streams at once (multiplexed) plays its first audio
// stream, and says so in `note` when it holds more than one. With `allowTruncated` a cut or
// damaged file plays what decodes before the cut or the first damage.
class AudioFileReader : public FrameSource {
public:
    AudioFileReader();
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens and checks the file: a regular file that a decoder reads, holding at least one frame,
    // and holding all the frames it promises unless `allowTruncated`.
    bool open(const std::string& path, bool allowTruncated, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return sampleRate_; }
    int64_t frames() const override { return frames_; }
    size_t read(float* interleaved, size_t frames) override;
    const std::string& error() const override { return error_; }
    // What a report of the run should say about the input ("" for most files).
    const std::string& note() const { return note_; }

private:
    static constexpr int kCountingFrames = 4096;
    // A run of the file that one decoder reads: the whole file, or one link of a chain.
    struct Part {
        enum class Kind { sndfile, flac, oggFlac, vorbis, opus };
        Kind kind = Kind::sndfile;
        FileRange bytes;
        uint32_t serial = 0;  // of the Ogg stream played
        bool ended = true;    // reaches its end (an Ogg stream its last page)
        bool last = false;    // a cut or damage accepted follows it: nothing after it plays
        int64_t frames = -1;  // to play; -1 until known
    };
    bool openOgg(std::string& error);
    std::unique_ptr<Decoder> decoderFor(const Part& part, std::string& error) const;
    bool measure(Part& part, Decoder& decoder, std::string& error);
    bool startPart(size_t index, std::string& error);
    bool endsHere();
    std::string truncated(const std::string& why) const;
    std::string damaged(const std::string& why) const;
    std::string stopped(const Stop& stop, const Part& part, int64_t promised, int64_t at) const;

    int fd_ = -1;
    std::string path_, error_, note_;
    int channels_ = 0, sampleRate_ = 0;
    int64_t frames_ = 0, position_ = 0;
    std::vector<Part> parts_;
    size_t part_ = 0;
    int64_t partPosition_ = 0;
    std::unique_ptr<Decoder> decoder_; // of the part playing
    std::optional<DataExtent> extent_; // of an uncompressed file, read from its header
    bool allowTruncated_ = false;
    std::vector<float> scratch_; // a frame read past a part's end, to see that it ends there
};

// An output container, chosen by the file name's extension.
struct Container {
    const char* extension; // lower case, without the dot
    int format;            // libsndfile's major format | sample format
    const char* name;
    bool sizesIn32Bits;    // the header counts the sample data in 32 bits: at most 4 GB of it
};

// The container for `path`, or null when its extension names none that corvane-host writes.
const Container* containerFor(const std::string& path);
// The extensions corvane-host writes, for messages: ".wav, .w64, ...".
std::string writtenExtensions();

// Writes into an `OutputFile` (whose temporary file takes the stream), then reads the result
// back before the file may be committed.
class AudioFileWriter : public FrameSink {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Refuses a stream of `frames` that the container cannot count.
    bool open(OutputFile& file, const Container& container, int channels, int sampleRate, int64_t frames,
              std::string& error);
    bool write(const float* interleaved, size_t frames, std::string& error) override;
    // Ends the stream and checks the written file: its channels, rate and frame count must be
    // what was written.
    bool finish(std::string& error);

private:
    SNDFILE* file_ = nullptr;
    OutputFile* output_ = nullptr;
    bool oggPages_ = false; // its serial is made reproducible once written
    int channels_ = 0, sampleRate_ = 0;
    int64_t written_ = 0;
};

} // namespace host
