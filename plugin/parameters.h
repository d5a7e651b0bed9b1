#pragma once
// The plug-in's 27 host parameters. plugin/parameterlist.h lists them; `param::` names their
// indices, which are part of every saved project and of the factory bank and never change.

#include "mivra/client/params.h"
#include "mivra/core/vec.h"

namespace plugin {

namespace param {
enum : int {
#define CORVANE_PARAMETER(id, ...) id,
#include "plugin/parameterlist.h"
    count
};
} // namespace param

// The delay feedback in decibels, from minus infinity (normalised 0, gain 0) up to `maxDb`
// (normalised 1). The curve is a gain curve bent by `shape`, without the "dB" label.
class CorvaneFeedbackParameter : public mivra::FloatParameter {
public:
    CorvaneFeedbackParameter(int index, const char* name, const char* label, double maxDb, double defaultDb,
                             int decimals);

    double maxDb() const { return maxDb_; }
    double shape() const { return shape_; }

    // (e^(dB k) / e^(maxDb k))^(1 / shape), clamped to [0, 1]; k = ln 10 / 20.
    double toNormalized(double dB) const override;
    // ln(e^(maxDb k) n^shape) / k: minus infinity at 0, maxDb at 1.
    double fromNormalized(double normalized) const override;

private:
    double maxDb_;
    double shape_ = 1.5;
};

// The parameter classes of the list's `kind` column.
namespace kind {
using Bool = mivra::BoolParameter;
using Integer = mivra::IntegerParameter;
using Enum = mivra::EnumParameter;
using LinearFloat = mivra::LinearFloatParameter;
using LogFloat = mivra::LogFloatParameter;
using Feedback = CorvaneFeedbackParameter;
} // namespace kind

// The value names of the choice parameters.
inline constexpr const char* kQualityNames[] = {"SOFT", "STD", "MAX"};
inline constexpr const char* kEngineNames[] = {"I1", "I2"};

// A new list of the 27 parameters in index order, without a client. The caller owns them.
mivra::Vec<mivra::Parameter*> buildCorvaneParameters();

} // namespace plugin
