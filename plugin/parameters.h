#pragma once
// The plug-in's 27 host parameters. Their index order is part of every saved project and of the
// factory bank, so it never changes; `param::` names the indices.

#include "mivra/client/params.h"
#include "mivra/core/vec.h"

namespace plugin {

namespace param {
enum : int {
    enabled = 0,
    pitch,
    formant,
    lrShift,
    quality,    // shown and saved only: the processing never reads it
    timeDiv,    // shown and saved only
    stereoLink,
    tonalBoost,
    outGain,
    wet,
    rate,
    game,
    tube,
    eqLow,
    eqMid,
    eqHigh,
    eqCross1,
    eqCross2,
    delay,
    time,
    fdbk,
    pingPong,
    delayPan,
    diffusion,
    spectrum,
    robot,      // shown and saved only (the editor's mouth picture listens to it)
    engine,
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

// A new list of the 27 parameters in index order, without a client. The caller owns them.
mivra::Vec<mivra::Parameter*> buildCorvaneParameters();

} // namespace plugin
