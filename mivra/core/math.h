#pragma once
// Phase arithmetic.

namespace mivra {

// The IEEE remainder of `phase` by 2 pi (the float 6.2831855, in extended precision): a
// phase in [-pi, pi].
float normalizePhase(float phase);

} // namespace mivra
