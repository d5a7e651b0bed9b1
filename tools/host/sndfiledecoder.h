#pragma once
// The containers libsndfile reads (WAV also in its extensible form, AIFF, Wave64, CAF, ...),
// through its virtual I/O on a run of the file's bytes.
//
// libsndfile shortens the frame count of a cut file to what is there without a word, so the
// sample data's extent is read from the header by hand (audioheader.h): what it promises against
// what the file holds. A size that is a writer's placeholder for "unknown" (a stream written to a
// pipe) reads as the size the file holds, so that libsndfile reads the data to the end of the file
// (it takes some placeholders at their word, and finds no audio). A CAF of ALAC whose description
// leaves the sample size to the codec's cookie reads with the size in the description as well.

#include <optional>

#include "tools/host/audioheader.h"
#include "tools/host/decoder.h"
#include "tools/host/filerange.h"

typedef struct sf_private_tag SNDFILE;

namespace host {

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder() = default;
    ~SndfileDecoder() override;
    SndfileDecoder(const SndfileDecoder&) = delete;
    SndfileDecoder& operator=(const SndfileDecoder&) = delete;

    // Opens the file in `bytes`, whose sample data the header gives as `extent` when it was read
    // by hand. False with libsndfile's why (to follow "cannot read F: ").
    bool open(const FileRange& bytes, const std::optional<DataExtent>& extent, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    int64_t promised() const override { return promised_; }
    int64_t held() const override { return held_; }
    size_t read(float* interleaved, size_t frames) override;

private:
    FileRange bytes_;
    SNDFILE* file_ = nullptr;
    int channels_ = 0, rate_ = 0;
    int64_t promised_ = -1, held_ = -1, decoded_ = 0;
};

} // namespace host
