/*
 * Parses the SQZ header from a bit stream, checks its fields against the decoder's limits, and
 * maps each subband to its place in a coefficient plane and the round in which it starts.
 * readHeader checks no limits, so paramsSupported must pass before layoutBands relies on width,
 * height and levels.
 */
#include "ravix/codecs/sqz_layout.h"

#include <algorithm>

namespace ravix::sqz {

bool paramsSupported(const Params& p) {
    if (p.width < uint32_t(kMinDimension) || p.height < uint32_t(kMinDimension) || p.width > uint32_t(kMaxDimension) ||
        p.height > uint32_t(kMaxDimension))
        return false;
    if (p.colourMode < 0 || p.colourMode > 3 || p.scanOrder < 0 || p.scanOrder > 3) return false;
    if (uint64_t(p.width) * p.height > kMaxPixels) return false;
    int log2Min = 0;
    // log2Min is floor(log2) of the shorter side, and levels may not exceed log2Min - 2: a shorter
    // side of 8 to 15 allows 1 level, and 16 to 31 allows 2.
    for (uint32_t m = std::min(p.width, p.height); m > 1; m >>= 1) ++log2Min;
    return p.levels >= 1 && p.levels <= kMaxLevels && p.levels <= log2Min - 2;
}

uint32_t regionSize(uint32_t size, int k) {
    // Halves k - 1 times, rounding up: 11 at k = 3 gives 6, then 3.
    for (int j = 1; j < k; ++j) size = (size + 1) / 2;
    return size;
}

namespace {

// Rounds in which a band starts, by plane group, level (0 coarsest) and kind.
int startRound(const Params& p, int plane, int level, int kind) {
    static constexpr int kLumaCoarsest[4] = {0, 1, 1, 2};
    static constexpr int kChromaCoarsest[4] = {1, 2, 2, 3};
    int round;
    // Finer luma bands start one round after their level, and HH two rounds after. Chroma starts
    // one round later still, and chromaDelay adds one more. Luma HH at level 2 starts in round 4.
    if (plane == 0)
        round = level == 0 ? kLumaCoarsest[kind] : level + (kind == BandHH ? 2 : 1);
    else
        round = level == 0 ? kChromaCoarsest[kind] : level + (kind == BandHH ? 3 : 2);
    if (plane != 0 && p.chromaDelay) ++round;
    return round;
}

BandInfo bandOf(const Params& p, int plane, int level, int kind) {
    const int k = p.levels - level; // wavelet level, 1 finest
    const uint32_t w = regionSize(p.width, k), h = regionSize(p.height, k);
    const uint32_t lowW = (w + 1) / 2, lowH = (h + 1) / 2;
    // Region rows lie 2^(k-1) array rows apart, and a band keeps every second one, with low bands
    // on the even rows. For width 20, levels 2, level 0: w = 10 and rowStep = 40, so HL starts at
    // element 5, is 5 wide and has stride 80.
    const uint32_t rowStep = p.width << (k - 1); // one region row
    BandInfo b;
    b.plane = plane;
    b.level = level;
    b.kind = kind;
    b.stride = rowStep * 2;
    const bool high = kind == BandHL || kind == BandHH;
    const bool lowerRows = kind == BandLH || kind == BandHH;
    b.origin = (high ? lowW : 0) + (lowerRows ? rowStep : 0);
    b.width = high ? w / 2 : lowW;
    b.height = lowerRows ? h / 2 : lowH;
    b.startRound = startRound(p, plane, level, kind);
    return b;
}

} // namespace

int layoutBands(const Params& p, BandInfo bands[kMaxBands]) {
    int count = 0;
    const int planes = planesFor(p.colourMode);
    for (int level = 0; level < p.levels; ++level)
        for (int kind = level == 0 ? BandLL : BandHL; kind <= BandHH; ++kind) bands[count++] = bandOf(p, 0, level, kind);
    if (planes == 3)
        for (int level = 0; level < p.levels; ++level)
            for (int kind = level == 0 ? BandLL : BandHL; kind <= BandHH; ++kind)
                for (int plane = 1; plane <= 2; ++plane) bands[count++] = bandOf(p, plane, level, kind);
    return count;
}

bool readHeader(BitReader& in, Params& p) {
    if (!in.has(kHeaderBits) || in.bits(8) != kMagic) return false;
    p.width = in.bits(16) + 1;
    p.height = in.bits(16) + 1;
    p.colourMode = int(in.bits(2));
    p.levels = int(in.bits(3)) + 1;
    p.scanOrder = int(in.bits(2));
    p.chromaDelay = in.bits(1) != 0;
    return true;
}

} // namespace ravix::sqz
