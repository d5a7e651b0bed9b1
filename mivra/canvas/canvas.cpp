// The vector canvas; see canvas.h.

#include "mivra/canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/math.h"

namespace mivra {

namespace {

// arc limits its sweep to one kFullTurn and cuts it into pieces of at most kQuarterTurn, so a full
// circle comes out as four cubics.
constexpr float kFullTurn = 6.2831855f;
constexpr float kPi = float(3.14159265358979323846264338327950288L);
constexpr float kQuarterTurn = 1.5707964f;

// Consumes a path that must not be drawn: only clears the cells.
void discardSpan(void*, const SpanRow& span) {
    // The context pointer is ignored, which is why fill can build this blitter with nullptr.
    std::memset(span.cells + span.x0, 0, size_t(span.x1 - span.x0) * sizeof(int32_t));
}

bool finite(float v) { return std::isfinite(v); }

} // namespace

void Canvas::initialize(const ImageRef<RGBA>& image) {
    image_ = image;
    fillStyle(RGBA{0, 0, 0, 255});
    states_.clear();
    // The eight fields are a to f, then fillRule and compositeOp: an identity matrix, fill rule 0
    // (non-zero) and composite op 0.
    states_.pushBack(State{1, 0, 0, 0, 1, 0, 0, 0});
}

// Setting gradient_ to null keeps a solid fill from ever reading a gradient that was set earlier.
void Canvas::fillStyle(RGBA colour) {
    colorBlit_.set(colour);
    paintKind_ = solidColour;
    gradient_ = nullptr;
}

void Canvas::fillStyle(CanvasGradient& gradient) {
    gradient_ = &gradient;
    // The kind is read at this moment, and anything other than elliptical, unset included, selects
    // linear paint; prepareGradient turns down an unset gradient when fill runs.
    paintKind_ = gradient.kind() == CanvasGradient::elliptical ? ellipticalGradient : linearGradient;
}

// The offset is mapped through the current matrix, so it is in user units: after scale(2, 2),
// translate(3, 0) moves c by 6 device pixels.
void Canvas::translate(float tx, float ty) {
    State& s = state();
    s.c += s.a * tx + s.b * ty;
    s.f += s.d * tx + s.e * ty;
}

void Canvas::scale(float sx, float sy) {
    State& s = state();
    // Only the linear part is scaled, x column by sx and y column by sy; c and f are left alone,
    // so the device origin does not move.
    s.a *= sx;
    s.b *= sy;
    s.d *= sx;
    s.e *= sy;
}

void Canvas::transform(float x, float y, float& X, float& Y) const {
    const State& s = states_[states_.size() - 1];
    X = s.a * x + s.b * y + s.c;
    Y = s.d * x + s.e * y + s.f;
}

void Canvas::beginPath() {
    // This is the only place pathInvalid_ is cleared, so a path with a bad point draws nothing
    // until it runs again.
    rasterizer_.initialise(0, 0, image_.w, image_.h);
    pathInvalid_ = false;
}

void Canvas::closeSubpath() {
    // An edge back to the start is added only when the current point differs from the start, so an
    // explicitly closed subpath gets no zero-length edge.
    if (rasterizer_.currentX() != rasterizer_.startX() || rasterizer_.currentY() != rasterizer_.startY())
        rasterizer_.intLineTo(rasterizer_.startX(), rasterizer_.startY());
}

void Canvas::moveTo(float x, float y) {
    // Every subpath is closed before a new one begins, so fill sees closed outlines only.
    closeSubpath();
    float X, Y;
    transform(x, y, X, Y);
    // A non-finite point invalidates the path and leaves the current point where it was.
    if (!finite(X) || !finite(Y)) {
        pathInvalid_ = true;
        return;
    }
    const int32_t fx = Rasterizer::toFixed(X), fy = Rasterizer::toFixed(Y);
    rasterizer_.setStart(fx, fy);
    rasterizer_.moveTo(fx, fy);
    // Both the rounded fixed-point position and the unrounded float position are recorded.
    rasterizer_.setFloatCurrent(X, Y);
}

void Canvas::lineTo(float x, float y) {
    float X, Y;
    transform(x, y, X, Y);
    if (!finite(X) || !finite(Y)) {
        pathInvalid_ = true;
        return;
    }
    rasterizer_.intLineTo(Rasterizer::toFixed(X), Rasterizer::toFixed(Y));
    rasterizer_.setFloatCurrent(X, Y);
}

void Canvas::bezierCurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    float X1, Y1, X2, Y2, X3, Y3;
    transform(x1, y1, X1, Y1);
    transform(x2, y2, X2, Y2);
    transform(x3, y3, X3, Y3);
    // All six coordinates are checked before any of them reaches the rasterizer.
    for (float v : {X1, Y1, X2, Y2, X3, Y3})
        if (!finite(v)) {
            pathInvalid_ = true;
            return;
        }
    rasterizer_.cubicTo(X1, Y1, X2, Y2, X3, Y3);
}

