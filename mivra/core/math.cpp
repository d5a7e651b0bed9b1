#include "mivra/core/math.h"

#include <cmath>

namespace mivra {

float normalizePhase(float phase) {
    constexpr long double kTwoPi = 6.2831855f; // the float nearest 2 pi, widened exactly
    return static_cast<float>(std::remainder(static_cast<long double>(phase), kTwoPi));
}

} // namespace mivra
