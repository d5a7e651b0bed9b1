#pragma once
// What the SQZ decoder and encoder share: header fields and their limits, the band layout of the
// coefficient planes, the round in which each band starts, the bit streams and the colour modes.
//
// Coefficient planes hold width × height 16-bit values. Wavelet level k (1 finest) works on the
// first w(k-1) columns and on the array rows that are multiples of 2^(k-1); inside that region the
// columns are packed (low band first) and the rows interleaved (even rows low).

#include <cstdint>

namespace ravix::sqz {

inline constexpr uint8_t kMagic = 0xA5;
inline constexpr int kHeaderBits = 48;
inline constexpr int kMinSourceBytes = kHeaderBits / 8 + 1; // header and at least one data byte
inline constexpr int kMinDimension = 8;
inline constexpr int kMaxDimension = 65535;
inline constexpr int kMaxLevels = 8;
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
inline constexpr int kMaxBitPlaneBits = 4;

enum ColourMode { ModeGrey = 0, ModeYCoCgR = 1, ModeOklab = 2, ModeFixedMatrix = 3 };
enum ScanOrder { ScanRaster = 0, ScanSnake = 1, ScanMorton = 2, ScanHilbert = 3 };
enum BandKind { BandLL = 0, BandHL = 1, BandLH = 2, BandHH = 3 };

struct Params {
    uint32_t width = 0, height = 0;
    int colourMode = 0, levels = 1, scanOrder = 0;
    bool chromaDelay = false;
};

inline int planesFor(int colourMode) { return colourMode == ModeGrey ? 1 : 3; }

// Whether the decoder accepts the parameters (sizes, modes, levels, pixel count).
bool paramsSupported(const Params& p);

struct BandInfo {
    int plane = 0;
    int level = 0; // 0 coarsest .. levels - 1 finest
    int kind = BandLL;
    uint32_t origin = 0; // element index of coefficient (0, 0)
    uint32_t width = 0, height = 0;
    uint32_t stride = 0; // elements from one band row to the next
    int startRound = 0;
};

inline constexpr int kMaxBands = 3 * (1 + 3 * kMaxLevels);

// The bands in the order every round visits them; returns their count.
int layoutBands(const Params& p, BandInfo bands[kMaxBands]);

// Region size of wavelet level k (1 finest): w(k-1) with w(0) = width, w(j) = ceil(w(j-1) / 2).
uint32_t regionSize(uint32_t size, int k);

// ---- bit streams, most significant bit of each byte first ----

struct BitReader {
    const uint8_t* bytes = nullptr;
    uint64_t position = 0, limit = 0; // in bits

    bool exhausted() const { return position >= limit; }
    bool has(int bits) const { return position + uint64_t(bits) <= limit; }
    int bit() { return (bytes[position >> 3] >> (7 - (position & 7))) & 1 ? (++position, 1) : (++position, 0); }
    uint32_t bits(int count) {
        uint32_t v = 0;
        while (count-- > 0) v = v << 1 | uint32_t(bit());
        return v;
    }
};

// Reads the header; false when the magic or a field is missing. Does not check limits.
bool readHeader(BitReader& in, Params& p);

} // namespace ravix::sqz
