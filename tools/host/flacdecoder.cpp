#include "tools/host/flacdecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "tools/host/flacframe.h"

namespace host {
namespace {

// Where the decoder stands after going back to a frame it ran out of bytes in: past its sync code.
constexpr uint64_t kSyncSearchBack = 4;

// What a report says of the frame at `place` ("at byte 4321 (after sample 4096)"); the last
// frame's lost sync is that frame's damage, anywhere else it may be bytes that are no frame.
std::string reported(FLAC__StreamDecoderErrorStatus status, const std::string& place, bool last) {
    const std::string frame = std::string(last ? "its last FLAC frame " : "its FLAC frame ") + place;
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
        return last ? frame + " does not decode" : "its FLAC stream loses sync " + place;
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
        return frame + " has a damaged header";
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        return frame + " fails its CRC check";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
        return frame + " does not decode (it uses codes reserved for later versions)";
    default:
        return frame + " does not decode";
    }
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// The decoder's callbacks, each passing on to the decoder it was given.
struct FlacDecoder::Callbacks {
    static FlacDecoder& of(void* self) { return *static_cast<FlacDecoder*>(self); }

    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte out[], size_t* bytes,
                                              void* self) {
        FlacDecoder& d = of(self);
        *bytes = d.bytes_.read(out, *bytes);
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 to, void* self) {
        FlacDecoder& d = of(self);
        return d.bytes_.seek(int64_t(to), SEEK_SET) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                    : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* self) {
        *at = FLAC__uint64(of(self).bytes_.at);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* size, void* self) {
        *size = FLAC__uint64(of(self).bytes_.size);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eof(const FLAC__StreamDecoder*, void* self) { return of(self).bytes_.atEnd(); }

    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* self) {
        FlacDecoder& d = of(self);
        try {
            return d.take(frame, buffer);
        } catch (...) { // not through the decoder's C frames: passed on once it returns
            d.failure_ = std::current_exception();
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
    }
    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self) {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        FlacDecoder& d = of(self);
        const FLAC__StreamMetadata_StreamInfo& info = block->data.stream_info;
        d.info_ = true;
        d.channels_ = int(info.channels);
        d.rate_ = int(info.sample_rate);
        d.bits_ = int(info.bits_per_sample);
        d.leastBlock_ = info.min_blocksize;
        d.largestBlock_ = info.max_blocksize;
        d.total_ = info.total_samples;
        d.signed_ = std::any_of(std::begin(info.md5sum), std::end(info.md5sum), [](FLAC__byte b) { return b != 0; });
    }
    // A decoder that runs out of bytes inside a frame reports lost sync and goes back to the
    // frame's first bytes to look for sync from there; damage it reports where it meets it.
    static void error(const FLAC__StreamDecoder* decoder, FLAC__StreamDecoderErrorStatus status, void* self) {
        FlacDecoder& d = of(self);
        if (d.report_.made) return; // the first says where the damage begins
        FLAC__uint64 at = 0;
        const bool ranOut = d.positions_ && status == FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC &&
                            FLAC__stream_decoder_get_decode_position(decoder, &at) && at > d.lastEnd_ &&
                            at <= d.lastEnd_ + kSyncSearchBack;
        d.report_ = {true, status, ranOut, d.lastEnd_, d.lastPage_, d.next_};
    }
};

FlacDecoder::~FlacDecoder() {
    if (decoder_) FLAC__stream_decoder_delete(decoder_);
}

bool FlacDecoder::open(const FileRange& bytes, std::optional<uint32_t> oggSerial, std::string& error) {
    bytes_ = bytes;
    bytes_.at = 0;
    ogg_ = oggSerial.has_value();
    decoder_ = FLAC__stream_decoder_new();
    if (decoder_ == nullptr) throw std::bad_alloc();
    FLAC__stream_decoder_set_md5_checking(decoder_, true);
    if (ogg_) FLAC__stream_decoder_set_ogg_serial_number(decoder_, long(*oggSerial));
    using C = Callbacks;
    const FLAC__StreamDecoderInitStatus init =
        ogg_ ? FLAC__stream_decoder_init_ogg_stream(decoder_, C::read, C::seek, C::tell, C::length, C::eof, C::write,
                                                    C::metadata, C::error, this)
             : FLAC__stream_decoder_init_stream(decoder_, C::read, C::seek, C::tell, C::length, C::eof, C::write,
                                                C::metadata, C::error, this);
    if (init == FLAC__STREAM_DECODER_INIT_STATUS_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        error = std::string("its FLAC decoder cannot start (") + FLAC__StreamDecoderInitStatusString[init] + ")";
        return false;
    }
    const bool read = FLAC__stream_decoder_process_until_end_of_metadata(decoder_);
    if (failure_) std::rethrow_exception(failure_);
    if (FLAC__stream_decoder_get_state(decoder_) == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR)
        throw std::bad_alloc();
    if (!read || report_.made || !info_) {
        error = report_.made && report_.status != FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA
                    ? "its FLAC stream holds no frame it could decode"
                    : "its FLAC metadata is damaged";
        return false;
    }
    if (rate_ == 0) {
        error = "its header gives a sample rate of 0 Hz";
        return false;
    }
    // Byte places come from the decoder's position, which an Ogg stream does not give.
    FLAC__uint64 at = 0;
    positions_ = !ogg_ && FLAC__stream_decoder_get_decode_position(decoder_, &at);
    lastEnd_ = at;
    if (ogg_) {
        packets_ = std::make_unique<ogg::FlacPackets>(bytes, *oggSerial);
        nextPacket();
    }
    return true;
}

// In Ogg: the packet due is where the next frame is.
void FlacDecoder::nextPacket() {
    const ogg::FlacPackets::Frame* due = packets_->due();
    if (!due) return; // past the last: a report names the last place
    lastEnd_ = uint64_t(due->at);
    lastPage_ = due->page;
}

// A frame's place in words ("at byte 4321", in Ogg "at byte 4321 on page 3"), "" where unknown.
std::string FlacDecoder::place(uint64_t at, uint32_t page) const {
    if (!positions_ && !ogg_) return "";
    return "at byte " + std::to_string(at) + (ogg_ ? " on page " + std::to_string(page) : "");
}

std::string FlacDecoder::where(uint64_t at, uint32_t page, int64_t sample) const {
    const std::string after = "after sample " + std::to_string(sample), here = place(at, page);
    return here.empty() ? after : here + " (" + after + ")";
}

// The number libFLAC gives a frame whose header is `header`: a variable block's first sample; a
// fixed block's frame number times the block size where STREAMINFO gives one size, else the frame number.
uint64_t FlacDecoder::numberOf(const flac::FrameHeader& header) const {
    return header.variable || leastBlock_ != largestBlock_ ? header.number : header.number * largestBlock_;
}

// What the first report since the last frame taken says, of a frame that ends before `limit` (a
// frame whose CRC holds fails only for what it codes) or of the last frame.
std::string FlacDecoder::reportedDamage(bool last, uint64_t limit) const {
    const std::string place = where(report_.at, report_.page, report_.sample);
    if (report_.status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH && positions_ &&
        flac::crcHolds(bytes_, int64_t(report_.at), int64_t(limit)))
        return std::string(last ? "its last FLAC frame " : "its FLAC frame ") + place +
               " does not decode, though its CRC holds: its samples overflow the " + std::to_string(bits_) +
               " bits its header gives";
    return reported(report_.status, place, last);
}

// A frame that does not start where the one before ended, by its first sample or, numbered by
// frame, by its number.
std::string FlacDecoder::outOfSequence(uint64_t number, bool byFrame) const {
    const std::string here = place(lastEnd_, lastPage_);
    const std::string frame = "its FLAC frame " + (here.empty() ? here : here + " ");
    if (byFrame)
        return frame + "is numbered as frame " + std::to_string(number) + ", where frame " + std::to_string(taken_) +
               " was due (a frame " + (int64_t(number) < taken_ ? "repeated)" : "missing)");
    return frame + "starts at sample " + std::to_string(number) + ", where sample " + std::to_string(next_) +
           " was due (a frame " + (int64_t(number) < next_ ? "repeated)" : "missing)");
}

// The frame held back was real: it is given out.
void FlacDecoder::release() {
    if (readyAt_ >= ready_.size) {
        std::swap(ready_, held_);
        readyAt_ = 0;
    } else {
        ready_.samples.insert(ready_.samples.end(), held_.samples.begin(), held_.samples.end());
        ready_.size += held_.size;
    }
    held_.size = 0;
}

void FlacDecoder::damaged(const std::string& what) {
    if (stop_.kind == Stop::none) stop_ = {Stop::damaged, what};
}

FLAC__StreamDecoderWriteStatus FlacDecoder::take(const FLAC__Frame* frame, const FLAC__int32* const buffer[]) {
    constexpr auto abort = FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    if (stop_.kind != Stop::none) return abort;
    const FLAC__FrameHeader& h = frame->header;
    FLAC__uint64 end = 0;
    if (positions_) FLAC__stream_decoder_get_decode_position(decoder_, &end);
    auto frameAt = [&] { return "its FLAC frame " + where(lastEnd_, lastPage_, next_); };
    const bool madeUp = positions_ && held_.size > 0 && end == held_.end;
    uint64_t number =
        h.number_type == FLAC__FRAME_NUMBER_TYPE_FRAME_NUMBER ? h.number.frame_number : h.number.sample_number;
    // In Ogg the frame is the packet due, unless the decoder made it up: then the packet due is
    // the frame after a gap, and its number says so (by frame where its header says so).
    std::optional<bool> numbered;
    bool madeUpHere = false;
    if (const ogg::FlacPackets::Frame* packet = ogg_ ? packets_->due() : nullptr; packet && packet->header) {
        const uint64_t coded = numberOf(*packet->header);
        madeUpHere = coded != number || packet->header->blockSize != h.blocksize;
        number = coded;
        numbered = !packet->header->variable && leastBlock_ != largestBlock_;
    }
    const bool byFrame = leastBlock_ != largestBlock_ && number == uint64_t(taken_) && number != uint64_t(next_);
    const bool numberedByFrame = numbered.value_or(byFrame_ || byFrame);
    if (report_.made)
        damaged(reportedDamage(false, end));
    // A frame followed by another (without damage between them) is not the last.
    else if (!madeUp && held_.size > 0 && held_.size < leastBlock_)
        damaged("its FLAC frame " + where(held_.start, held_.page, held_.first) + " holds " + plural(int64_t(held_.size), "sample", "samples") +
                ", fewer than the " + std::to_string(leastBlock_) + " its header gives every frame but the last");
    else if (madeUpHere)
        damaged(outOfSequence(number, numberedByFrame));
    else if (int(h.sample_rate) != rate_)
        damaged(frameAt() + " gives a sample rate of " + std::to_string(h.sample_rate) + " Hz, where its header gives " +
                std::to_string(rate_) + " Hz");
    else if (int(h.channels) != channels_)
        damaged(frameAt() + " holds " + plural(h.channels, "channel", "channels") + ", where its header gives " +
                std::to_string(channels_));
    else if (int(h.bits_per_sample) != bits_)
        damaged(frameAt() + " holds " + std::to_string(h.bits_per_sample) + "-bit samples, where its header gives " +
                std::to_string(bits_) + "-bit");
    else if (largestBlock_ > 0 && h.blocksize > largestBlock_)
        damaged(frameAt() + " holds " + std::to_string(h.blocksize) + " samples, more than the " +
                std::to_string(largestBlock_) + " its header allows a frame");
    else if (number != uint64_t(next_) && !byFrame)
        damaged(outOfSequence(number, numberedByFrame));
    else if (madeUp) // the frame read is the one after those the decoder made up
        damaged("its FLAC frame at byte " + std::to_string(held_.start) + " starts at sample " +
                std::to_string(held_.first + int64_t(held_.size)) + ", where sample " + std::to_string(held_.first) +
                " was due (a frame missing)");
    else if (total_ > 0 && uint64_t(next_) + h.blocksize > total_)
        damaged(frameAt() + " runs past the " + std::to_string(total_) + " samples its header promises");
    // The frame held until now was real, unless the decoder made it up: it is given out.
    if (!madeUp) release();
    byFrame_ = byFrame_ || byFrame;
    if (stop_.kind != Stop::none) return abort;

    const size_t channels = size_t(channels_);
    held_.first = next_;
    held_.size = h.blocksize;
    held_.start = lastEnd_;
    held_.page = lastPage_;
    held_.end = end;
    held_.samples.resize(size_t(h.blocksize) * channels);
    const float scale = std::ldexp(1.0f, -(bits_ - 1));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < h.blocksize; ++i) held_.samples[i * channels + c] = float(buffer[c][i]) * scale;
    next_ += h.blocksize;
    ++taken_;
    lastEnd_ = end;
    if (ogg_) {
        packets_->taken();
        nextPacket();
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Whether the bytes after the last frame taken begin as a frame does (perhaps only its first byte).
bool FlacDecoder::lastBytesBeginAFrame() {
    if (!positions_) return false;
    FileRange tail = bytes_;
    uint8_t b[2];
    const size_t n = tail.seek(int64_t(lastEnd_), SEEK_SET) ? tail.read(b, 2) : 0;
    return n > 0 && b[0] == flac::kSync && (n == 1 || (b[1] & 0xFE) == flac::kSyncNext);
}

void FlacDecoder::endOfStream() {
    ended_ = true;
    // Bytes after the last frame that begin as a frame does: a frame the decoder ran out of bytes
    // in (or whose header was cut, which it takes for the end), or one it found damaged.
    if (lastBytesBeginAFrame()) {
        if (!report_.made || report_.ranOut) {
            stop_ = {Stop::cut, "its last FLAC frame is cut short, after frame " + std::to_string(next_)};
        } else if (!flac::headerAfter(bytes_, int64_t(report_.at))) {
            damaged(reportedDamage(true, uint64_t(bytes_.size)));
        } else {
            // Frames follow, and none decoded: a frame that takes its sample size from STREAMINFO
            // decodes at none other, so every such frame fails alike when STREAMINFO's is wrong
            // (read too narrow they lose sync; too wide, they meet codes no version uses first).
            const std::optional<flac::FrameHeader> header = flac::headerAt(bytes_, int64_t(report_.at));
            const bool misread = report_.status == FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC ||
                                 report_.status == FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM;
            if (misread && header && header->sampleSizeCode == 0)
                damaged("its FLAC frames from byte " + std::to_string(report_.at) + " (after sample " +
                        std::to_string(report_.sample) + ") on do not decode as the " + std::to_string(bits_) +
                        "-bit samples its header gives");
            else
                damaged(reportedDamage(false, uint64_t(bytes_.size)));
        }
    } else if (ogg_ && report_.made) { // a packet after the last frame that is none
        damaged(reportedDamage(true, uint64_t(bytes_.size)));
    }
    release(); // the last frame was real
    // The decoder checks the signature at its finish; a stream that stopped short cannot match it.
    const bool matches = FLAC__stream_decoder_finish(decoder_);
    if (stop_.kind == Stop::none && signed_ && !matches && (total_ == 0 || uint64_t(next_) == total_))
        damaged("its decoded audio does not match the MD5 signature in its header");
}

void FlacDecoder::decodeMore() {
    while (readyAt_ >= ready_.size && !ended_ && stop_.kind == Stop::none) {
        const bool decoded = FLAC__stream_decoder_process_single(decoder_);
        if (failure_) std::rethrow_exception(failure_);
        const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder_);
        if (state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM) {
            endOfStream();
            return;
        }
        if (!decoded || state == FLAC__STREAM_DECODER_ABORTED || state > FLAC__STREAM_DECODER_END_OF_STREAM) {
            damaged("its FLAC stream does not decode " + where(lastEnd_, lastPage_, next_) + " (" +
                    FLAC__StreamDecoderStateString[state] + ")");
            ended_ = true;
        }
    }
}

size_t FlacDecoder::read(float* interleaved, size_t frames) {
    const size_t channels = size_t(channels_);
    size_t done = 0;
    while (done < frames) {
        if (readyAt_ < ready_.size) {
            const size_t n = std::min(frames - done, ready_.size - readyAt_);
            std::copy_n(ready_.samples.begin() + long(readyAt_ * channels), n * channels, interleaved + done * channels);
            readyAt_ += n;
            done += n;
            continue;
        }
        if (ended_ || stop_.kind != Stop::none) break;
        decodeMore();
    }
    return done;
}

} // namespace host
