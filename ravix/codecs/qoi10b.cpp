// The `qoi10b` codec: 10-bit samples, 1 to 4 channels, read as 2-bit crumbs (high bits first; see
// qoix_ops.h). Each op starts with 8 bits L but may end earlier; the next op starts right after
// its last crumb. Grey pictures code G only and R = B = G. Values wrap modulo 1024. Rows reach
// the output only when complete, so an end op or a short stream leaves the current row and every
// later one 0.

#include <cstdlib>
#include <cstring>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

using namespace qoix;

namespace {

// Bits through a 64-bit window, refilled a byte at a time; bits past the end read as 0 and
// `has` tells whether they are real.
struct BitReader {
    const uint8_t* bytes;
    int64_t position; // bits consumed
    int64_t limit;    // bits in the input
    uint64_t window = 0;
    int buffered = 0;
    int64_t nextByte;

    BitReader(const uint8_t* data, int64_t startByte, int64_t size)
        : bytes(data), position(startByte * 8), limit(size * 8), nextByte(startByte) {}

    bool has(int bits) const { return position + bits <= limit; }
    uint32_t peek(int bits) {
        if (buffered < bits) {
            while (buffered <= 56) {
                const uint64_t byte = nextByte < limit / 8 ? bytes[nextByte] : 0;
                ++nextByte;
                window |= byte << (56 - buffered);
                buffered += 8;
            }
        }
        return uint32_t(window >> (64 - bits));
    }
    uint32_t take(int bits) {
        const uint32_t v = peek(bits);
        window <<= bits;
        buffered -= bits;
        position += bits;
        return v;
    }
};

// Two's complement field of `bits` bits.
int signExtend(uint32_t v, int bits) { return int(v << (32 - bits)) >> (32 - bits); }

} // namespace

uint8_t* qoi10b_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels) {
    if (channels < 0 || channels > 4) return nullptr;
    if (!readHeader(bytes, size, desc, 10, 1, 4, 1, kTenBitMinSize, 2)) return nullptr;
    const int stored = desc->channels;
    const int out = channels == 0 ? stored : channels;
    const bool grey = stored <= 2;
    const uint32_t width = desc->width, height = desc->height;
    desc->pitch = width * uint32_t(out) * 2;
    const size_t rowSamples = size_t(width) * out;
    uint16_t* pixels = static_cast<uint16_t*>(mivra::tryCalloc(size_t(height), rowSamples * 2));
    // The current and the previous row in 10-bit RGBA, for prediction.
    int* rows = static_cast<int*>(mivra::tryCalloc(size_t(width) * 2, 4 * sizeof(int)));
    if (pixels == nullptr || rows == nullptr) {
        std::free(pixels);
        std::free(rows);
        return nullptr;
    }

    BitReader in(bytes, kHeaderSize, size);
    int px[4] = {0, 0, 0, kTenBitMax};
    uint32_t run = 0;
    bool ended = false;
    for (uint32_t y = 0; y < height && !ended; ++y) {
        int* current = rows + size_t(y & 1) * width * 4;
        const int* above = y > 0 ? rows + size_t((y - 1) & 1) * width * 4 : nullptr;
        for (uint32_t x = 0; x < width && !ended; ++x) {
            if (run > 0) {
                --run;
            } else {
                int pred[3];
                for (int c = 0; c < 3; ++c) pred[c] = above == nullptr ? px[c] : (px[c] + above[x * 4 + c] + 1) >> 1;
                for (;;) {
                    if (!in.has(2)) {
                        ended = true;
                        break;
                    }
                    const uint32_t op = in.peek(8);
                    // (length in bits, green field width, red/blue field width) of a diff op.
                    int length = 0, greenBits = 0, sideBits = 0;
                    if (op < 0x80) length = grey ? 6 : 14, greenBits = 5, sideBits = 4;
                    else if (op < 0xC0) length = grey ? 6 : 12, greenBits = 4, sideBits = 3;
                    else if (op < 0xE0) length = grey ? 10 : 22, greenBits = 7, sideBits = 6;
                    else if (op < 0xE8) length = grey ? 14 : 30, greenBits = 9, sideBits = 8;
                    if (length != 0) {
                        if (!in.has(length)) {
                            ended = true;
                            break;
                        }
                        in.take(length - greenBits - (grey ? 0 : 2 * sideBits));
                        const int dg = signExtend(in.take(greenBits), greenBits);
                        px[1] = (pred[1] + dg) & kTenBitMax;
                        if (grey) {
                            px[0] = px[2] = px[1];
                        } else {
                            const int dr = signExtend(in.take(sideBits), sideBits);
                            const int db = signExtend(in.take(sideBits), sideBits);
                            px[0] = (pred[0] + dg + dr) & kTenBitMax;
                            px[2] = (pred[2] + dg + db) & kTenBitMax;
                        }
                        break;
                    }
                    if (op < kTenOpRun || (op >= kTenOpAlphaLarge && op < kTenOpGrey)) {
                        const int bits = op < kTenOpRun ? 5 : 8;
                        if (!in.has(bits == 5 ? 10 : 14)) {
                            ended = true;
                            break;
                        }
                        in.take(bits == 5 ? 5 : 6);
                        px[3] = (px[3] + signExtend(in.take(bits), bits)) & kTenBitMax;
                        continue; // the pixel's own op follows
                    }
                    if (op < kTenOpLongRun) {
                        if (!in.has(8)) {
                            ended = true;
                            break;
                        }
                        run = in.take(8) & 7;
                        break;
                    }
                    if (op == kTenOpLongRun) {
                        if (!in.has(16)) {
                            ended = true;
                            break;
                        }
                        in.take(8);
                        run = 7 + in.take(8);
                        break;
                    }
                    if (op == kTenOpEnd || !in.has(8)) {
                        ended = true;
                        break;
                    }
                    const bool three = op != kTenOpGrey && !grey;
                    const bool withAlpha = op == kTenOpRgba;
                    const int need = 8 + (three ? 30 : 10) + (withAlpha ? 10 : 0);
                    if (!in.has(need)) {
                        ended = true;
                        break;
                    }
                    in.take(8);
                    if (three) {
                        for (int c = 0; c < 3; ++c) px[c] = int(in.take(10));
                    } else {
                        px[0] = px[1] = px[2] = int(in.take(10));
                    }
                    if (withAlpha) px[3] = int(in.take(10));
                    break;
                }
                if (ended) break;
            }
            std::memcpy(current + x * 4, px, sizeof px);
        }
        if (ended) break;
        uint16_t* row = pixels + y * rowSamples;
        for (uint32_t x = 0; x < width; ++x) {
            const int* p = current + x * 4;
            uint16_t* o = row + x * out;
            switch (out) {
            case 1: o[0] = widenTenBit(p[0]); break;
            case 2: o[0] = widenTenBit(p[0]), o[1] = widenTenBit(p[3]); break;
            default:
                for (int c = 0; c < 3; ++c) o[c] = widenTenBit(p[c]);
                if (out == 4) o[3] = widenTenBit(p[3]);
            }
        }
    }
    std::free(rows);
    return reinterpret_cast<uint8_t*>(pixels);
}

} // namespace ravix
