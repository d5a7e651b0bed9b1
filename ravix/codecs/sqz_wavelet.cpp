// Lifting steps on whole rows: the vertical steps work row against row so that the compiler can
// vectorise them; the horizontal ones go through a scratch row.

#include "ravix/codecs/sqz_wavelet.h"

#include <cstring>

#include "ravix/codecs/sqz_layout.h"

namespace ravix::sqz {

namespace {

inline int16_t wrap(int v) { return int16_t(v); }
inline int floorDiv4(int v) { return v >> 2; }   // arithmetic shift: floor
inline int floorHalf(int v) { return v >> 1; }
inline int ceilHalf(int v) { return (v + 1) >> 1; }

// Row j of the region at level k.
struct Rows {
    int16_t* plane;
    uint32_t width, step; // step: array rows per region row
    int16_t* operator[](uint32_t j) const { return plane + size_t(j) * step * width; }
};

// Even rows (sign -1: inverse, +1: forward) against the mean of the odd rows beside them.
void verticalEvenStep(const Rows& r, uint32_t w, uint32_t h, int sign) {
    const uint32_t odd = h / 2;
    for (uint32_t n = 0; 2 * n < h; ++n) {
        int16_t* s = r[2 * n];
        const int16_t* dPrev = r[n == 0 ? 1 : 2 * n - 1];
        const int16_t* dNext = r[n < odd ? 2 * n + 1 : 2 * n - 1];
        for (uint32_t x = 0; x < w; ++x) s[x] = wrap(s[x] + sign * floorDiv4(dPrev[x] + dNext[x] + 2));
    }
}

// Odd rows against the mean of the even rows beside them.
void verticalOddStep(const Rows& r, uint32_t w, uint32_t h, int sign) {
    for (uint32_t n = 0; 2 * n + 1 < h; ++n) {
        int16_t* d = r[2 * n + 1];
        const int16_t* left = r[2 * n];
        const int16_t* right = r[2 * n + 2 < h ? 2 * n + 2 : 2 * n];
        for (uint32_t x = 0; x < w; ++x) d[x] = wrap(d[x] + sign * floorHalf(left[x] + right[x]));
    }
}

void horizontalInverse(int16_t* row, uint32_t w, int16_t* scratch) {
    if (w < 4) return;
    const uint32_t lows = (w + 1) / 2, highs = w / 2;
    const int16_t* s = row;
    const int16_t* d = row + lows;
    for (uint32_t n = 0; n < lows; ++n) {
        const int dPrev = d[n == 0 ? 0 : n - 1], dNext = d[n < highs ? n : n - 1];
        scratch[2 * n] = wrap(s[n] - floorDiv4(dPrev + dNext + 2));
    }
    for (uint32_t n = 0; n < highs; ++n) {
        const int right = scratch[2 * n + 2 < w ? 2 * n + 2 : 2 * n];
        scratch[2 * n + 1] = wrap(d[n] + ceilHalf(scratch[2 * n] + right));
    }
    std::memcpy(row, scratch, w * sizeof(int16_t));
}

void horizontalForward(int16_t* row, uint32_t w, int16_t* scratch) {
    if (w < 4) return;
    const uint32_t lows = (w + 1) / 2, highs = w / 2;
    int16_t* s = scratch;
    int16_t* d = scratch + lows;
    for (uint32_t n = 0; n < highs; ++n) {
        const int right = row[2 * n + 2 < w ? 2 * n + 2 : 2 * n];
        d[n] = wrap(row[2 * n + 1] - ceilHalf(row[2 * n] + right));
    }
    for (uint32_t n = 0; n < lows; ++n) {
        const int dPrev = d[n == 0 ? 0 : n - 1], dNext = d[n < highs ? n : n - 1];
        s[n] = wrap(row[2 * n] + floorDiv4(dPrev + dNext + 2));
    }
    std::memcpy(row, scratch, w * sizeof(int16_t));
}

} // namespace

void inverseWavelet(int16_t* plane, uint32_t width, uint32_t height, int levels, int16_t* scratch) {
    for (int k = levels; k >= 1; --k) {
        const uint32_t w = regionSize(width, k), h = regionSize(height, k);
        const Rows rows{plane, width, uint32_t(1) << (k - 1)};
        if (h >= 2) {
            verticalEvenStep(rows, w, h, -1);
            verticalOddStep(rows, w, h, +1);
        }
        for (uint32_t j = 0; j < h; ++j) horizontalInverse(rows[j], w, scratch);
    }
}

void forwardWavelet(int16_t* plane, uint32_t width, uint32_t height, int levels, int16_t* scratch) {
    for (int k = 1; k <= levels; ++k) {
        const uint32_t w = regionSize(width, k), h = regionSize(height, k);
        const Rows rows{plane, width, uint32_t(1) << (k - 1)};
        for (uint32_t j = 0; j < h; ++j) horizontalForward(rows[j], w, scratch);
        if (h >= 2) {
            verticalOddStep(rows, w, h, -1);
            verticalEvenStep(rows, w, h, +1);
        }
    }
}

} // namespace ravix::sqz
