/*
 * Lists a band's element indices in one of four visiting orders: raster, a serpentine walk over
 * tiles, Z-order blocks, and a recursive Hilbert-style curve over any rectangle. scanBand
 * dispatches on the order, and any value other than 0 to 2 takes the Hilbert path. Each walker
 * produces (x, y) pairs that Emitter turns into origin + y × stride + x and appends to out, except
 * snake, which writes whole tile rows through the Emitter's pointer. out needs width × height
 * entries.
 */
#include "ravix/codecs/sqz_scan.h"

#include <algorithm>
#include <cstdlib>

#include "ravix/codecs/sqz_layout.h"

namespace ravix::sqz {

namespace {

struct Emitter {
    uint32_t origin, stride;
    uint32_t* out;
    void operator()(uint32_t x, uint32_t y) { *out++ = origin + y * stride + x; }
};

uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Returns the smallest bits with 2^bits ≥ v: 1 gives 0, 5 gives 3. The 64-bit shift keeps large v
// from overflowing.
int ceilLog2(uint32_t v) {
    int bits = 0;
    while ((uint64_t(1) << bits) < v) ++bits;
    return bits;
}

void raster(uint32_t w, uint32_t h, Emitter& emit) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) emit(x, y);
}

// Tiles chosen so that tile columns and rows alternate direction without long jumps.
void snake(uint32_t w, uint32_t h, Emitter& emit) {
    const uint32_t t = snakeTileWidth(w), u = snakeTileHeight(h);
    const uint32_t columns = ceilDiv(w, t), rows = ceilDiv(h, u);
    for (uint32_t i = 0; i < rows; ++i) {
        const uint32_t top = i * u, tileH = std::min(u, h - top);
        for (uint32_t step = 0; step < columns; ++step) {
            // Tile rows alternate direction: even tile rows take columns left to right, odd ones
            // right to left. Inside a tile, odd columns walk their rows bottom-up, and a row runs
            // right to left when its index and the tile row differ in parity.
            const uint32_t c = (i & 1) ? columns - 1 - step : step;
            const uint32_t left = c * t, tileW = std::min(t, w - left);
            for (uint32_t r = 0; r < tileH; ++r) {
                const uint32_t row = (c & 1) ? tileH - 1 - r : r;
                const bool rightToLeft = ((row ^ i) & 1) != 0;
                // The tile's row as one run of consecutive elements, written directly.
                const uint32_t first = emit.origin + (top + row) * emit.stride + left;
                if (rightToLeft)
                    for (uint32_t k = 0; k < tileW; ++k) emit.out[k] = first + (tileW - 1 - k);
                else
                    for (uint32_t k = 0; k < tileW; ++k) emit.out[k] = first + k;
                emit.out += tileW;
            }
        }
    }
}

// Square Z-order blocks of side 2^b laid one after the other along the longer side.
void morton(uint32_t w, uint32_t h, Emitter& emit) {
    // b sizes square blocks by the shorter side. count = 2^(b+longBits) covers 2^(longBits-b)
    // blocks of 4^b positions, which reaches at least to the end of the longer side.
    const int b = ceilLog2(std::min(w, h));
    const int longBits = ceilLog2(std::max(w, h));
    const uint64_t block = uint64_t(1) << (2 * b);
    const uint64_t count = uint64_t(1) << (b + longBits);
    for (uint64_t n = 0; n < count; ++n) {
        const uint64_t inBlock = n & (block - 1);
        uint32_t x = 0, y = 0;
        for (int bit = 0; bit < b; ++bit) {
            x |= uint32_t((inBlock >> (2 * bit)) & 1) << bit;
            y |= uint32_t((inBlock >> (2 * bit + 1)) & 1) << bit;
        }
        // n - inBlock is the block index times 4^b, so shifting by b gives index × 2^b, the
        // block's offset along the longer side. For w = 6, h = 3: b = 2, and n = 20 gives inBlock
        // 4, so (2, 0) plus offset 4 gives x = 6, which the bounds test skips.
        const uint32_t offset = uint32_t((n - inBlock) >> b);
        if (w > h)
            x += offset;
        else
            y += offset;
        if (x < w && y < h) emit(x, y);
    }
}

