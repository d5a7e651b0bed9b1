/*
 * Turns each row of plugin/parameterlist.h into a parameter object: buildCorvaneParameters expands
 * the list macro, checks each Enum row's choices at compile time and hands the row to make, which
 * passes on only the columns its kind class takes.
 */
#include "plugin/parameters.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "mivra/core/nogc.h"

namespace plugin {

namespace {

constexpr double kDbToLn = 0.11512925464970228;   // ln 10 / 20
constexpr double kLnToDb = 8.685889638065037;     // 20 / ln 10
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the list as its class takes it.
template <typename Kind>
mivra::Parameter* make(int index, const char* name, const char* label, double min, double max, double def,
                       int decimals, const char* const* choices) {
    using mivra::mallocNew;
    // Each branch is compiled only for its own kind, so every row passes all columns and the
    // unused ones are dropped here; Bool keeps only whether def is nonzero.
    if constexpr (std::is_same_v<Kind, kind::Bool>) {
        return mallocNew<Kind>(index, name, label, def != 0.0);
    } else if constexpr (std::is_same_v<Kind, kind::Enum>) {
        // The choice count comes from max: a row with max 2 gets 3 choices, which is what
        // choicesFit checks against the array's length.
        return mallocNew<Kind>(index, name, choices, int(max) + 1, int(def));
    } else if constexpr (std::is_same_v<Kind, kind::Integer>) {
        return mallocNew<Kind>(index, name, label, int(min), int(max), int(def));
    } else if constexpr (std::is_same_v<Kind, kind::Feedback>) {
        return mallocNew<Kind>(index, name, label, max, def, decimals); // always from minus infinity
    } else {
        return mallocNew<Kind>(index, name, label, min, max, def, decimals);
    }
}

// An Enum row's last choice names its last value.
template <size_t N>
constexpr bool choicesFit(const char* const (&)[N], double max) {
    return double(N) == max + 1;
}
// Rows without choices pass nullptr and always fit.
constexpr bool choicesFit(std::nullptr_t, double) { return true; }

} // namespace

CorvaneFeedbackParameter::CorvaneFeedbackParameter(int index, const char* name, const char* label, double maxDb,
                                                   double defaultDb, int decimals)
    : FloatParameter(index, name, label, -kInf, maxDb, defaultDb, decimals), maxDb_(maxDb) {}

double CorvaneFeedbackParameter::toNormalized(double dB) const {
    // With maxDb 0 and shape 1.5, -6 dB gives gain 0.501, which raised to 1/1.5 is 0.631; minus
    // infinity gives exp 0 and so 0.
    double n = std::pow(std::exp(dB * kDbToLn) / std::exp(maxDb_ * kDbToLn), 1.0 / shape_);
    return n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
}

double CorvaneFeedbackParameter::fromNormalized(double normalized) const {
    // At 0 the pow is 0 and the log minus infinity, matching the parameter's lower bound.
    return std::log(std::exp(maxDb_ * kDbToLn) * std::pow(normalized, shape_)) * kLnToDb;
}

mivra::Vec<mivra::Parameter*> buildCorvaneParameters() {
    mivra::Vec<mivra::Parameter*> p;
    p.reserve(param::count);
#define CORVANE_PARAMETER(id, k, name, label, min, max, def, decimals, choices, ...)      \
    static_assert(choicesFit(choices, max), "the choices of " #id " do not match its range"); \
    p.pushBack(make<kind::k>(param::id, name, label, min, max, def, decimals, choices));
#include "plugin/parameterlist.h"
    return p;
}

} // namespace plugin
