// Scan conversion; see rasterizer.h.

#include "mivra/canvas/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "mivra/core/nogc.h"

namespace mivra {

namespace {

constexpr float kFixedLimit = 2097152.0f; // 2^21 pixels

size_t powerOfTwoAtLeast(size_t n) { return std::bit_ceil(std::max<size_t>(n, 1)); }

// Cells add modulo 2^32: a path wound tens of thousands of times over one pixel wraps instead of
// overflowing (the even-odd rule, which reads only the low 16 bits, stays exact).
inline void addToCell(int32_t& cell, int64_t amount) { cell = int32_t(uint32_t(cell) + uint32_t(amount)); }

template <typename T>
void growZeroed(Vec<T>& v, size_t n) {
    if (v.size() >= n) return;
    const size_t old = v.size();
    v.resize(n);
    std::memset(static_cast<void*>(v.data() + old), 0, (n - old) * sizeof(T));
}

} // namespace

int32_t Rasterizer::toFixed(float v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, -kFixedLimit, kFixedLimit) * 256.0f);
}

Rasterizer::~Rasterizer() {
    for (EdgeBlock* b = firstBlock_; b != nullptr;) {
        EdgeBlock* next = b->next;
        destroyFree(b);
        b = next;
    }
}

void Rasterizer::initialise(int left, int top, int right, int bottom) {
    // A path that was built but never filled leaves edges in buckets and border entries behind.
    if (pathPending_ && !leftBorder_.empty()) {
        const size_t first = size_t(std::max(pathTop_ >> 8, 0));
        const size_t last = std::min(size_t(std::max((pathBottom_ >> 8) + 1, 0)), leftBorder_.size() - 1);
        for (size_t row = first; row <= last; ++row) {
            leftBorder_[row] = 0;
            if (row < buckets_.size()) buckets_[row] = nullptr;
        }
        pathPending_ = false;
    }
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    clipLeft_ = left * 256;
    clipTop_ = top * 256;
    clipRight_ = right * 256;
    clipBottom_ = bottom * 256;
    const size_t width = size_t(std::max(right, 0)), height = size_t(std::max(bottom, 0));
    const size_t cellCount = powerOfTwoAtLeast((width + 3) | 63);
    const size_t rowCount = powerOfTwoAtLeast((height + 2) | 63);
    // Cells, buckets and borders are kept clear between paths; only new room needs clearing.
    growZeroed(cells_, cellCount);
    growZeroed(mask_, cellCount / 256 + 2);
    growZeroed(buckets_, powerOfTwoAtLeast(height + 1));
    growZeroed(leftBorder_, rowCount);
    if (tempRow_.size() < cellCount) tempRow_.resize(cellCount);
    pathTop_ = clipBottom_;
    pathBottom_ = clipTop_;
    startX_ = startY_ = currentX_ = currentY_ = 0;
    floatX_ = floatY_ = 0;
    currentBlock_ = firstBlock_;
    nextEdge_ = firstBlock_ != nullptr ? 0 : -1;
}

Rasterizer::Edge* Rasterizer::newEdge() {
    if (currentBlock_ == nullptr || nextEdge_ == kEdgesPerBlock) {
        EdgeBlock* next = currentBlock_ == nullptr ? firstBlock_ : currentBlock_->next;
        if (next == nullptr) {
            next = mallocNew<EdgeBlock>();
            next->next = nullptr;
            (currentBlock_ == nullptr ? firstBlock_ : currentBlock_->next) = next;
        }
        currentBlock_ = next;
        nextEdge_ = 0;
    }
    ++edgesAdded_;
    return &currentBlock_->edges[nextEdge_++];
}

void Rasterizer::addEdge(int64_t x, int64_t xStep, int64_t inverseSlope, int64_t yTop, int64_t yBottom) {
    if (yTop >= yBottom) return;
    pathPending_ = true;
    Edge* e = newEdge();
    e->x = x;
    e->xStep = xStep;
    e->inverseSlope = inverseSlope;
    e->yTop = int32_t(yTop);
    e->yBottom = int32_t(yBottom);
    const int row = int(yTop >> 8);
    e->next = buckets_[size_t(row)];
    buckets_[size_t(row)] = e;
}

