#include "plugin/gui/corvaneknob.h"

#include <algorithm>
#include <cmath>

namespace plugin {

double roundToSemitone(double normalized) {
    // Clamped before the truncation, which keeps the result for every finite value (it is clamped
    // to 0..1 afterwards) and gives the conversion a defined input; fmax takes NaN to 0.
    const double steps = std::fmin(std::fmax(normalized * 48.0 + 0.5, 0.0), 49.0);
    const float rounded = float(int(steps)) / 48.0f;
    return double(std::clamp(rounded, 0.0f, 1.0f));
}

double CorvaneKnob::roundParamValue(double normalized, mivra::MouseState state) {
    if (!state.rightButtonDown) return normalized;
    return roundToSemitone(normalized);
}

} // namespace plugin
