#pragma once
// Audio files through libsndfile, streamed a block at a time: samples are 32-bit floats with
// the channels interleaved, as libsndfile moves them, so that a file of any length takes the
// same memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/flacframes.h"
#include "tools/host/render.h"

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace host {

class OutputFile;
namespace ogg {
struct Layout;
}

// Reads any file libsndfile reads (WAV also in its extensible form, AIFF, FLAC, Ogg, ...).
//
// A file must hold all it promises: the frames its header counts, every Ogg stream up to its last
// page, a FLAC of unknown length whole frames to its end. A damaged file is refused as a cut one
// is: an Ogg page whose checksum fails or a stream that skips page numbers, a FLAC frame that
// does not decode. A chained Ogg file plays every link in turn (each is opened on its own:
// libsndfile plays the first alone), when they agree in channels and rate; a link of several
// streams at once (multiplexed) plays its first, as libsndfile does, and says so in `note`. With
// `allowTruncated` a cut or damaged file plays as far as it decodes.
class AudioFileReader : public FrameSource {
public:
    AudioFileReader();
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens and checks the file: a regular file that libsndfile reads, holding at least one
    // frame, and holding all the frames it promises unless `allowTruncated`.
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
    // A run of the file that libsndfile opens on its own: the whole file, or one link of a chain.
    struct Part {
        int64_t begin = 0, end = 0; // bytes
        bool whole = true;          // holds all it promises
        int64_t frames = 0;
    };
    bool openPart(size_t index, SF_INFO& info, std::string& error);
    bool checkHeader(const SF_INFO& info, std::string& error);
    bool holdsWhatItPromises(uint64_t promised, uint64_t held, std::string& error);
    bool checkOggPages(const ogg::Layout& layout, std::string& error);
    bool measureOggLinks(const ogg::Layout& layout, std::string& error);
    bool checkFlacLength(std::string& error);
    bool measureUnknownLength(std::string& error);
    int64_t countFrames();
    std::string truncated(const std::string& why) const;
    std::string damaged(const std::string& why) const;
    std::string flacStop(int64_t at) const;

    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    std::string path_, error_, note_;
    int channels_ = 0, sampleRate_ = 0, format_ = 0;
    int64_t frames_ = 0, position_ = 0;
    std::vector<Part> parts_;
    size_t part_ = 0;
    int64_t partPosition_ = 0;
    struct Range;
    std::unique_ptr<Range> range_; // the bytes of the open part, when it is not the whole file
    bool allowTruncated_ = false;
    flac::Ending flacEnding_; // of a FLAC file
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
