/*
 * Decodes one Ogg Vorbis stream held in a FileRange by handing libvorbisfile callbacks that read,
 * seek and tell within that range. `open` rewinds the range, reads the headers and records the
 * channel count, rate and promised length. `read` then pulls planar float blocks and interleaves
 * them until the request is filled, the stream ends or damage is met. Damage is kept in `stop_`,
 * so every later `read` returns 0 at once. The destructor releases libvorbisfile's state only once
 * `open` got past `ov_open_callbacks`.
 */
#include "tools/host/vorbisdecoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

namespace host {

struct VorbisDecoder::Callbacks {
    static FileRange& of(void* self) { return static_cast<VorbisDecoder*>(self)->bytes_; }
    static size_t read(void* out, size_t size, size_t count, void* self) {
        // Byte counts become whole items the way fread counts them; a zero item size answers 0 so
        // nothing divides by zero.
        return size == 0 ? 0 : of(self).read(out, size * count) / size;
    }
    // libvorbisfile wants 0 for a successful seek and -1 for a failed one.
    static int seek(void* self, ogg_int64_t offset, int whence) { return of(self).seek(offset, whence) ? 0 : -1; }
    static long tell(void* self) { return long(of(self).at); }
};

VorbisDecoder::~VorbisDecoder() {
    if (opened_) ov_clear(&file_);
}

bool VorbisDecoder::open(const FileRange& bytes, bool ended, std::string& error) {
    bytes_ = bytes;
    bytes_.at = 0;
    // There is no close callback: the decoder keeps the range, and ov_clear has nothing to close.
    const ov_callbacks callbacks{Callbacks::read, Callbacks::seek, nullptr, Callbacks::tell};
    const int status = ov_open_callbacks(this, &file_, nullptr, 0, callbacks);
    if (status != 0) {
        // ov_open_callbacks clears what it made when it fails.
        error = status == OV_EBADHEADER ? "its Vorbis headers are damaged"
                : status == OV_EVERSION ? "its Vorbis stream is of a version this does not read"
                                        : "its Vorbis stream does not decode";
        return false;
    }
    // Set before the header checks below, so a stream rejected there is still cleared by the
    // destructor.
    opened_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX) {
        error = "its Vorbis headers are damaged";
        return false;
    }
    channels_ = info->channels;
    rate_ = int(info->rate);
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    // A length counts only for a stream that reaches its end and whose total libvorbisfile knows;
    // otherwise -1.
    promised_ = ended && total >= 0 ? int64_t(total) : -1;
    return true;
}

size_t VorbisDecoder::read(float* interleaved, size_t frames) {
    const size_t channels = size_t(channels_);
    size_t done = 0;
    while (done < frames && stop_.kind == Stop::none) {
        float** pcm = nullptr;
        int link = 0;
        // Each request is capped at 2^20 frames so the count fits the library's int.
        const long n = ov_read_float(&file_, &pcm, int(std::min<size_t>(frames - done, 1u << 20)), &link);
        if (n == 0) break;
        const vorbis_info* info = n > 0 ? ov_info(&file_, link) : nullptr;
        // A later link whose channel count differs from the first would not fit the interleaved
        // layout, so it is taken as damage.
        if (n < 0 || info == nullptr || info->channels != channels_) {
            // `decoded_` counts frames over every call, so the message names the frame the damage
            // follows, e.g. "after sample 44100".
            const std::string after = "after sample " + std::to_string(decoded_);
            stop_ = {Stop::damaged, n == OV_HOLE ? "its Vorbis stream has a gap " + after
                                                 : "its Vorbis stream does not decode " + after};
            break;
        }
        // libvorbisfile hands one array per channel; in stereo, frame 3 of the right channel goes
        // to index 3·2+1 = 7.
        for (size_t i = 0; i < size_t(n); ++i)
            for (size_t c = 0; c < channels; ++c) interleaved[(done + i) * channels + c] = pcm[c][i];
        done += size_t(n);
        decoded_ += n;
    }
    return done;
}

} // namespace host