int sign(int v) { return (v > 0) - (v < 0); }

// Generalised Hilbert curve over a rectangle: (x, y) start, a the major axis, b the minor one.
void trace(int x, int y, int ax, int ay, int bx, int by, Emitter& emit) {
    // w and h are the lengths along the major and minor axes, and the signs of the axis components
    // give the step directions.
    const int w = std::abs(ax + ay), h = std::abs(bx + by);
    const int dax = sign(ax), day = sign(ay), dbx = sign(bx), dby = sign(by);
    if (h == 1) {
        for (int i = 0; i < w; ++i, x += dax, y += day) emit(uint32_t(x), uint32_t(y));
        return;
    }
    if (w == 1) {
        for (int i = 0; i < h; ++i, x += dbx, y += dby) emit(uint32_t(x), uint32_t(y));
        return;
    }
    int ax2 = ax / 2, ay2 = ay / 2, bx2 = bx / 2, by2 = by / 2;
    const int w2 = std::abs(ax2 + ay2), h2 = std::abs(bx2 + by2);
    // When the major side exceeds 1.5 times the minor, the rectangle is cut in two along the major
    // axis, and for w > 2 an odd first half is lengthened by one. Otherwise the minor side is
    // halved the same way and three sub-rectangles are traced, the first and last with the axes
    // swapped.
    if (2 * w > 3 * h) {
        if ((w2 & 1) && w > 2) ax2 += dax, ay2 += day;
        trace(x, y, ax2, ay2, bx, by, emit);
        trace(x + ax2, y + ay2, ax - ax2, ay - ay2, bx, by, emit);
    } else {
        if ((h2 & 1) && h > 2) bx2 += dbx, by2 += dby;
        trace(x, y, bx2, by2, ax2, ay2, emit);
        trace(x + bx2, y + by2, ax, ay, bx - bx2, by - by2, emit);
        trace(x + (ax - dax) + (bx2 - dbx), y + (ay - day) + (by2 - dby), -bx2, -by2, -(ax - ax2), -(ay - ay2), emit);
    }
}

void hilbert(uint32_t w, uint32_t h, Emitter& emit) {
    if (w >= h)
        trace(0, 0, int(w), 0, 0, int(h), emit);
    else
        trace(0, 0, 0, int(h), int(w), 0, emit);
}

} // namespace

uint32_t snakeTileWidth(uint32_t w) {
    // Tries widths 4, 5, 3, 6, 2, 7, and so on, clamped to 1..w, until the number of tile columns
    // is odd. For w = 8, widths 4 and 5 give 2 columns and 3 gives 3, so the result is 3.
    int64_t t = std::min<uint32_t>(w, 4);
    for (int64_t change = 1; ceilDiv(w, uint32_t(t)) % 2 == 0; change = change > 0 ? -(change + 1) : -change + 1)
        t = std::clamp<int64_t>(t + change, 1, w);
    return uint32_t(t);
}

uint32_t snakeTileHeight(uint32_t h) {
    // Tries heights 15, 17, 13, 19, 11, and so on, until the height divides evenly or leaves an
    // odd remainder. For h = 32, 15 leaves 2 and 17 leaves 15, so the result is 17.
    int64_t u = std::min<uint32_t>(h, 15);
    for (int64_t change = 2; h % u != 0 && (h % u) % 2 == 0; change = change > 0 ? -(change + 2) : -change + 2)
        u = std::clamp<int64_t>(u + change, 1, h);
    return uint32_t(u);
}

void scanBand(int order, uint32_t width, uint32_t height, uint32_t origin, uint32_t stride, uint32_t* out) {
    if (width == 0 || height == 0) return;
    Emitter emit{origin, stride, out};
    switch (order) {
    case ScanRaster: raster(width, height, emit); break;
    case ScanSnake: snake(width, height, emit); break;
    case ScanMorton: morton(width, height, emit); break;
    default: hilbert(width, height, emit); break;
    }
}

} // namespace ravix::sqz
