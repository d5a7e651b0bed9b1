// The `qoiplane` codec: 8-bit grey, optionally with alpha, read as 4-bit nibbles (high nibble of
// each byte first; see qoix_ops.h for the ops). Prediction: the previous luma in the top row,
// below it the rounded-up average of the previous luma and the luma above. A stream that ends
// before the last pixel leaves the remaining pixels 0.

#include <cstdlib>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

using namespace qoix;

namespace {

// Reads 4-bit values from the byte stream. position and limit count nibbles, and an even position
// reads the high nibble of its byte.
struct NibbleReader {
    const uint8_t* bytes;
    int64_t position; // in nibbles
    int64_t limit;

    bool has(int nibbles) const { return position + nibbles <= limit; }
    int next() {
        const uint8_t byte = bytes[position >> 1];
        return (position++ & 1) ? byte & 15 : byte >> 4;
    }
    int nextByte() {
        // The high nibble is read in its own statement, so it comes before the low one; inside one
        // expression the order of the two calls would be unspecified.
        int high = next();
        return high << 4 | next();
    }
};

} // namespace

uint8_t* qoiplane_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels) {
    // A channel count of 0 means the count stored in the header.
    if (channels < 0 || channels > 2) return nullptr;
    if (!readHeader(bytes, size, desc, 8, 1, 2, 1, kPlaneMinSize, 1)) return nullptr;
    const int out = channels == 0 ? desc->channels : channels;
    const uint32_t width = desc->width, height = desc->height;
    desc->pitch = width * uint32_t(out);
    const size_t rowBytes = size_t(width) * out;
    // The buffer is zero-filled, so every early return below leaves the pixels not yet reached at
    // 0.
    uint8_t* pixels = static_cast<uint8_t*>(mivra::tryCalloc(size_t(height), rowBytes));
    if (pixels == nullptr) return nullptr;

    NibbleReader in{bytes, int64_t(kHeaderSize) * 2, int64_t(size) * 2};
    // The first pixel predicts from luma 0, and alpha starts at 255.
    uint8_t luma = 0, alpha = 255;
    uint32_t run = 0;
    bool runToEnd = false;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        for (uint32_t x = 0; x < width; ++x) {
            if (run > 0) {
                --run;
            } else if (!runToEnd) {
                // For example, luma 10 with 13 above predicts (10 + 13 + 1) >> 1 = 12.
                const int predicted = above == nullptr ? luma : (luma + above[x * out] + 1) >> 1;
                for (;;) {
                    if (!in.has(1)) return pixels;
                    const int t = in.next();
                    if (t <= kPlaneSmallDiffMax) {
                        // The value wraps modulo 256. For example, t = 2 gives predicted - 2.
                        luma = uint8_t(predicted + t - 4);
                    } else if (t < kPlaneLiteral) {
                        if (!in.has(1)) return pixels;
                        // The low bit of t and the next nibble form 5 bits, giving a difference
                        // from -16 to 15.
                        luma = uint8_t(predicted + ((t & 1) * 16 + in.next()) - 16);
                    } else if (t == kPlaneLiteral) {
                        if (!in.has(2)) return pixels;
                        luma = uint8_t(in.nextByte());
                    } else if (t == kPlaneAlpha) {
                        if (!in.has(1)) return pixels;
                        const int n = in.next();
                        if (n != 0) {
                            // A nonzero nibble changes alpha by -7 to 7, and then another op is
                            // read for the same pixel with the same prediction.
                            alpha = uint8_t(alpha + n - 8);
                            continue; // the pixel's own op follows
                        }
                        // A zero nibble is followed by a literal luma byte and a literal alpha
                        // byte.
                        if (!in.has(4)) return pixels;
                        luma = uint8_t(in.nextByte());
                        alpha = uint8_t(in.nextByte());
                    } else if (t < kPlaneLongRun) {
                        // This pixel is written with the unchanged luma, and run more pixels
                        // repeat it.
                        run = uint32_t(t - kPlaneShortRun);
                    } else {
                        if (!in.has(2)) return pixels;
                        const int v = in.nextByte();
                        // From here on, every remaining pixel repeats the current luma and alpha
                        // without reading the stream.
                        if (v == kPlaneRunToEnd)
                            runToEnd = true;
                        else
                            run = uint32_t(v) + 3;
                    }
                    break;
                }
            }
            // Run pixels are written here too. Alpha is stored only in 2-channel output.
            row[x * out] = luma;
            if (out == 2) row[x * out + 1] = alpha;
        }
    }
    return pixels;
}

} // namespace ravix
