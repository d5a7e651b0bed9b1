/*
 * Draws a gzip-wrapped, layered picture into a console grid. interpret checks the gzip framing and
 * the trailer's size, grows the caller's reusable buffer and inflates raw deflate through the
 * reused decompressor. It then reads the inflated bytes with one cursor (pos_, remaining_) shared
 * by readByte, readInt32 and skip. A check pass over every layer header must succeed before the
 * cursor is rewound and the chosen layers are drawn cell by cell, each colour mapped to the
 * console's 16-entry palette. Cells are placed at offsets from the cursor captured when the
 * interpreter is built.
 */
#include "consolix/xp.h"

#include <zlib.h>

#include <cstring>

#include "consolix/console.h"
#include "consolix/cp437.h"
#include "mivra/core/fatal.h"

namespace consolix {

namespace {

constexpr size_t kGzipHeaderSize = 10;
constexpr size_t kGzipTrailerSize = 8;
constexpr uint8_t kGzipMagic[3] = {0x1F, 0x8B, 0x08}; // ID1, ID2, CM = deflate

// Little-endian: the bytes 01 02 00 00 give 0x201 = 513.
uint32_t readLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool isTransparent(uint8_t r, uint8_t g, uint8_t b) { return r == 255 && g == 0 && b == 255; }

} // namespace

// ---- Decompressor ----

XPDecompressor::XPDecompressor() : stream_(new z_stream{}) {
    // Raw deflate (negative window bits): the gzip framing is read by the interpreter.
    mivra::fatalUnless(inflateInit2(stream_.get(), -15) == Z_OK, "XPDecompressor: out of memory");
}

XPDecompressor::~XPDecompressor() = default;

// Pairs with the new and inflateInit2 in the constructor: zlib's internal state is freed first,
// then the struct itself.
void XPDecompressor::Free::operator()(z_stream_s* s) const {
    inflateEnd(s);
    delete s;
}

// inflateReset keeps the allocated window, so each picture reuses the state without another
// inflateInit2.
void XPDecompressor::reset() { inflateReset(stream_.get()); }

// ---- Reader ----

XPInterpreter::XPInterpreter(CSX_Console& console)
    : console_(console), originX_(console.state().cursorX), originY_(console.state().cursorY) {}

// The temporary interpreter captures the cursor at this moment, so the picture's origin is the
// cursor at call time.
void XPInterpreter::draw(CSX_Console& console, std::span<const uint8_t> picture, uint32_t layerMask) {
    XPInterpreter(console).interpret(picture, layerMask, console.pictureBuffer(), console.decompressor());
}

// Weighted squared distance over the 16 palette entries. For example, entry (255,0,0) against
// (250,10,0) gives 3·25 + 4·100 = 475. The largest possible value, 9·255², fits in int.
int XPInterpreter::nearestColor(const CSX_Console& console, uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const mivra::RGBA p = console.paletteColor(i);
        const int dr = p.r - r, dg = p.g - g, db = p.b - b;
        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d == 0) return i;
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// Returns 0 once the inflated bytes are used up, so a truncated picture reads as zeros and nothing
// past the inflated data is read.
uint8_t XPInterpreter::readByte() {
    if (remaining_ == 0) return 0;
    --remaining_;
    return *pos_++;
}

int32_t XPInterpreter::readInt32() {
    uint8_t b[4];
    for (uint8_t& v : b) v = readByte();
    return int32_t(readLE32(b));
}

// Clamps to what is left, since width·height·10 taken from a header can exceed the remaining data.
void XPInterpreter::skip(uint64_t bytes) {
    const size_t n = bytes < remaining_ ? size_t(bytes) : remaining_;
    pos_ += n;
    remaining_ -= n;
}

// Walks the layer headers without drawing: every layer must have a sane size.
bool XPInterpreter::layersAreSane(uint32_t layerCount) {
    for (uint32_t layer = 0; layer < layerCount; ++layer) {
        const int64_t width = readInt32(), height = readInt32();
        // A product of two int32 values fits in int64, so even 65536 × 65536 is caught without
        // overflow; 256 × 256 passes, 257 × 256 does not.
        if (width < 0 || height < 0 || width * height > kMaxLayerCells) return false;
        // Skipping the cells puts the cursor on the next header; past the end, the headers read as
        // a sane 0 × 0 layer.
        skip(uint64_t(width * height) * kCellBytes);
    }
    return true;
}

void XPInterpreter::interpret(std::span<const uint8_t> input, uint32_t layerMask, XPPictureBuffer& buffer,
                              XPDecompressor& decompressor) {
    // 18 bytes is the gzip header plus trailer.
    if (input.size() < kGzipHeaderSize + kGzipTrailerSize) return;
    if (std::memcmp(input.data(), kGzipMagic, sizeof kGzipMagic) != 0) return;
    const uint32_t size = readLE32(input.data() + input.size() - 4);
    if (size > kMaxInflatedSize) return;

    // Grows when size reaches the capacity, so capacity always exceeds size. A first picture of
    // 1000 bytes gets 1001; a later one of 1500 gets 1500 + 2·1001 = 3502. A failed allocation
    // leaves capacity 0 and draws nothing.
    if (!buffer.data || size >= buffer.capacity) {
        const size_t capacity = buffer.data ? size + 2 * buffer.capacity : size_t(size) + 1;
        buffer.data.reset(new (std::nothrow) uint8_t[capacity]);
        buffer.capacity = buffer.data ? capacity : 0;
        if (!buffer.data) return;
    }

    decompressor.reset();
    z_stream* z = decompressor.stream();
    z->next_in = const_cast<Bytef*>(input.data() + kGzipHeaderSize);
    z->avail_in = uInt(input.size() - kGzipHeaderSize - kGzipTrailerSize);
    z->next_out = buffer.data.get();
    z->avail_out = size;
    // With Z_FINISH and avail_out capped at the trailer's size, a stream that needs more room or
    // stops early does not return Z_STREAM_END, so it is refused.
    if (inflate(z, Z_FINISH) != Z_STREAM_END) return;
    const size_t inflated = z->total_out;

    pos_ = buffer.data.get();
    remaining_ = inflated;
    readInt32(); // version
    const int32_t layerCount = readInt32();
    if (layerCount < 1 || layerCount > kMaxLayers) return;
    // Saved so the drawing pass can restart at the first layer header after the check pass has
    // moved the cursor.
    const uint8_t* layersStart = pos_;
    const size_t layersRemaining = remaining_;
    if (!layersAreSane(uint32_t(layerCount))) return;
    pos_ = layersStart;
    remaining_ = layersRemaining;

    for (int layer = 0; layer < layerCount; ++layer) {
        const int32_t width = readInt32(), height = readInt32();
        if (!(layerMask >> layer & 1)) {
            skip(uint64_t(width) * uint64_t(height) * kCellBytes);
            continue;
        }
        // Columns outer, rows inner, matching the column-by-column cell order.
        for (int32_t c = 0; c < width; ++c) {
            for (int32_t r = 0; r < height; ++r) {
                const uint32_t code = uint32_t(readInt32());
                uint8_t fg[3], bg[3];
                for (uint8_t& v : fg) v = readByte();
                for (uint8_t& v : bg) v = readByte();
                // A transparent cell still consumes its 10 bytes but leaves the grid cell as it
                // was.
                if (isTransparent(bg[0], bg[1], bg[2])) continue;
                // The colours go into the console's current state before writeCell, so the last
                // drawn cell's colours remain in that state afterwards.
                CSX_State& s = console_.state();
                s.foreground = uint8_t(nearestColor(console_, fg[0], fg[1], fg[2]));
                s.background = uint8_t(nearestColor(console_, bg[0], bg[1], bg[2]));
                // Only the low byte of the character indexes the 256-entry table.
                console_.writeCell(originX_ + c, originY_ + r, CP437_TO_UNICODE[code & 0xFF]);
            }
        }
    }
}

} // namespace consolix
