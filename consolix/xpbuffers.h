#pragma once
// The state that the picture reader (xp.h) keeps between pictures: the inflate state and the
// buffer of inflated bytes. Each console owns one of each, so a picture redrawn on every frame
// allocates only when a larger picture comes.

#include <cstddef>
#include <cstdint>
#include <memory>

struct z_stream_s;

namespace consolix {

struct XPPictureBuffer {
    size_t capacity = 0;
    std::unique_ptr<uint8_t[]> data;
};

// A raw-deflate inflater (no zlib or gzip header), set up once and reset for each picture.
class XPDecompressor {
public:
    XPDecompressor();
    ~XPDecompressor();
    XPDecompressor(const XPDecompressor&) = delete;
    XPDecompressor& operator=(const XPDecompressor&) = delete;

    // Back to the initial state, ready for a new stream.
    void reset();
    z_stream_s* stream() { return stream_.get(); }

private:
    struct Free {
        void operator()(z_stream_s* s) const;
    };
    std::unique_ptr<z_stream_s, Free> stream_;
};

} // namespace consolix
