#pragma once
// A stream of audio decoded from a run of a file's bytes (filerange.h), as interleaved 32-bit
// floats: one decoder for each kind of file corvane-host reads (its own library's), so that every
// fault a decoder reports is named where it is instead of ending the audio early unseen.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Why a stream ended before its end.
struct Stop {
    enum Kind {
        none,
        cut,     // the file ends inside the stream
        damaged, // the stream's bytes are wrong (the decoder says so, or its structure does)
    };
    Kind kind = none;
    std::string what; // where and what, to follow "F is truncated: " or "F is damaged: "
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // The frames the stream's header promises; -1 when it does not tell.
    virtual int64_t promised() const = 0;
    // The frames the file holds, when that is known before decoding (uncompressed data); else -1.
    virtual int64_t held() const { return -1; }
    // Up to `frames` frames; fewer only where the stream ends, or stops (`stop()` says why). A
    // stream that ends checks its end as far as its format can (a FLAC's signature of its audio).
    virtual size_t read(float* interleaved, size_t frames) = 0;
    const Stop& stop() const { return stop_; }

protected:
    Stop stop_;
};

} // namespace host
