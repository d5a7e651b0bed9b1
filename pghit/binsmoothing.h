#pragma once
// Zero-phase smoothing of a curve across bins.
//
// Two cascaded one-pole filters (a += (x - a) c, b += (a - b) c) with per-bin coefficients,
// run forward and then backward; each pass starts both filters at the first value it visits.
// Each step waits on the one before it, so the pair form runs two curves (the two channels)
// side by side: the same arithmetic per curve, about twice the work per unit of time.

namespace pghit {

inline void smoothAcrossBins(float* x, const float* c, int count) {
    if (count <= 0) return;
    float a, b;
    auto step = [&](int j) __attribute__((always_inline)) {
        a += (x[j] - a) * c[j];
        b += (a - b) * c[j];
        x[j] = b;
    };
    a = b = x[0];
    for (int j = 0; j < count; ++j) step(j);
    a = b = x[count - 1];
    for (int j = count - 1; j >= 0; --j) step(j);
}

// The same on two curves of `count` values that do not overlap.
inline void smoothPairAcrossBins(float* __restrict x, float* __restrict y, const float* c, int count) {
    if (count <= 0) return;
    float a, b, p, q;
    auto step = [&](int j) __attribute__((always_inline)) {
        a += (x[j] - a) * c[j];
        p += (y[j] - p) * c[j];
        b += (a - b) * c[j];
        q += (p - q) * c[j];
        x[j] = b;
        y[j] = q;
    };
    a = b = x[0];
    p = q = y[0];
    for (int j = 0; j < count; ++j) step(j);
    a = b = x[count - 1];
    p = q = y[count - 1];
    for (int j = count - 1; j >= 0; --j) step(j);
}

} // namespace pghit
