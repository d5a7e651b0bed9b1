// Gradient tables and gradient spans; see gradient.h.

#include "mivra/canvas/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mivra/canvas/spanwalk.h"

namespace mivra {

namespace {

// Channel k of a packed RGBA8 colour: 0 is r, 3 is alpha.
int channelOf(uint32_t colour, int k) { return int((colour >> (8 * k)) & 255); }

} // namespace

void Gradient::addStop(float position, uint32_t colour) {
    if (position != position) return; // (int)(NaN × n) would index anywhere
    // Stops are appended unsorted and duplicates are kept; initLookup sorts them when the table is
    // next built.
    stops_.pushBack(Stop{colour, std::clamp(position, 0.0f, 1.0f)});
    changed_ = true;
}

void Gradient::reset() {
    stops_.clear();
    // With no stops, the next build fills a table of kMinTable entries with 0.
    changed_ = true;
}

int Gradient::lutLength() {
    // The table is rebuilt only when it is read, so many addStop calls cost one build.
    if (changed_) initLookup();
    return tableLength_;
}

const uint32_t* Gradient::getLookup(int* length) {
    if (changed_) initLookup();
    // length may be null when only the table is wanted.
    if (length != nullptr) *length = tableLength_;
    return table_.data();
}

// Because the sort is stable, two stops at one position keep the order they were added in: the
// first gives the colour up to the step, the second the colour after it.
void Gradient::initLookup() {
    // Stable insertion sort: a stop moves left only past strictly greater positions.
    for (size_t i = 1; i < stops_.size(); ++i) {
        const Stop s = stops_[i];
        size_t j = i;
        for (; j > 0 && stops_[j - 1].position > s.position; --j) stops_[j] = stops_[j - 1];
        stops_[j] = s;
    }
    int n = kMinTable;
    for (size_t i = 1; i < stops_.size(); ++i) {
        const float d = stops_[i].position - stops_[i - 1].position;
        // Pairs closer than 5e-4, including coincident stops, do not size the table, so a hard
        // step cannot force it to the maximum.
        if (!(d >= 5e-4f)) continue;
        int largest = 0;
        for (int k = 0; k < 4; ++k)
            largest = std::max(largest, std::abs(channelOf(stops_[i].colour, k) - channelOf(stops_[i - 1].colour, k)));
        // Truncated before the cap: a ratio of 1023.5 gives 1023 entries.
        const int wanted = int(float(largest) / d);
        // Worked example: black to white over a distance of 0.2 wants 255 / 0.2 = 1275, above
        // 1023, so the table gets 1024 entries; over the whole range it wants 255.
        n = std::max(n, wanted > 1023 ? kMaxTable : wanted);
    }
    // The storage only grows; tableLength_ marks the part in use.
    table_.resize(size_t(std::max<size_t>(table_.size(), size_t(n))));
    tableLength_ = n;
    uint32_t* t = table_.data();
    const size_t count = stops_.size();
    if (count == 0) {
        std::fill(t, t + n, 0u);
    } else if (count == 1) {
        std::fill(t, t + n, stops_[0].colour);
    } else {
        // Worked example: with n = 255, a stop at 0.5 maps to entry 127; position 1 maps to n,
        // just past the end.
        auto index = [&](size_t i) { return std::min(n, int(stops_[i].position * float(n))); };
        // Entries before the first stop take its colour.
        std::fill(t, t + index(0), stops_[0].colour);
        for (size_t i = 1; i < count; ++i) {
            const int from = index(i - 1), to = index(i);
            const uint32_t a = stops_[i - 1].colour, b = stops_[i].colour;
            // When from equals to, as for coincident stops, no entry is written and the colour
            // changes in a single step.
            for (int e = from; e < to; ++e) {
                const float u = float(e - from) / float(to - from);
                uint32_t packed = 0;
                for (int k = 0; k < 4; ++k) {
                    // The added 0.5 rounds: from 0 to 255 over 255 entries, entry 127 gets 127.
                    const int c = int(float(channelOf(b, k)) * u + float(channelOf(a, k)) * (1 - u) + 0.5f);
                    packed |= uint32_t(c) << (8 * k);
                }
                t[e] = packed;
            }
        }
        // Entries from the last stop to the end take its colour.
        std::fill(t + index(count - 1), t + n, stops_[count - 1].colour);
    }
    changed_ = false;
}

namespace {

// Blends a table colour with the pixel's coverage and the colour's own alpha.
inline void blendTableColour(RGBA& pixel, uint32_t colour, int32_t coverage) {
    // The weight is the solid paint's formula, but the alpha comes from the table entry, so
    // transparency can vary along the gradient.
    const uint32_t m = (uint32_t(coverage) * (((colour >> 24) & 255) * 256)) >> 16;
    uint8_t* d = reinterpret_cast<uint8_t*>(&pixel);
    for (int k = 0; k < 4; ++k) {
        const uint32_t c = (colour >> (8 * k)) & 255;
        const int v = d[k] + int((c * m) >> 16) - int((d[k] * m) >> 16);
        d[k] = uint8_t(v > 255 ? 255 : v);
    }
}

inline int tableIndex(float position, int n) {
    // Negative positions map to the first entry.
    if (!(position > 0)) return 0; // NaN too
    // Worked example with n = 32: 5.9 gives entry 5 and 40.7 gives entry 31.
    return position >= float(n - 1) ? n - 1 : int(position);
}

// The table position steps along the row from the walk's first pixel, one step per pixel
// whether drawn or not; the walk visits pixels left to right, so each lookup steps forward.
template <typename Position>
struct TablePaint {
    const uint32_t* table;
    int n;
    Position position; // at pixel `position.x` of the current row

