#pragma once
// `FLHostCommand`: what the client and the FL Studio adapter ask of the host. The client sees the
// `IHostCommand` part; the adapter also calls the host messages below. Every host dispatcher call
// carries the plug-in's sender tag.

#include <cmath>
#include <cstdint>

#include "mivra/client/client.h"
#include "mivra/flp/types.h"

namespace mivra {

class FLHostCommand final : public IHostCommand {
public:
    FLHostCommand(TFruityPlugHost* host, intptr_t hostTag, Client* client)
        : host_(host), hostTag_(hostTag), client_(client) {}

    // ---- IHostCommand ------------------------------------------------------------------------
    void beginParamEdit(int) override {}
    // Reported in the encoding in which the host reads the parameter (as ProcessParam answers).
    void paramAutomate(int index, float normalized) override;
    void endParamEdit(int) override {}
    bool requestResize(int, int) override { return false; }
    bool notifyResized() override;
    DAW getDAW() override { return DAW::flStudio; }
    PluginFormat getPluginFormat() override { return PluginFormat::flStudio; }

    // ---- Host messages -----------------------------------------------------------------------
    void setNumPresets(int32_t count);
    void reportLatency(int32_t samples);
    void enableMIDIOut();
    // Status in bits 0-7, data bytes in 8-15 and 16-23.
    void sendMIDIMessage(uint32_t packed);
    // The song position the host fills in: ticks, then a second value. Not-a-number where the
    // host wrote nothing.
    void getMixingTimeInTicks(double& time, double& second);

    intptr_t hostTag() const { return hostTag_; }

private:
    intptr_t dispatch(intptr_t id, intptr_t index, intptr_t value);

    TFruityPlugHost* host_;
    intptr_t hostTag_;
    Client* client_; // to encode the values it reports
    double mixingTime_[2] = {NAN, NAN};
};

} // namespace mivra
