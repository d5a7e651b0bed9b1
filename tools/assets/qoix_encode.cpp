// Each encoder mirrors its decoder's state (prediction, ring, alpha, run) and picks the shortest
// op that reproduces the pixel exactly.

#include "tools/assets/qoix_encode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <lz4.h>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"

namespace ravix::assets {

using namespace ravix::qoix;

namespace {

// Signed difference modulo 2^bits.
int wrapDiff(int value, int predicted, int bits) {
    // Example with 8 bits: value 2 and predicted 250 give ((2 − 250 + 128) & 255) − 128 = 8, the
    // short way round the wrap.
    const int mask = (1 << bits) - 1, half = 1 << (bits - 1);
    return ((value - predicted + half) & mask) - half;
}
// With bits = 4, this accepts −8 through 7.
bool fits(int v, int bits) { return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1)); }

// ---- qoix: 8-bit RGB(A) ----

// Where each colour was last stored in the ring, by a hash of the colour; checked before use.
struct RingIndex {
    // Holds a ring position, or −1 where no colour has hashed yet; colliding colours overwrite
    // each other's slot.
    int16_t slot[4096];
    RingIndex() { std::fill(std::begin(slot), std::end(slot), int16_t(-1)); }
    static uint32_t hash(const uint8_t* px) {
        uint32_t v;
        std::memcpy(&v, px, 4);
        // Keeping the top 12 bits of the 32-bit product yields 0..4095, one per slot. It reads 4
        // bytes, so callers pass the 4-byte pixel form.
        return (v * 2654435761u) >> 20;
    }
};