void Rasterizer::addBorder(int32_t* accumulator, int64_t ya, int64_t yb, int direction) {
    if (ya >= yb) return;
    pathPending_ = true;
    const int32_t a = int32_t(ya), b = int32_t(yb);
    addToCell(accumulator[a >> 8], direction * (0x8000 - (a & 255) * 128));
    addToCell(accumulator[(a >> 8) + 1], direction * (a & 255) * 128);
    addToCell(accumulator[b >> 8], -direction * (0x8000 - (b & 255) * 128));
    addToCell(accumulator[(b >> 8) + 1], -direction * (b & 255) * 128);
}

namespace {

// n / d rounded to the nearest integer (d > 0).
int64_t roundedDivide(__int128 n, int64_t d) {
    return int64_t(n >= 0 ? (n + d / 2) / d : (n - d / 2) / d);
}

} // namespace

void Rasterizer::intLineTo(int32_t x1, int32_t y1) {
    const int64_t x0 = currentX_, y0 = currentY_;
    currentX_ = x1;
    currentY_ = y1;
    if (y0 == y1) return;
    // Upper end first; downward lines wind +1.
    int direction = 1;
    int64_t xa = x0, ya = y0, xb = x1, yb = y1;
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        direction = -1;
    }
    if (yb <= clipTop_ || ya >= clipBottom_) return;
    // Every piece of the line keeps the whole line's step and slope, and its x at any y is the
    // line's own (in 32.32), so a cut by the clip rectangle changes nothing of what is drawn.
    const int64_t dx = xb - xa, dy = yb - ya;
    const int64_t xStep = dx * (int64_t(1) << 32) / dy;
    const int64_t inverseSlope = direction * (dy * (int64_t(1) << 30) / std::max<int64_t>(1, dx < 0 ? -dx : dx));
    auto x32At = [&](int64_t y) {
        return int64_t((__int128(xa) << 32) + __int128(y - ya) * (__int128(dx) << 32) / dy);
    };
    const int64_t top = std::max<int64_t>(ya, clipTop_), bottom = std::min<int64_t>(yb, clipBottom_);
    pathTop_ = std::min<int32_t>(pathTop_, int32_t(top));
    pathBottom_ = std::max<int32_t>(pathBottom_, int32_t(bottom));

    // Split where the line crosses the left and right clip edges (y rounded to 1/256 pixel), then
    // give each piece to the left border, to nothing (right of the clip: it cannot change a pixel
    // inside) or to the edge list. A right border carried into the cells would only mark the last
    // group as holding cells and blend its fully covered pixels to 253.
    int64_t cuts[4] = {top};
    int count = 1;
    for (int64_t edgeX : {int64_t(clipLeft_), int64_t(clipRight_)}) {
        if ((xa < edgeX && xb > edgeX) || (xa > edgeX && xb < edgeX)) {
            const int64_t y = ya + roundedDivide(__int128(edgeX - xa) * dy, dx);
            if (y > top && y < bottom) cuts[count++] = y;
        }
    }
    if (count == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
    cuts[count++] = bottom;
    for (int i = 0; i + 1 < count; ++i) {
        const int64_t from = cuts[i], to = cuts[i + 1];
        if (from >= to) continue;
        const int64_t middle = x32At((from + to) / 2) >> 32;
        if (middle < clipLeft_)
            addBorder(leftBorder_.data(), from, to, direction);
        else if (middle <= clipRight_)
            addEdge(x32At(from), xStep, inverseSlope, from, to);
    }
}

void Rasterizer::cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    ++curvesAdded_;
    if (x1 == x2 && x2 == x3 && y1 == y2 && y2 == y3) return;
    for (float v : {x1, y1, x2, y2, x3, y3})
        if (!std::isfinite(v)) return;
    flatten(floatX_, floatY_, x1, y1, x2, y2, x3, y3, 0);
    floatX_ = x3;
    floatY_ = y3;
}

