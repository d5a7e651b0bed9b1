#pragma once
// The walk that every span function shares: 4-pixel groups from x0 to x1 with a running coverage
// sum carried from left to right. Groups whose mask bit is clear hold no cells, so the sum is
// constant over a run of them and the paint fills the run at once; groups with cells are read
// (and cleared) cell by cell. Pixels at or beyond xEnd are never handed to the paint.
//
// A paint provides run(row, x, count, coverage) and pixels(row, x, count, coverage[4]).

#include <algorithm>
#include <bit>
#include <cstdint>

#include "mivra/canvas/rasterizer.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

// Coverage (0 to 65535) of a constant sum over a run, and of a pixel in a group with cells.
template <bool evenOdd>
inline int32_t runCoverage(int32_t A) {
    if constexpr (evenOdd) {
        int32_t folded = int16_t(uint16_t(A));
        return 2 * (folded < 0 ? ~folded : folded);
    } else {
        return int32_t(std::min<int64_t>(2 * std::abs(int64_t(A)), 65535));
    }
}

template <bool evenOdd>
inline int32_t cellCoverage(int32_t A) {
    if constexpr (evenOdd)
        return runCoverage<true>(A);
    else
        return int32_t(std::min<int64_t>(std::abs(int64_t(A)), 32767) * 2);
}

// First group at or after g (before end) whose mask bit is set; end when none.
inline int nextDirtyGroup(const uint64_t* mask, int g, int end) {
    while (g < end) {
        uint64_t word = mask[g >> 6] >> (g & 63);
        if (word != 0) return std::min(end, g + std::countr_zero(word));
        g = (g | 63) + 1;
    }
    return end;
}

template <bool evenOdd, typename Paint>
void walkSpan(Paint& paint, const SpanRow& span) {
    RGBA* row = span.row;
    int32_t* cells = span.cells;
    const uint64_t* mask = span.mask;
    const int xEnd = span.xEnd;
    int32_t A = span.startSum;
    const int end = span.x1 >> 2;
    for (int g = span.x0 >> 2; g < end;) {
        const int dirty = nextDirtyGroup(mask, g, end);
        if (dirty > g) {
            const int from = g * 4, to = std::min(dirty * 4, xEnd);
            if (to > from) paint.run(row, from, to - from, runCoverage<evenOdd>(A));
            g = dirty;
            continue;
        }
        // Groups with cells, one after the other while their bits are set.
        do {
            int32_t coverage[4];
            int32_t* c = cells + g * 4;
            for (int k = 0; k < 4; ++k) {
                A = int32_t(uint32_t(A) + uint32_t(c[k])); // modulo 2^32, like the cells
                c[k] = 0;
                coverage[k] = cellCoverage<evenOdd>(A);
            }
            const int count = std::min(4, xEnd - g * 4);
            if (count > 0) paint.pixels(row, g * 4, count, coverage);
            ++g;
        } while (g < end && ((mask[g >> 6] >> (g & 63)) & 1) != 0);
    }
}

} // namespace mivra
