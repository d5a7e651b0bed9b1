// The `qoix` codec: 8-bit RGB and RGBA, one op per byte (see qoix_ops.h for the op table).
// Prediction per channel: the previous pixel in the top row, the pixel above in the first column,
// the median edge predictor elsewhere. A ring of the last 64 colour-coded pixels serves index ops.
// The last 4 bytes are never read as ops (an op's own operand bytes may reach into them); when they are reached every remaining pixel repeats the
// previous one. An end-of-row op leaves the rest of its row 0.

#include <cstdlib>
#include <cstring>

#include "ravix/codecs/qoix.h"
#include "ravix/codecs/qoix_ops.h"

namespace ravix {

using namespace qoix;

uint8_t* qoix_decode(const uint8_t* bytes, int size, qoi_desc* desc, int channels) {
    if (channels != 0 && channels != 3 && channels != 4) return nullptr;
    if (!readHeader(bytes, size, desc, 8, 3, 4, kColourspacePremultiplied, kQoixMinSize, 1)) return nullptr;
    const int stored = desc->channels;
    const int out = channels == 0 ? stored : channels;
    const uint32_t width = desc->width, height = desc->height;
    desc->pitch = width * uint32_t(out);
    const size_t rowBytes = size_t(width) * out;
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(size_t(height), rowBytes));
    if (pixels == nullptr) return nullptr;

    uint8_t ring[kRingSize][4] = {};
    uint32_t ringCounter = 0;
    uint8_t px[4] = {0, 0, 0, 255};
    uint32_t run = 0;
    const int end = size - kQoixPadding;
    int pos = kHeaderSize;

    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* dst = row + x * out;
            if (run > 0) {
                --run;
            } else if (pos < end) {
                int pred[3];
                for (int c = 0; c < 3; ++c) {
                    if (above == nullptr)
                        pred[c] = px[c];
                    else if (x == 0)
                        pred[c] = above[c];
                    else
                        pred[c] = medianPredict(dst[c - out], above[x * out + c], above[(x - 1) * out + c]);
                }
                bool endOfRow = false, toRing = true;
                for (;;) {
                    const uint8_t op = bytes[pos++];
                    if (op < 0x80) {
                        const int dg = (op >> 4 & 7) - 4, bias = dg < 0 ? 1 : 2;
                        px[1] = uint8_t(pred[1] + dg);
                        px[0] = uint8_t(pred[0] + dg - bias + (op >> 2 & 3));
                        px[2] = uint8_t(pred[2] + dg - bias + (op & 3));
                    } else if (op < kOpMediumDiff) {
                        std::memcpy(px, ring[op & 0x3F], 4);
                        toRing = false;
                    } else if (op < kOpLargeDiff) {
                        const uint8_t b1 = bytes[pos++];
                        const int dg = (op & 0x1F) - 16;
                        px[1] = uint8_t(pred[1] + dg);
                        px[0] = uint8_t(pred[0] + dg + (b1 >> 4) - 8);
                        px[2] = uint8_t(pred[2] + dg + (b1 & 15) - 8);
                    } else if (op < kOpAlphaDiff) {
                        const uint8_t b1 = bytes[pos++], b2 = bytes[pos++];
                        const int dg = ((op & 7) << 4 | b1 >> 4) - 64;
                        px[1] = uint8_t(pred[1] + dg);
                        px[0] = uint8_t(pred[0] + dg + ((b1 & 15) << 2 | b2 >> 6) - 32);
                        px[2] = uint8_t(pred[2] + dg + (b2 & 63) - 32);
                    } else if (op < kOpShortRun) {
                        px[3] = uint8_t(px[3] + (op & 7) - 4);
                        if (pos < end) continue; // the pixel's own op follows
                        toRing = false;          // padding reached: the colour stays
                        break;
                    } else if (op < kOpLongRun) {
                        run = op & 7;
                        toRing = false;
                    } else if (op < kOpGrey) {
                        run = uint32_t(op & 3) << 8 | bytes[pos++];
                        toRing = false;
                    } else if (op == kOpGrey) {
                        px[0] = px[1] = px[2] = bytes[pos++];
                    } else if (op == kOpRgb) {
                        std::memcpy(px, bytes + pos, 3);
                        pos += 3;
                    } else if (op == kOpRgba) {
                        std::memcpy(px, bytes + pos, 4);
                        pos += 4;
                    } else {
                        endOfRow = true;
                        toRing = false;
                    }
                    if (toRing) std::memcpy(ring[ringCounter++ % kRingSize], px, 4);
                    break;
                }
                if (endOfRow) break;
            }
            std::memcpy(dst, px, size_t(out));
        }
    }
    return pixels;
}

} // namespace ravix