void Rasterizer::flatten(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int depth) {
    const float dx = x3 - x0, dy = y3 - y0;
    const float e1 = std::fabs(dy * (x1 - x3) - dx * (y1 - y3));
    const float e2 = std::fabs(dy * (x2 - x3) - dx * (y2 - y3));
    const double e = double(e1) + double(e2);
    // Depth is capped: a curve of absurd extent is drawn as a chain of 2^16 lines at most.
    if (e * e < 0.5 * (double(dx) * double(dx) + double(dy) * double(dy)) || depth >= kMaxCurveDepth) {
        intLineTo(toFixed(x3), toFixed(y3));
        return;
    }
    const float ax = (x0 + x1) * 0.5f, ay = (y0 + y1) * 0.5f;
    const float bx = (x1 + x2) * 0.5f, by = (y1 + y2) * 0.5f;
    const float cx = (x2 + x3) * 0.5f, cy = (y2 + y3) * 0.5f;
    const float abx = (ax + bx) * 0.5f, aby = (ay + by) * 0.5f;
    const float bcx = (bx + cx) * 0.5f, bcy = (by + cy) * 0.5f;
    const float mx = (abx + bcx) * 0.5f, my = (aby + bcy) * 0.5f;
    flatten(x0, y0, ax, ay, abx, aby, mx, my, depth + 1);
    flatten(mx, my, bcx, bcy, cx, cy, x3, y3, depth + 1);
}

void Rasterizer::setMask(int firstColumn, int lastColumn) {
    for (int g = firstColumn >> 2; g <= (lastColumn >> 2); ++g) mask_[size_t(g >> 6)] |= uint64_t(1) << (g & 63);
}

void Rasterizer::accumulate(Edge* e, int row) {
    const int32_t ys = std::max(e->yTop, row * 256), ye = std::min(e->yBottom, row * 256 + 256);
    const int64_t xs = e->x;
    // Saturated: a nearly horizontal piece cut at a rounded crossing may step far outside the clip
    // within its one row (its ends are clamped to the clip below).
    constexpr int64_t kLimit = int64_t(1) << 62;
    const int64_t xe = int64_t(std::clamp<__int128>(__int128(xs) + __int128(e->xStep) * (ye - ys), -kLimit, kLimit));
    e->x = xe;
    const int direction = e->inverseSlope > 0 ? 1 : -1;
    const int64_t dy = int64_t(ye - ys) * direction;
    // Ends rounded to the nearest 1/256 pixel and kept inside the clip rectangle (a piece cut at
    // a clip edge may start a hair outside it).
    constexpr int64_t kHalf = int64_t(1) << 31;
    const int32_t a = int32_t(std::clamp<int64_t>((xs + kHalf) >> 32, clipLeft_, clipRight_));
    const int32_t b = int32_t(std::clamp<int64_t>((xe + kHalf) >> 32, clipLeft_, clipRight_));
    int32_t* cells = cells_.data();
    if ((a >> 8) == (b >> 8)) {
        const int X = a >> 8;
        const int64_t here = ((512 - (a & 255) - (b & 255)) * dy) >> 2;
        addToCell(cells[X], here);
        addToCell(cells[X + 1], dy * 128 - here);
        setMask(X, X + 1);
        return;
    }
    const int32_t left = std::min(a, b), right = std::max(a, b);
    const int cl = left >> 8, cr = right >> 8;
    const int64_t fl = left & 255, fr = right & 255;
    const int64_t s = e->inverseSlope;
    const int64_t first = ((256 - fl) * (256 - fl) * s) >> 32;
    addToCell(cells[cl], first);
    int64_t previous = first;
    for (int k = cl + 1; k < cr; ++k) {
        const int64_t running = (s * (256 - fl + 128 + 256 * int64_t(k - cl - 1))) >> 23;
        addToCell(cells[k], running - previous);
        previous = running;
    }
    const int64_t last = (fr * fr * s) >> 32;
    addToCell(cells[cr], dy * 128 - previous - last);
    addToCell(cells[cr + 1], last);
    setMask(cl, cr + 1);
}

