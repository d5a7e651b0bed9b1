#pragma once
// Ogg Vorbis through libvorbisfile: one link of a file (a run of pages from the first pages of its
// streams to their last), the first Vorbis stream in it. The decoder reports a gap in the pages
// it reads (a hole) and a link it cannot follow; both are damage, named by the sample they come
// after. Damage the pages show (checksums, page numbers) is found before by the page walk
// (oggpages.h), which names the page.

#include <vorbis/vorbisfile.h>

#include "tools/host/decoder.h"
#include "tools/host/filerange.h"

namespace host {

class VorbisDecoder final : public Decoder {
public:
    VorbisDecoder() = default;
    ~VorbisDecoder() override;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Reads the headers of the stream in `bytes`; its length counts when `ended` (the stream
    // reaches its last page: a cut one's last position is only where the cut fell). False with why
    // (to follow "cannot read F: ") when it is no Vorbis stream this reads.
    bool open(const FileRange& bytes, bool ended, std::string& error);

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    int64_t promised() const override { return promised_; }
    size_t read(float* interleaved, size_t frames) override;

private:
    struct Callbacks;
    FileRange bytes_;
    OggVorbis_File file_{};
    bool opened_ = false;
    int channels_ = 0, rate_ = 0;
    int64_t promised_ = -1, decoded_ = 0;
};

} // namespace host