// Codes 8-bit pixels in scan order. A pixel equal to the previous one extends a run; otherwise it
// is coded as a ring index, an alpha step followed by a colour op, or a full RGBA literal. Colour
// ops are tried from smallest to largest: difference from a prediction, then grey, then RGB.
void encodeColour(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    uint8_t ring[kRingSize][4] = {};
    uint32_t ringCounter = 0;
    RingIndex lookup;
    // Records the position before writing, so the slot names the ring entry that is about to hold
    // `px`; the counter wraps modulo kRingSize, overwriting the oldest entry.
    auto store = [&](const uint8_t* px) {
        lookup.slot[RingIndex::hash(px)] = int16_t(ringCounter % kRingSize);
        std::memcpy(ring[ringCounter++ % kRingSize], px, 4);
    };
    // The decoder must start from the same opaque black.
    uint8_t prev[4] = {0, 0, 0, 255};
    int run = 0;
    auto flushRun = [&] {
        // The op's own pixel plus the `more` it announces.
        while (run > 0) {
            // One op covers at most 1024 pixels. For example, a run of 1030 becomes a long op
            // announcing 1023 more pixels and then a short op announcing 5.
            const int more = std::min(run, 1024) - 1;
            if (more < 8)
                out.push_back(uint8_t(kOpShortRun | more));
            else
                out.push_back(uint8_t(kOpLongRun | more >> 8)), out.push_back(uint8_t(more));
            run -= more + 1;
        }
    };
    const size_t rowBytes = size_t(width) * channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + y * rowBytes;
        // On the first row this points at the row itself, but it is read only when y > 0.
        const uint8_t* above = row - (y > 0 ? rowBytes : 0);
        for (int x = 0; x < width; ++x) {
            // With 3 channels only three bytes are copied, so alpha stays 255.
            uint8_t px[4] = {0, 0, 0, 255};
            std::memcpy(px, row + x * channels, size_t(channels));
            if (std::memcmp(px, prev, 4) == 0) {
                ++run;
                continue;
            }
            flushRun();
            int index = lookup.slot[RingIndex::hash(px)];
            // The slot may be stale or belong to a colliding colour, so the ring entry itself is
            // compared.
            if (index < 0 || std::memcmp(ring[index], px, 4) != 0) index = -1;
            // Entries never written hold transparent black.
            if (index < 0 && ringCounter < kRingSize && std::memcmp(px, "\0\0\0\0", 4) == 0) index = kRingSize - 1;
            // An index hit is not stored again, so the ring order is unchanged.
            if (index >= 0) {
                out.push_back(uint8_t(kOpIndex | index));
                std::memcpy(prev, px, 4);
                continue;
            }
            // A small alpha step is emitted as its own op and then falls through to code the
            // colour; a larger one writes the full RGBA and skips the colour ops.
            if (px[3] != prev[3]) {
                const int da = wrapDiff(px[3], prev[3], 8);
                if (da >= -4 && da <= 3) {
                    out.push_back(uint8_t(kOpAlphaDiff | (da + 4)));
                } else {
                    out.insert(out.end(), {kOpRgba, px[0], px[1], px[2], px[3]});
                    store(px);
                    std::memcpy(prev, px, 4);
                    continue;
                }
            }
            // The first row predicts from the previous pixel, the left column from the pixel
            // above, and everything else from the median of left, above and above-left.
            int pred[3];
            for (int c = 0; c < 3; ++c) {
                if (y == 0)
                    pred[c] = prev[c];
                else if (x == 0)
                    pred[c] = above[c];
                else
                    pred[c] = medianPredict(row[(x - 1) * channels + c], above[x * channels + c],
                                            above[(x - 1) * channels + c]);
            }
            // Red and blue are coded relative to green. Example: pixel (110,105,100) against
            // prediction (100,100,100) gives dg = 5, dr = 5, db = 0; dg is too large for the
            // one-byte op, so the medium op is used.
            const int dg = wrapDiff(px[1], pred[1], 8);
            const int dr = wrapDiff(px[0], pred[0], 8) - dg, db = wrapDiff(px[2], pred[2], 8) - dg;
            // The bias shifts the 2-bit red/blue window to −1..2 when green falls and to −2..1
            // otherwise.
            const int bias = dg < 0 ? 1 : 2;
            if (dg >= -4 && dg <= 3 && dr + bias >= 0 && dr + bias <= 3 && db + bias >= 0 && db + bias <= 3) {
                // Green takes 3 bits and red and blue take 2 bits each.
                out.push_back(uint8_t((dg + 4) << 4 | (dr + bias) << 2 | (db + bias)));
            } else if (fits(dg, 5) && fits(dr, 4) && fits(db, 4)) {
                out.push_back(uint8_t(kOpMediumDiff | (dg + 16)));
                out.push_back(uint8_t((dr + 8) << 4 | (db + 8)));
            } else if (fits(dg, 7) && fits(dr, 6) && fits(db, 6)) {
                // The 7-bit green and 6-bit red and blue are spread as 3+4 bits for green, 4+2 for
                // red and 6 for blue across the three bytes.
                const int g = dg + 64, r = dr + 32, b = db + 32;
                out.push_back(uint8_t(kOpLargeDiff | g >> 4));
                out.push_back(uint8_t((g & 15) << 4 | r >> 2));
                out.push_back(uint8_t((r & 3) << 6 | b));
            } else if (px[0] == px[1] && px[1] == px[2]) {
                out.insert(out.end(), {kOpGrey, px[0]});
            } else {
                out.insert(out.end(), {kOpRgb, px[0], px[1], px[2]});
            }
            // Every pixel coded by difference, grey or RGB is stored, including those that
            // followed an alpha-step op.
            store(px);
            std::memcpy(prev, px, 4);
        }
    }
    flushRun();
    out.insert(out.end(), kQoixPadding, 0);
}

// ---- qoiplane: 8-bit grey (+alpha), nibbles ----

struct NibbleWriter {
    // Nibbles are packed high nibble first; `half` means the last byte's low nibble is still free,
    // so a byte written with putByte may straddle two output bytes.
    std::vector<uint8_t>& out;
    bool half = false;
    void put(int nibble) {
        if (half)
            out.back() |= uint8_t(nibble);
        else
            out.push_back(uint8_t(nibble << 4));
        half = !half;
    }
    void putByte(int byte) { put(byte >> 4), put(byte & 15); }
};

