#pragma once
// Ogg Opus through libopusfile: one link of a file, the first Opus stream in it, at 48 kHz (the
// rate Opus decodes at; the rate its header names is only what the encoder was given). The
// decoder reports a gap in the pages it reads (a hole) and a packet that does not decode; both
// are damage, named by the sample they come after. It passes over a packet that is not framed as
// an Opus packet is without a word: libopus's own parser checks each packet first. Damage the
// pages show is found before by the page walk (oggpages.h), which names the page.

#include "tools/host/decoder.h"
#include "tools/host/filerange.h"

struct OggOpusFile;

namespace host {

class OpusDecoder final : public Decoder {
public:
    OpusDecoder() = default;
    ~OpusDecoder() override;
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    // As VorbisDecoder::open.
    bool open(const FileRange& bytes, bool ended, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return kRate; }
    int64_t promised() const override { return promised_; }
    size_t read(float* interleaved, size_t frames) override;

private:
    static constexpr int kRate = 48000;
    struct Callbacks;
    FileRange bytes_;
    OggOpusFile* file_ = nullptr;
    int channels_ = 0;
    int64_t promised_ = -1, decoded_ = 0;
    int64_t badAt_ = -1; // the sample where a packet that does not decode begins
};

} // namespace host
