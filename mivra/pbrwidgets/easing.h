#pragma once
// The eased animations of the lit widgets (a knob's press, a switch's on/off): each tick moves a
// value toward its target by 1 - exp(-rate × dt) of the way, in double precision, and keeps the
// result in single precision. Steps of 0.001 or less are dropped, so an animation stops asking
// for redraws once it has settled (within about 0.001 / (1 - e) of its target).

#include <cmath>

namespace mivra {

// Moves `value` one tick toward `target`; true when it changed (the widget must be redrawn).
inline bool easeToward(float& value, double target, float rate, double dt) {
    constexpr double kSmallestStep = 0.001;
    const double e = std::exp(-double(rate) * dt);
    const float next = float(double(value) * e + target * (1 - e));
    if (!(std::fabs(double(next) - double(value)) > kSmallestStep)) return false;
    value = next;
    return true;
}

} // namespace mivra