// Codes grey or grey+alpha pixels as nibbles, each compared against the last luma and alpha
// (starting at 0 and 255). A pixel is coded as a run, an optional alpha step, and then a luma
// difference or literal.
void encodePlane(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    NibbleWriter w{out};
    int luma = 0, alpha = 255;
    int64_t run = 0;
    const int64_t total = int64_t(width) * height;
    // Lets the final flush tell whether the pending run reaches the last pixel.
    int64_t done = 0; // pixels coded before the pending run
    auto flushRun = [&](bool toEnd) {
        while (run > 0) {
            // Only at the final flush can a run longer than 3 that ends the image be written as a
            // single marker, whatever its length.
            if (toEnd && run > 3 && done + run == total) {
                w.put(kPlaneLongRun), w.putByte(kPlaneRunToEnd);
                done += run, run = 0;
                break;
            }
            // A long run covers 4 to 258 pixels, keeping n − 4 at or below 254, and a short run
            // covers 1 to 3. A run of 600 that does not end the image becomes 258, 258 and 84.
            const int64_t n = std::min<int64_t>(run, 258);
            if (n >= 4)
                w.put(kPlaneLongRun), w.putByte(int(n - 4));
            else
                w.put(kPlaneShortRun + int(n - 1));
            run -= n, done += n;
        }
    };
    const size_t rowBytes = size_t(width) * channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = row - (y > 0 ? rowBytes : 0);
        for (int x = 0; x < width; ++x) {
            const int Y = row[x * channels], A = channels == 2 ? row[x * channels + 1] : 255;
            if (Y == luma && A == alpha) {
                ++run;
                continue;
            }
            flushRun(false);
            // Below the first row, the prediction is the rounded mean of the last luma and the
            // pixel above: 10 and 15 give (10 + 15 + 1) >> 1 = 13.
            const int predicted = y == 0 ? luma : (luma + above[x * channels] + 1) >> 1;
            const int d = wrapDiff(Y, predicted, 8);
            if (A != alpha) {
                const int da = wrapDiff(A, alpha, 8);
                // Steps of −7 to 7 are sent as nibbles 1 to 15; nibble 0 escapes to full luma and
                // alpha bytes, which also finishes the pixel.
                if (da >= -7 && da <= 7) {
                    w.put(kPlaneAlpha), w.put(da + 8);
                } else {
                    w.put(kPlaneAlpha), w.put(0), w.putByte(Y), w.putByte(A);
                    luma = Y, alpha = A, ++done;
                    continue;
                }
                alpha = A;
            }
            // Small differences fit one nibble as d + 4. Medium ones split d + 16 across the op
            // nibble and a second nibble: d = 10 gives 26, written as kPlaneMediumDiff + 1 and
            // then 10.
            if (d >= -4 && d <= 3)
                w.put(d + 4);
            else if (d >= -16 && d <= 15)
                w.put(kPlaneMediumDiff + ((d + 16) >> 4)), w.put((d + 16) & 15);
            else
                w.put(kPlaneLiteral), w.putByte(Y);
            luma = Y, ++done;
        }
    }
    flushRun(true);
    // Short streams are zero-padded up to kPlaneMinSize.
    if (out.size() < size_t(kPlaneMinSize)) out.resize(kPlaneMinSize, 0);
}

// ---- qoi10b: 10-bit, crumbs ----

struct BitWriter {
    std::vector<uint8_t>& out;
    // Starting at 8 forces a fresh byte for the first bit, so the bit stream begins on a byte
    // boundary. Bits are written most significant first.
    int used = 8; // bits used in the last byte
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used == 8) out.push_back(0), used = 0;
            out.back() |= uint8_t(((value >> i) & 1) << (7 - used));
            ++used;
        }
    }
};