    void run(RGBA* row, int x, int count, int32_t coverage) {
        // Unlike the solid paint, any coverage above zero is drawn.
        if (coverage == 0) return;
        for (int i = 0; i < count; ++i) blendTableColour(row[x + i], table[position.indexAt(x + i, n)], coverage);
    }
    void pixels(RGBA* row, int x, int count, const int32_t coverage[4]) {
        for (int i = 0; i < count; ++i)
            if (coverage[i] != 0) blendTableColour(row[x + i], table[position.indexAt(x + i, n)], coverage[i]);
    }
};

struct LinearPosition {
    int x;
    float s, sx;
    int indexAt(int pixel, int n) {
        // A pixel left of x gets the current position, not an earlier one.
        for (; x < pixel; ++x) s += sx;
        return tableIndex(s, n);
    }
};

struct EllipticalPosition {
    int x;
    float u, v, ux, vx;
    int indexAt(int pixel, int n) {
        for (; x < pixel; ++x) {
            u += ux;
            v += vx;
        }
        // Worked example: u = 3 and v = 4 give length 5, hence entry 5.
        return tableIndex(std::sqrt(u * u + v * v), n);
    }
};

template <bool evenOdd>
void linearSpan(void* user, const SpanRow& span) {
    const LinearBlit& b = *static_cast<const LinearBlit*>(user);
    int n = 0;
    const uint32_t* table = b.gradient->getLookup(&n);
    // The start position uses integer pixel coordinates: with b.x0 = 10, sx = 2, span.y equal to
    // y0 and span.x0 = 12, s is 4.
    const float s = (float(span.y) - b.y0) * b.sy + (float(span.x0) - b.x0) * b.sx;
    TablePaint<LinearPosition> paint{table, n, LinearPosition{span.x0, s, b.sx}};
    walkSpan<evenOdd>(paint, span);
}

template <bool evenOdd>
void ellipticalSpan(void* user, const SpanRow& span) {
    const EllipticalBlit& b = *static_cast<const EllipticalBlit*>(user);
    int n = 0;
    const uint32_t* table = b.gradient->getLookup(&n);
    const float dy = float(span.y) - b.y0, dx = float(span.x0) - b.x0;
    // uy and vy enter only through the row offset; along the row, u and v step by ux and vx.
    const EllipticalPosition start{span.x0, dy * b.uy + dx * b.ux, dy * b.vy + dx * b.vx, b.ux, b.vx};
    TablePaint<EllipticalPosition> paint{table, n, start};
    walkSpan<evenOdd>(paint, span);
}

} // namespace

// These four functions are Blitter span entries; user must point to the matching blit struct,
// whose gradient must be set.
void doBlit_LinearBlit_NonZero(void* user, const SpanRow& span) { linearSpan<false>(user, span); }
void doBlit_LinearBlit_EvenOdd(void* user, const SpanRow& span) { linearSpan<true>(user, span); }
void doBlit_EllipticalBlit_NonZero(void* user, const SpanRow& span) { ellipticalSpan<false>(user, span); }
void doBlit_EllipticalBlit_EvenOdd(void* user, const SpanRow& span) { ellipticalSpan<true>(user, span); }

} // namespace mivra
