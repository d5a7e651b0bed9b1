#pragma once
// `CanvasGradient`: the canvas-facing gradient paint. It owns a `Gradient` and accepts stops as
// `RGBA` or as `colors::Color` of any convertible colour space; its geometry says how the table
// maps onto the canvas: linear between two points, or elliptical from a centre with two radii
// (position 1 on the ellipse). Geometry is in the canvas's user space, mapped through the
// canvas's transform when a path is filled.

#include <cstdint>

#include "colors/color.h"
#include "mivra/canvas/gradient.h"
#include "mivra/graphics/pixels.h"

namespace mivra {

class CanvasGradient {
public:
    enum Kind : int { unset = 0, linear = 1, elliptical = 2 };

    CanvasGradient();
    CanvasGradient(const CanvasGradient&) = delete;
    CanvasGradient& operator=(const CanvasGradient&) = delete;
    virtual ~CanvasGradient();

    virtual void addColorStop(float position, RGBA colour);
    // Converted to 8-bit RGBA first; a colour that cannot be converted adds no stop and logs a line.
    virtual void addColorStop(float position, colors::Color colour);

    void setLinear(float x0, float y0, float x1, float y1);
    void setElliptical(float centreX, float centreY, float radiusX, float radiusY);

    int kind() const { return kind_; }
    // Linear: x0, y0, x1, y1; elliptical: centre x, centre y, radius x, radius y. The fifth is unused.
    const float* geometry() const { return geometry_; }
    Gradient& gradient() { return *gradient_; }

private:
    int kind_ = unset;
    float geometry_[5];
    Gradient* gradient_;
};

} // namespace mivra
