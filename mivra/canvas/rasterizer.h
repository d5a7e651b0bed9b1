#pragma once
// `Rasterizer`: exact-area scan conversion of paths in 24.8 fixed point.
//
// Lines become edge records (pooled in blocks of 100, bucketed by the scanline of their upper
// end). Scanning a row spreads each active edge's signed area over a row of cells, one int per
// pixel column, as differences: a blitter's running sum of the cells from left to right is the
// pixel's coverage (32768 for a pixel wholly inside a region of winding 1). A dirty mask with one
// bit per 4-pixel group tells the blitter where cells are non-zero, so uncovered and fully covered
// runs are filled without reading them. Parts of a path left or right of the clip rectangle are
// handled apart: a part left of it is folded into a per-scanline border accumulator (a vertical
// edge on the clip edge carrying its winding), a part right of it cannot change a pixel inside and
// is dropped; a part cut by the clip keeps its line's own position and slope. So a shape crossing
// the clip fills its inside part as if unclipped.
//
// Arithmetic is integer and exact where it matters: per-row totals telescope to the edge's height
// times 128, products are 64-bit and divisions by powers of two are arithmetic shifts. Device
// coordinates are saturated at +-2^21 pixels before conversion so every product fits.
//
// Buffers only grow and stay allocated between paths; a `Rasterizer` is used by one thread.

#include <cstddef>
#include <cstdint>

#include "mivra/core/vec.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

// One scanline for a span function. x0 and x1 are multiples of 4 and bound the groups walked
// (their cells are read and cleared); pixels at or beyond xEnd are never written, so a span
// stays inside its canvas even where the last group reaches past it. The running coverage sum
// starts at startSum: the winding that the part of the path left of the clip rectangle carries
// into the row (a cell there would make the first group look partly covered).
struct SpanRow {
    RGBA* row;
    int32_t* cells;
    const uint64_t* mask;
    int x0, x1, y, xEnd;
    int32_t startSum;
};

using SpanFunction = void (*)(void* user, const SpanRow& span);

struct Blitter {
    void* user = nullptr;
    SpanFunction span = nullptr;
};

// How a temporary row is combined with the image (operations 1 to 4 set alpha to 255).
enum class CompositeOp : int { sourceOver = 0, add = 1, subtract = 2, lighten = 3, darken = 4 };

class Rasterizer {
public:
    static constexpr int kEdgesPerBlock = 100;
    static constexpr int kMaxCurveDepth = 16;

    Rasterizer() = default;
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;
    ~Rasterizer();

    // Starts a path clipped to the pixel rectangle; grows the buffers for it.
    void initialise(int left, int top, int right, int bottom);

    // Moves the current point without adding an edge (24.8).
    void moveTo(int32_t x, int32_t y) {
        currentX_ = x;
        currentY_ = y;
    }
    // Adds the line from the current point to (x, y) (24.8), which becomes the current point.
    void intLineTo(int32_t x, int32_t y);

    // Flattens the cubic from the float current point (device pixels) into lines. A curve whose
    // control points both equal its end adds nothing and leaves the current point; a non-finite
    // curve adds nothing.
    void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);

    void setFloatCurrent(float x, float y) {
        floatX_ = x;
        floatY_ = y;
    }

    // Fills the path into `height` rows of `pixels` and consumes it (edges and border
    // contributions are cleared, the edge pool rewound).
    void rasterize(RGBA* pixels, ptrdiff_t pitch, int height, Blitter blitter, int op);

    int32_t currentX() const { return currentX_; }
    int32_t currentY() const { return currentY_; }
    int32_t startX() const { return startX_; }
    int32_t startY() const { return startY_; }
    void setStart(int32_t x, int32_t y) {
        startX_ = x;
        startY_ = y;
    }

    // Counters for tests: curves given to cubicTo and edge records made since construction.
    uint64_t curvesAdded() const { return curvesAdded_; }
    uint64_t edgesAdded() const { return edgesAdded_; }

    // Device pixels to 24.8, truncated toward zero and saturated at +-2^21 pixels (NaN gives 0).
    static int32_t toFixed(float v);

private:
    struct Edge {
        int64_t x;            // 32.32: the 24.8 x shifted left by 32, at the upper end
        int64_t xStep;        // per 1/256 pixel of y
        int64_t inverseSlope; // dy × 2^30 / max(1, |dx|), signed by direction
        int32_t yTop, yBottom;
        Edge* next;
    };
    struct EdgeBlock {
        EdgeBlock* next;
        Edge edges[kEdgesPerBlock];
    };

    Edge* newEdge();
    void addEdge(int64_t x, int64_t xStep, int64_t inverseSlope, int64_t yTop, int64_t yBottom);
    void addBorder(int32_t* accumulator, int64_t ya, int64_t yb, int direction);
    void accumulate(Edge* e, int row);
    void flatten(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int depth);
    void setMask(int firstColumn, int lastColumn);
    void composite(RGBA* row, int x0, int xEnd, int op);

    EdgeBlock* firstBlock_ = nullptr;
    EdgeBlock* currentBlock_ = nullptr;
    int nextEdge_ = -1;

    Vec<Edge*> buckets_{16};
    Vec<int32_t> cells_{16};
    Vec<uint64_t> mask_{16};
    Vec<int32_t> leftBorder_{16};
    Vec<RGBA> tempRow_{16};

    int32_t clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0; // 24.8
    int32_t pathTop_ = 0, pathBottom_ = 0;                                // 24.8
    int32_t startX_ = 0, startY_ = 0, currentX_ = 0, currentY_ = 0;       // 24.8
    float floatX_ = 0, floatY_ = 0;
    bool pathPending_ = false; // edges or border entries wait for rasterize
    uint64_t curvesAdded_ = 0;
    uint64_t edgesAdded_ = 0;
};

} // namespace mivra
