#pragma once
// The parameter values that one slice of the signal chain works with, read once per slice.
// plugin/parameterlist.h lists them.

#include <cmath>
#include <cstdint>

namespace plugin {

// One field per parameter that the processing reads, in index order, with the parameter's default.
struct ChainSettings {
#define CORVANE_PARAMETER(id, kind, name, label, min, max, def, decimals, choices, type, field) \
    type field = type(def);
#define CORVANE_SHOWN_PARAMETER(...)
#include "plugin/parameterlist.h"
};

// Decibels to a linear gain, as expf(0.115129255 dB); minus infinity and not-a-number give 0.
inline float decibelsToGain(float dB) {
    float g = std::exp(0.115129255f * dB);
    return std::isnan(g) ? 0.0f : g;
}

// The equaliser gains of a slice: as set while "Spectrum" is on, all 0 dB while it is off.
struct EqualiserGains {
    float lowDb = 0.0f;
    float midDb = 0.0f;
    float highDb = 0.0f;

    static EqualiserGains of(const ChainSettings& s) {
        return s.spectrum ? EqualiserGains{s.eqLowDb, s.eqMidDb, s.eqHighDb} : EqualiserGains{};
    }
};

} // namespace plugin