void Canvas::rect(float x, float y, float width, float height) {
    moveTo(x, y);
    lineTo(x + width, y);
    lineTo(x + width, y + height);
    lineTo(x, y + height);
    // The last edge returns to the start, so a later closeSubpath finds nothing to add.
    lineTo(x, y);
}

void Canvas::arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise) {
    for (float v : {x, y, radius, startAngle, endAngle})
        if (!finite(v)) {
            pathInvalid_ = true;
            return;
        }
    float sweep = endAngle - startAngle;
    if (!anticlockwise) {
        // A clockwise sweep ends up non-negative and at most one full turn; an anticlockwise sweep
        // gets the mirror treatment below.
        if (sweep >= kFullTurn) {
            sweep = kFullTurn;
        } else {
            sweep = normalizePhase(sweep);
            if (sweep < 0) sweep += kFullTurn;
        }
    } else {
        if (sweep <= -kFullTurn) {
            sweep = -kFullTurn;
        } else {
            sweep = normalizePhase(sweep);
            if (sweep > 0) sweep -= kFullTurn;
        }
    }
    // Finite angles far apart can sweep an infinity the other way round: it has no phase.
    if (std::isnan(sweep)) {
        pathInvalid_ = true;
        return;
    }
    float cosPhi = std::cos(startAngle), sinPhi = std::sin(startAngle);
    // As with a canvas arc, a straight edge joins the current point to the arc's start point.
    lineTo(x + radius * cosPhi, y + radius * sinPhi);
    if (sweep == 0) return;
    // The 0.01 tolerance keeps a rounding excess from adding a segment. A sweep of 2π gives
    // (6.2832 − 0.01) / 1.5708 ≈ 3.99, so n is 4; a sweep a hair over π/2 still gives n = 1.
    const int n = std::max(1, int(std::ceil((std::fabs(sweep) - 0.01f) / kQuarterTurn)));
    const float theta = sweep / float(n);
    // The argument reduces to sweep / (4n), which is theta / 4. So k = 4/3 · tan(theta/4) · r is
    // the tangent handle length; a quarter turn gives about 0.5523 r.
    const float k = (4.0f / 3.0f) * std::tan(kPi / ((float(n) * kFullTurn / sweep) * 2)) * radius;
    const float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    // The angle-addition recurrence steps cos and sin forward by theta without calling trig per
    // segment. Handles lie along the tangent (−sin, cos) at each end, and bezierCurveTo applies
    // the transform.
    for (int i = 0; i < n; ++i) {
        const float cosNext = cosPhi * cosTheta - sinPhi * sinTheta;
        const float sinNext = sinPhi * cosTheta + cosPhi * sinTheta;
        const float px = x + radius * cosPhi, py = y + radius * sinPhi;
        const float qx = x + radius * cosNext, qy = y + radius * sinNext;
        bezierCurveTo(px - k * sinPhi, py + k * cosPhi, qx + k * sinNext, qy - k * cosNext, qx, qy);
        cosPhi = cosNext;
        sinPhi = sinNext;
    }
}

void Canvas::fillCircle(float x, float y, float radius) {
    // Any path built earlier is discarded. The moveTo sits at angle 0, so the lineTo inside arc
    // adds no displacement.
    beginPath();
    moveTo(x + radius, y);
    arc(x, y, radius, 0, kFullTurn, false);
    fill();
}

