/*
 * Decodes the audio of a FileRange that the decoder keeps as its own copy, through libsndfile's
 * virtual I/O callbacks, which read, seek and tell on that copy. open first patches the copy's
 * bytes (placeholder size fields and an ALAC flags field) before libsndfile parses the header.
 * When the encoding has a fixed frame size, it then takes the promised and held frame counts from
 * the hand-read extent. read decodes interleaved floats, counts the frames delivered and records a
 * cut-short block as the stop reason.
 */
#include "tools/host/sndfiledecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {
namespace {

// Bytes per sample of the uncompressed encodings whose length the header tells; 0 for others.
int bytesPerSample(int format) {
    // Only the encoding bits count, not the container's, so a WAV or AIFF of 16-bit PCM both give
    // 2; compressed encodings give 0 and keep libsndfile's own frame count.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The pointer handed to sf_open_virtual in open is the decoder's bytes_, so each callback works on
// that FileRange and its position `at`.
FileRange& rangeOf(void* self) { return *static_cast<FileRange*>(self); }

SF_VIRTUAL_IO virtualIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* self) -> sf_count_t { return rangeOf(self).size; };
    // Answers the new position, or -1 when the range refuses the seek.
    io.seek = [](sf_count_t offset, int whence, void* self) -> sf_count_t {
        return rangeOf(self).seek(offset, whence) ? rangeOf(self).at : -1;
    };
    io.read = [](void* out, sf_count_t count, void* self) -> sf_count_t {
        return sf_count_t(rangeOf(self).read(out, size_t(count)));
    };
    // The file is opened in SFM_READ only, so every write is refused with 0 bytes.
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* self) -> sf_count_t { return rangeOf(self).at; };
    return io;
}

} // namespace

SndfileDecoder::~SndfileDecoder() {
    if (file_) sf_close(file_);
}

bool SndfileDecoder::open(const FileRange& bytes, const std::optional<DataExtent>& extent, std::string& error) {
    bytes_ = bytes;
    // Reading restarts from the range's first byte, whatever position the caller's range had.
    bytes_.at = 0;
    // A placeholder reads as the size the data takes to the end of the file, where the field holds it.
    if (extent && extent->unknownSize) {
        // For example, 1000 available bytes with sizeCounts 36 give 1036; a 4-byte field is
        // patched only while the sum fits in 32 bits, and an 8-byte field always is.
        const uint64_t size = extent->availableBytes + extent->sizeCounts;
        if (extent->sizeBytes == 8 || size <= 0xFFFFFFFFu)
            bytes_.patch(int64_t(extent->sizeAt) - bytes_.begin, size, size_t(extent->sizeBytes), extent->bigEndian);
    }
    // sizeAt and alacFlagsAt are offsets in the whole file, so subtracting the range's begin gives
    // the offset within the range.
    if (extent && extent->alacFlagsAt != 0) bytes_.patch(int64_t(extent->alacFlagsAt) - bytes_.begin, extent->alacFlags, 4, true);
    // Built on the first open and shared by every decoder, since the callbacks hold no state of
    // their own.
    static SF_VIRTUAL_IO io = virtualIo();
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, &bytes_);
    if (file_ == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    // An unknown frame count (SF_COUNT_MAX) becomes -1.
    promised_ = info.frames == SF_COUNT_MAX ? -1 : int64_t(info.frames);
    const uint64_t frameBytes = uint64_t(bytesPerSample(info.format)) * uint64_t(info.channels);
    if (extent && frameBytes > 0) { // a header may declare any size
        // For example, 4000 declared bytes of 16-bit stereo (4 bytes a frame) promise 1000 frames;
        // the clamp keeps a huge declared size from overflowing int64_t.
        promised_ = int64_t(std::min<uint64_t>(extent->declaredBytes / frameBytes, INT64_MAX));
        held_ = int64_t(std::min<uint64_t>(extent->availableBytes / frameBytes, INT64_MAX));
    }
    return true;
}

size_t SndfileDecoder::read(float* interleaved, size_t frames) {
    const sf_count_t got = sf_readf_float(file_, interleaved, sf_count_t(frames));
    const size_t done = got > 0 ? size_t(got) : 0;
    // decoded_ is the running total that the cut message reports as the last good frame.
    decoded_ += int64_t(done);
    // A decoder that stops on an error met a block cut short.
    if (done < frames && sf_error(file_) != SF_ERR_NO_ERROR)
        stop_ = {Stop::cut, "its last block of audio is cut short, after frame " + std::to_string(decoded_)};
    return done;
}

} // namespace host
