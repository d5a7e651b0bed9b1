#pragma once
// Audio files through libsndfile, streamed a block at a time: samples are 32-bit floats with
// the channels interleaved, as libsndfile moves them, so that a file of any length takes the
// same memory.

#include <cstdint>
#include <string>

#include "tools/host/render.h"

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace host {

class OutputFile;

// Reads any file libsndfile reads (WAV also in its extensible form, AIFF, FLAC, Ogg, ...).
class AudioFileReader : public FrameSource {
public:
    AudioFileReader() = default;
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens and checks the file: a regular file that libsndfile reads, holding at least one
    // frame, and holding all the frames its header promises unless `allowTruncated` (a cut
    // file then plays as far as it goes; a stream cut before its last page, which tells no
    // length, is decoded once to count what is there).
    bool open(const std::string& path, bool allowTruncated, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return sampleRate_; }
    int64_t frames() const override { return frames_; }
    size_t read(float* interleaved, size_t frames) override;
    const std::string& error() const override { return error_; }

private:
    static constexpr int kCountingFrames = 4096;
    bool openStream(SF_INFO& info, std::string& error);
    int64_t countFrames();

    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    std::string path_, error_;
    int channels_ = 0, sampleRate_ = 0;
    int64_t frames_ = 0, position_ = 0;
    bool allowTruncated_ = false;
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
