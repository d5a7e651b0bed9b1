/*
 * Holds a heap-allocated Gradient (created with mallocNew, released with destroyFree) plus a kind
 * and four geometry numbers that Canvas reads at fill time. Colour stops are packed into 32-bit
 * words and handed to the Gradient; stops whose colour cannot be converted to rgba8 are logged and
 * dropped. setLinear and setElliptical only record the kind and the four numbers.
 */
#include "mivra/canvas/canvasgradient.h"

#include <cstring>
#include <limits>

#include "mivra/core/log.h"
#include "mivra/core/nogc.h"

namespace mivra {

CanvasGradient::CanvasGradient() : gradient_(mallocNew<Gradient>()) {
    // The geometry starts as NaN, so the numbers stay non-finite until setLinear or setElliptical
    // supplies real ones.
    for (float& g : geometry_) g = std::numeric_limits<float>::quiet_NaN();
}

CanvasGradient::~CanvasGradient() { destroyFree(gradient_); }

void CanvasGradient::addColorStop(float position, RGBA colour) {
    uint32_t packed;
    // The four bytes of the RGBA struct are copied as they lie in memory, which avoids reading the
    // struct through a uint32_t pointer.
    std::memcpy(&packed, &colour, 4);
    gradient_->addStop(position, packed);
}

void CanvasGradient::addColorStop(float position, colors::Color colour) {
    const colors::Color converted = colors::toColorSpace(colour, colors::Colorspace::rgba8);
    if (converted.tag != colors::Colorspace::rgba8) {
        debugLogf("gradient stop dropped: colour space %u cannot be converted", unsigned(colour.tag));
        return;
    }
    uint32_t packed;
    std::memcpy(&packed, converted.value, 4);
    gradient_->addStop(position, packed);
}

void CanvasGradient::setLinear(float x0, float y0, float x1, float y1) {
    kind_ = linear;
    geometry_[0] = x0, geometry_[1] = y0, geometry_[2] = x1, geometry_[3] = y1;
}

// Radii are stored unchecked: a zero radius is turned down later, when prepareGradient runs at
// fill time.
void CanvasGradient::setElliptical(float centreX, float centreY, float radiusX, float radiusY) {
    kind_ = elliptical;
    geometry_[0] = centreX, geometry_[1] = centreY, geometry_[2] = radiusX, geometry_[3] = radiusY;
}

} // namespace mivra
