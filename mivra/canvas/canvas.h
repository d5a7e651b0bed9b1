#pragma once
// `Canvas`: an immediate-mode vector painter over an `RGBA` image view.
//
// Paths are built from lines, cubic curves, rectangles and arcs under an affine transform and
// filled with a solid colour or a gradient, a fill rule and a composite operation. Filling is the
// exact-area scan conversion of `Rasterizer` followed by a span function per scanline. Widgets
// own a canvas each and, for every dirty rectangle, point it at the part of their layer under
// that rectangle and translate by minus its top-left corner, so shapes are given in widget
// coordinates and clipped to the rectangle. Spans never write past the view's width, so canvases
// on touching rectangles can be filled on different threads at once.
//
// A path with a non-finite point (or built under a non-finite transform) draws nothing until the
// next `beginPath`. Buffers grow to the largest view and stay; a canvas is used by one thread.

#include <cstdint>

#include "mivra/canvas/canvasgradient.h"
#include "mivra/canvas/colorblit.h"
#include "mivra/canvas/gradient.h"
#include "mivra/canvas/rasterizer.h"
#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

enum class WindingRule : int { nonZero = 0, evenOdd = 1 };

class Canvas {
public:
    struct State {
        float a, b, c, d, e, f; // device x = a x + b y + c, device y = d x + e y + f
        int fillRule;           // 0 non-zero, anything else even-odd
        int compositeOp;        // CompositeOp; other values act as source-over
    };

    enum PaintKind : int { solidColour = 0, linearGradient = 1, ellipticalGradient = 2 };

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Takes the view; paint opaque black, identity transform, non-zero, source-over. The path is
    // not cleared (call beginPath).
    void initialize(const ImageRef<RGBA>& image);

    void fillStyle(RGBA colour);
    // Paints with the gradient (kept by reference: it must outlive the fills that use it).
    void fillStyle(CanvasGradient& gradient);
    void setFillRule(WindingRule rule) { state().fillRule = int(rule); }
    void setCompositeOperation(CompositeOp op) { state().compositeOp = int(op); }

    void translate(float tx, float ty);
    void scale(float sx, float sy);

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void rect(float x, float y, float width, float height);
    // Radians; clockwise on screen unless anticlockwise. A full turn is four cubics.
    void arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise = false);
    void fillCircle(float x, float y, float radius);
    // Closes the open subpath and fills the path, consuming it.
    void fill();

    State& state() { return states_.back(); }
    Rasterizer& rasterizer() { return rasterizer_; }

private:
    void transform(float x, float y, float& X, float& Y) const;
    void closeSubpath();
    bool prepareGradient();

    ImageRef<RGBA> image_{};
    Rasterizer rasterizer_;
    Blitter blitter_;
    int paintKind_ = solidColour;
    ColorBlit colorBlit_;
    CanvasGradient* gradient_ = nullptr;
    LinearBlit linearBlit_;
    EllipticalBlit ellipticalBlit_;
    Vec<State> states_{16};
    bool pathInvalid_ = false;
};

} // namespace mivra