bool Canvas::prepareGradient() {
    if (gradient_ == nullptr || gradient_->kind() == CanvasGradient::unset) return false;
    const State& s = state();
    // The determinant is taken in double. Zero or non-finite means the transform has no inverse,
    // and the fill draws nothing.
    const double det = double(s.a) * s.e - double(s.b) * s.d;
    if (!(det != 0) || !std::isfinite(det)) return false;
    // The inverse maps a one-pixel device step back to user space, which lets each blit advance
    // its lookup-table index by constant steps per pixel.
    const double inv00 = s.e / det, inv01 = -s.b / det, inv10 = -s.d / det, inv11 = s.a / det;
    const float* g = gradient_->geometry();
    const double n = gradient_->gradient().lutLength();
    float ox, oy;
    transform(g[0], g[1], ox, oy);
    // Pixel centres: a pixel at column x is sampled at x + 0.5.
    const double x0 = double(ox) - 0.5, y0 = double(oy) - 0.5;
    double values[6];
    if (gradient_->kind() == CanvasGradient::linear) {
        const double dx = double(g[2]) - g[0], dy = double(g[3]) - g[1];
        const double lengthSquared = dx * dx + dy * dy;
        if (!(lengthSquared > 0)) return false;
        values[0] = x0, values[1] = y0;
        // Linear index = n · ((p − p0) · d) / |d|². Rows 2 and 3 are its change per device x and
        // per device y: the inverse columns dotted with d.
        values[2] = n / lengthSquared * (dx * inv00 + dy * inv10);
        values[3] = n / lengthSquared * (dx * inv01 + dy * inv11);
        values[4] = values[5] = 0;
    } else {
        if (!(g[2] != 0) || !(g[3] != 0)) return false;
        values[0] = x0, values[1] = y0;
        // Each elliptical axis is user-space offset divided by its radius, scaled by the table
        // length. Rows 2 to 5 are their device-x and device-y increments.
        values[2] = n / g[2] * inv00, values[3] = n / g[2] * inv01;
        values[4] = n / g[3] * inv10, values[5] = n / g[3] * inv11;
    }
    // The check is made after narrowing to float, since the blits store floats and a finite double
    // can overflow to infinity.
    for (double v : values)
        if (!std::isfinite(float(v))) return false;
    if (gradient_->kind() == CanvasGradient::linear) {
        linearBlit_ = LinearBlit{&gradient_->gradient(), float(values[0]), float(values[1]), float(values[2]),
                                 float(values[3])};
    } else {
        ellipticalBlit_ = EllipticalBlit{&gradient_->gradient(), float(values[0]), float(values[1]), float(values[2]),
                                         float(values[3]), float(values[4]), float(values[5])};
    }
    return true;
}

void Canvas::fill() {
    closeSubpath();
    // Only fill rule 0 selects the non-zero span functions; every other value selects even-odd.
    const bool evenOdd = state().fillRule != 0;
    switch (paintKind_) {
    case solidColour:
        blitter_ = Blitter{&colorBlit_, evenOdd ? doBlit_ColorBlit_EvenOdd : doBlit_ColorBlit_NonZero};
        break;
    case linearGradient:
        blitter_ = Blitter{&linearBlit_, evenOdd ? doBlit_LinearBlit_EvenOdd : doBlit_LinearBlit_NonZero};
        break;
    case ellipticalGradient:
        blitter_ = Blitter{&ellipticalBlit_, evenOdd ? doBlit_EllipticalBlit_EvenOdd : doBlit_EllipticalBlit_NonZero};
        break;
    default:
        // fatalStop is reached only if paintKind_ holds a value outside the three kinds.
        fatalStop("canvas paint of an unknown kind");
    }
    // A degenerate gradient (zero length or radius, singular transform) draws nothing, like a
    // path with a non-finite point; the path is consumed all the same.
    if (pathInvalid_ || (paintKind_ != solidColour && !prepareGradient())) blitter_ = Blitter{nullptr, discardSpan};
    const bool drawn = blitter_.span != discardSpan;
    // The path is rasterized even when discarded, which consumes it and clears its cells;
    // discarded spans pass composite op 0.
    rasterizer_.rasterize(image_.pixels, image_.pitch, image_.h, blitter_, drawn ? state().compositeOp : 0);
}

} // namespace mivra