// Codes 10-bit samples bit by bit. Grey inputs are copied into all three colour slots, samples are
// masked with kTenBitMax, and each pixel is coded as a run, an optional alpha op, and then a sized
// difference, grey or RGB literal.
void encodeTenBit(const uint16_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    BitWriter w{out};
    const bool grey = channels <= 2;
    const bool withAlpha = channels == 2 || channels == 4;
    int prev[4] = {0, 0, 0, kTenBitMax};
    int run = 0;
    auto flushRun = [&] {
        while (run > 0) {
            // Runs of 1 to 7 use one byte, and runs of 8 to 263 add a second byte holding n − 8.
            const int n = std::min(run, 263);
            if (n <= 7)
                w.put(kTenOpRun | (n - 1), 8);
            else
                w.put(kTenOpLongRun, 8), w.put(uint32_t(n - 8), 8);
            run -= n;
        }
    };
    auto sample = [&](int x, int y, int c) { return int(pixels[(size_t(y) * width + x) * channels + c]) & kTenBitMax; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int px[4];
            if (grey) {
                px[0] = px[1] = px[2] = sample(x, y, 0);
            } else {
                for (int c = 0; c < 3; ++c) px[c] = sample(x, y, c);
            }
            px[3] = withAlpha ? sample(x, y, channels - 1) : kTenBitMax;
            if (std::memcmp(px, prev, sizeof px) == 0) {
                ++run;
                continue;
            }
            flushRun();
            if (px[3] != prev[3]) {
                const int da = wrapDiff(px[3], prev[3], 10);
                // Alpha steps use a 5-bit prefix with 5 bits (−16..15) or a 6-bit prefix with 8
                // bits (−128..127); anything larger becomes a literal whose grey form carries a
                // single colour value.
                if (fits(da, 5))
                    w.put(kTenOpAlphaSmall >> 3, 5), w.put(uint32_t(da) & 31, 5);
                else if (fits(da, 8))
                    w.put(kTenOpAlphaLarge >> 2, 6), w.put(uint32_t(da) & 255, 8);
                else {
                    w.put(kTenOpRgba, 8);
                    for (int c = 0; c < (grey ? 1 : 3); ++c) w.put(uint32_t(px[c]), 10);
                    w.put(uint32_t(px[3]), 10);
                    std::memcpy(prev, px, sizeof px);
                    continue;
                }
            }
            int pred[3];
            for (int c = 0; c < 3; ++c) {
                const int above = y > 0 ? (grey ? sample(x, y - 1, 0) : sample(x, y - 1, c)) : 0;
                // Like the plane coder, rows after the first predict from the rounded mean of the
                // previous value and the one above.
                pred[c] = y == 0 ? prev[c] : (prev[c] + above + 1) >> 1;
            }
            const int dg = wrapDiff(px[1], pred[1], 10);
            const int dr = grey ? 0 : wrapDiff(px[0], pred[0], 10) - dg;
            const int db = grey ? 0 : wrapDiff(px[2], pred[2], 10) - dg;
            // (prefix, prefix bits, green bits, red/blue bits), shortest first.
            struct DiffOp { uint32_t prefix; int prefixBits, greenBits, sideBits; };
            // Ops are tried in order and the first whose widths fit is used. Example: dg = 10 with
            // dr = db = 0 misses the 4-bit green op but fits the second, costing 1 + 5 + 4 + 4 =
            // 14 bits, or 6 bits for grey, which omits red and blue.
            static constexpr DiffOp ops[] = {{2, 2, 4, 3}, {0, 1, 5, 4}, {6, 3, 7, 6}, {0x1C, 5, 9, 8}};
            bool coded = false;
            for (const DiffOp& op : ops) {
                if (!fits(dg, op.greenBits) || !fits(dr, op.sideBits) || !fits(db, op.sideBits)) continue;
                w.put(op.prefix, op.prefixBits);
                w.put(uint32_t(dg) & ((1u << op.greenBits) - 1), op.greenBits);
                if (!grey) {
                    w.put(uint32_t(dr) & ((1u << op.sideBits) - 1), op.sideBits);
                    w.put(uint32_t(db) & ((1u << op.sideBits) - 1), op.sideBits);
                }
                coded = true;
                break;
            }
            if (!coded) {
                // A grey image, or an RGB pixel whose three channels are equal, needs only one
                // 10-bit value.
                if (grey || (px[0] == px[1] && px[1] == px[2])) {
                    w.put(kTenOpGrey, 8), w.put(uint32_t(px[1]), 10);
                } else {
                    w.put(kTenOpRgb, 8);
                    for (int c = 0; c < 3; ++c) w.put(uint32_t(px[c]), 10);
                }
            }
            std::memcpy(prev, px, sizeof px);
        }
    }
    flushRun();
    w.put(kTenOpEnd, 8);
    // After the end op, short streams are zero-padded to kTenBitMinSize.
    if (out.size() < size_t(kTenBitMinSize)) out.resize(kTenBitMinSize, 0);
}

} // namespace

