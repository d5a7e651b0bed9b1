#pragma once
// The end locks of every dragged slider and knob. A drag that carries the value to 0
// (or 1) records the pointer coordinate where that happened; further moves beyond that
// coordinate are ignored until the pointer comes back over it, so the value stays at its end
// while the pointer overshoots and does not move as soon as the pointer turns around.
//
// A slider's lock (`LockSpan::whileAtEnd`) outlives its drag while the value stays at the end it
// records, so the next drag starts where that one left off. When that drag starts with the value elsewhere (a reset click, the
// host), the lock is dropped: kept, it would hold a mid-range value against every move.
// A knob's lock (`LockSpan::oneDrag`) ends with its drag: the next drag starts free.

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivra {

// How long a lock lives once its drag has stopped.
enum class LockSpan { oneDrag, whileAtEnd };

struct DragEndLocks {
    float zeroLock = std::numeric_limits<float>::infinity();  // coordinate where a drag reached 0
    float oneLock = -std::numeric_limits<float>::infinity();  // coordinate where a drag reached 1
    LockSpan span = LockSpan::whileAtEnd;

    void clear() {
        zeroLock = std::numeric_limits<float>::infinity();
        oneLock = -std::numeric_limits<float>::infinity();
    }

    // At a drag's start, with the normalised value as it then is (after any reset of the click).
    void beginDrag(double value) {
        if (span == LockSpan::oneDrag || !(value <= 0)) zeroLock = std::numeric_limits<float>::infinity();
        if (span == LockSpan::oneDrag || !(value >= 1)) oneLock = -std::numeric_limits<float>::infinity();
    }
    // When the drag stops.
    void endDrag() {
        if (span == LockSpan::oneDrag) clear();
    }

    // The lock test and updates for one move at `coord` from `before` toward `target`. False when
    // the move is to be ignored (beyond a lock, or a target that is not a number); otherwise
    // `target` is clamped to [0, 1].
    bool apply(float coord, double before, double& target) {
        if (std::isnan(target) || std::isnan(coord)) return false;
        if (coord > zeroLock || coord < oneLock) return false;
        if (before > 0 && target <= 0) zeroLock = coord;
        if (before < 1 && target >= 1) oneLock = coord;
        target = std::clamp(target, 0.0, 1.0);
        if (target > 0) zeroLock = std::numeric_limits<float>::infinity();
        if (target < 1) oneLock = -std::numeric_limits<float>::infinity();
        return true;
    }
};

// The drag step of the sliders: the value moves against the pointer by the fraction of `extent`
// travelled, ten times slower with Control or Shift held; Alt asks for the default instead.
inline double dragTarget(double before, double defaultValue, float move, float extent, float sensitivity,
                         bool alt, bool fine) {
    if (alt) return defaultValue;
    const float f = fine ? 0.1f : 1.0f;
    return before - double((move / extent) * f * sensitivity);
}

} // namespace mivra
