#pragma once
// Zero-phase smoothing of a curve across bins.

namespace pghit {

// Two cascaded one-pole filters (a += (x - a) c, b += (a - b) c) with per-bin coefficients,
// run forward and then backward; each pass starts both filters at the first value it visits.
inline void smoothAcrossBins(float* x, const float* c, int count) {
    if (count <= 0) return;
    float a = x[0], b = x[0];
    for (int j = 0; j < count; ++j) {
        a += (x[j] - a) * c[j];
        b += (a - b) * c[j];
        x[j] = b;
    }
    a = b = x[count - 1];
    for (int j = count - 1; j >= 0; --j) {
        a += (x[j] - a) * c[j];
        b += (a - b) * c[j];
        x[j] = b;
    }
}

} // namespace pghit