std::vector<uint8_t> encodeQoix(const void* pixels, int width, int height, int channels, const QoixOptions& o) {
    const bool tenBit = o.bitDepth == 10;
    // Testing height against kMaxPixels / width bounds the pixel count without computing width ×
    // height, which could overflow.
    if ((o.bitDepth != 8 && !tenBit) || channels < 1 || channels > 4 || width <= 0 || height <= 0 ||
        uint32_t(height) >= kMaxPixels / uint32_t(width) || o.colourspace < 0 || o.colourspace > 2)
        return {};
    // Premultiplied colour is accepted only for 8-bit input with 3 or 4 channels.
    if (o.colourspace == kColourspacePremultiplied && (tenBit || channels < 3)) return {};

    std::vector<uint8_t> stream(kHeaderSize);
    writeHeader(stream.data(), uint32_t(width), uint32_t(height), channels, o.bitDepth, o.colourspace,
                kCompressionNone, o.pixelAspectRatio, o.dpi);
    // The op stream is appended directly after a header that says it is uncompressed; the LZ4 path
    // below rewrites that field.
    if (tenBit)
        encodeTenBit(static_cast<const uint16_t*>(pixels), width, height, channels, stream);
    else if (channels <= 2)
        encodePlane(static_cast<const uint8_t*>(pixels), width, height, channels, stream);
    else
        encodeColour(static_cast<const uint8_t*>(pixels), width, height, channels, stream);
    if (!o.lz4) return stream;

    const int streamBytes = int(stream.size()) - kHeaderSize;
    // The buffer is sized for the worst case LZ4 allows and trimmed once the real length is known.
    std::vector<uint8_t> packed(kLz4BlockStart + size_t(LZ4_compressBound(streamBytes)));
    std::memcpy(packed.data(), stream.data(), kHeaderSize);
    // Byte 16 of the copied header switches the compression field to LZ4.
    packed[16] = kCompressionLz4;
    const uint32_t s = uint32_t(streamBytes);
    // The uncompressed stream length is stored big-endian, so 1000 bytes become 00 00 03 E8.
    packed[25] = uint8_t(s >> 24), packed[26] = uint8_t(s >> 16), packed[27] = uint8_t(s >> 8), packed[28] = uint8_t(s);
    const int written = LZ4_compress_default(reinterpret_cast<const char*>(stream.data() + kHeaderSize),
                                             reinterpret_cast<char*>(packed.data() + kLz4BlockStart), streamBytes,
                                             int(packed.size()) - kLz4BlockStart);
    // A compression failure yields an empty vector, the same result as invalid input.
    if (written <= 0) return {};
    packed.resize(size_t(kLz4BlockStart + written));
    return packed;
}

} // namespace ravix::assets
