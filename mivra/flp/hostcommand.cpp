/*
 * Turns client and adapter requests into calls on the host. Dispatcher messages go through one
 * helper that adds the sender tag, while parameter changes and MIDI output use their own host
 * calls. The song position is read through a two-slot buffer that the host fills.
 */
#include "mivra/flp/hostcommand.h"

#include <cmath>

#include "mivra/flp/paramvalue.h"

namespace mivra {

// Every dispatcher message sent from here carries hostTag_ as its sender.
intptr_t FLHostCommand::dispatch(intptr_t id, intptr_t index, intptr_t value) {
    return host_->Dispatcher(hostTag_, id, index, value);
}

void FLHostCommand::paramAutomate(int index, float normalized) {
    if (index < 0 || index >= client_->numParams()) return;
    // The index is checked against the client before the value is encoded for the host.
    host_->ParameterChanged(hostTag_, index, flValueOfNormalized(*client_->param(index), double(normalized)));
}

bool FLHostCommand::notifyResized() {
    dispatch(kHostEditorResized, 0, 0);
    // Returns true whatever the host answers.
    return true;
}

void FLHostCommand::setNumPresets(int32_t count) { dispatch(kHostSetNumPresets, 0, count); }

void FLHostCommand::reportLatency(int32_t samples) { dispatch(kHostSetLatency, 0, samples); }

void FLHostCommand::enableMIDIOut() { dispatch(kHostEnableMIDIOut, 0, 0); }

void FLHostCommand::sendMIDIMessage(uint32_t packed) { host_->MIDIOut(hostTag_, intptr_t(packed)); }

void FLHostCommand::getMixingTimeInTicks(double& time, double& second) {
    // Outputs and buffer are reset to NaN first, so any slot the host leaves unwritten reads as
    // not-a-number.
    time = second = NAN;
    mixingTime_[0] = mixingTime_[1] = NAN;
    dispatch(kHostGetMixingTime, kHostMixingTimeInTicks, reinterpret_cast<intptr_t>(mixingTime_));
    time = mixingTime_[0];
    second = mixingTime_[1];
}

} // namespace mivra