void Rasterizer::composite(RGBA* row, int x0, int xEnd, int op) {
    const RGBA* temp = tempRow_.data();
    for (int x = x0; x < xEnd; ++x) {
        const RGBA t = temp[x];
        RGBA& d = row[x];
        auto combine = [&](uint8_t dst, uint8_t src) -> uint8_t {
            switch (CompositeOp(op)) {
            case CompositeOp::add:
                return uint8_t(std::min(255, dst + src));
            case CompositeOp::subtract:
                return uint8_t(std::max(0, dst - src));
            case CompositeOp::lighten:
            case CompositeOp::darken: {
                const int kept = (dst * (65280 - 256 * t.a)) >> 16;
                const int over = (dst * 256 * t.a) >> 16;
                const int pick = CompositeOp(op) == CompositeOp::lighten ? std::max<int>(src, over)
                                                                         : std::min<int>(src, over);
                return uint8_t(std::min(255, kept + pick));
            }
            default:
                return src;
            }
        };
        d = RGBA{combine(d.r, t.r), combine(d.g, t.g), combine(d.b, t.b), 255};
    }
}

void Rasterizer::rasterize(RGBA* pixels, ptrdiff_t pitch, int height, Blitter blitter, int op) {
    if (op < 0 || op > 4) op = 0;
    const int firstRow = std::max(pathTop_ >> 8, clipTop_ >> 8);
    const int stopRow = std::min({(pathBottom_ + 255) >> 8, clipBottom_ >> 8, height});
    const int leftColumn = clipLeft_ >> 8, rightColumn = clipRight_ >> 8;
    const int x0 = leftColumn & ~3, x1 = (rightColumn + 3) & ~3;
    const size_t firstWord = size_t(x0 >> 8), lastWord = size_t((x1 >> 2) + 1) >> 6;
    int64_t leftTotal = 0;
    Edge* active = nullptr;
    int32_t* cells = cells_.data();
    for (int row = firstRow; row < stopRow; ++row) {
        for (size_t w = firstWord; w <= lastWord; ++w) mask_[w] = 0;
        leftTotal += leftBorder_[size_t(row)];
        leftBorder_[size_t(row)] = 0;
        // The left border's winding seeds the running sum when the walk starts at the clip
        // edge; otherwise it goes into the cell there. (A cell at the edge would blend the first
        // group's fully covered pixels to 253, where the shape unclipped stores 255.)
        int32_t startSum = 0;
        if (leftTotal != 0) {
            if (x0 == leftColumn) {
                startSum = int32_t(uint32_t(uint64_t(leftTotal)));
            } else {
                addToCell(cells[leftColumn], leftTotal);
                setMask(leftColumn, leftColumn);
            }
        }
        for (Edge* e = buckets_[size_t(row)]; e != nullptr;) {
            Edge* next = e->next;
            e->next = active;
            active = e;
            e = next;
        }
        buckets_[size_t(row)] = nullptr;
        for (Edge** link = &active; *link != nullptr;) {
            Edge* e = *link;
            accumulate(e, row);
            if (e->yBottom <= row * 256 + 256)
                *link = e->next;
            else
                link = &e->next;
        }
        RGBA* target = reinterpret_cast<RGBA*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(row) * pitch);
        if (op == 0) {
            blitter.span(blitter.user, SpanRow{target, cells, mask_.data(), x0, x1, row, rightColumn, startSum});
        } else {
            std::memset(static_cast<void*>(tempRow_.data() + x0), 0, size_t(x1 - x0) * sizeof(RGBA));
            blitter.span(blitter.user,
                         SpanRow{tempRow_.data(), cells, mask_.data(), x0, x1, row, rightColumn, startSum});
            composite(target, x0, rightColumn, op);
        }
        cells[x1] = 0;
        cells[x1 + 1] = 0;
    }
    // Border entries just below the last row scanned.
    for (int row = std::max(stopRow, 0); row < int(leftBorder_.size()) && row <= stopRow + 1; ++row)
        leftBorder_[size_t(row)] = 0;
    if (stopRow >= 0 && size_t(stopRow) < buckets_.size()) buckets_[size_t(stopRow)] = nullptr;
    currentBlock_ = firstBlock_;
    nextEdge_ = firstBlock_ != nullptr ? 0 : -1;
    pathPending_ = false;
}

} // namespace mivra
