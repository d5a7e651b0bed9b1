#include "plugin/corvaneclient.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "mivra/client/params.h"
#include "plugin/description.h"
#include "plugin/factorybank.h"
#include "plugin/feedback.h"
#include "plugin/parameters.h"

namespace plugin {

mivra::IGraphics* CorvaneClient::createGraphics() { return makeEditor_ != nullptr ? makeEditor_(*this) : nullptr; }

void CorvaneClient::reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) {
    chain_.reset(sampleRate, maxFrames, numInputs, readSettings());
}

// Every unit frees what it owns in its destructor, whatever a reset cut short left behind; a
// fresh chain holds nothing and is not ready.
void CorvaneClient::release() {
    std::destroy_at(&chain_);
    std::construct_at(&chain_);
}

int CorvaneClient::latencySamples(double sampleRate) { return corvaneLatencySamples(sampleRate); }

float CorvaneClient::tailSizeInSeconds() { return std::numeric_limits<float>::infinity(); }

int CorvaneClient::maxFramesInProcess() const { return kMaxFramesInProcess; }

mivra::Vec<mivra::Parameter*> CorvaneClient::buildParameters() { return buildCorvaneParameters(); }

mivra::Vec<mivra::Preset*> CorvaneClient::buildPresets() { return buildFactoryPresets(*this); }

mivra::PluginInfo CorvaneClient::buildPluginInfo() { return corvanePluginInfo(); }

mivra::Vec<mivra::LegalIO> CorvaneClient::buildLegalIO() { return corvaneLegalIO(); }

// Each value is read as its class in the list stores it, with one atomic load.
ChainSettings CorvaneClient::readSettings() const {
    const mivra::Client& c = *this;
    ChainSettings s;
#define CORVANE_PARAMETER(id, k, name, label, min, max, def, decimals, choices, type, field) \
    s.field = type(static_cast<const kind::k*>(c.param(param::id))->value());
#define CORVANE_SHOWN_PARAMETER(...)
#include "plugin/parameterlist.h"
    return s;
}

void CorvaneClient::processAudio(const float* const* inputs, float** outputs, int frames, mivra::TimeInfo) {
    if (!chain_.isReady()) return; // the adapter always resets before the first block
    const ChainSettings settings = readSettings();
    // The base never slices beyond what reset allowed; a longer slice is still cut to fit.
    const int n = chain_.numChannels();
    const float* in[SignalChain::kMaxChannels];
    float* out[SignalChain::kMaxChannels];
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, chain_.maxFrames());
        for (int c = 0; c < n; ++c) {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        chain_.process(in, out, count, settings);
        if (chain_.feedbackReady()) handOffFeedback();
        done += count;
    }
}

// Only when the editor flag can be taken at once; the audio thread never waits for the editor.
void CorvaneClient::handOffFeedback() {
    mivra::IGraphics* graphics = tryAcquireGraphics();
    if (graphics == nullptr) return;
    if (auto* sink = dynamic_cast<IFeedbackSink*>(graphics)) sink->sendFeedback(chain_.feedback());
    releaseGraphics();
}

mivra::Client* createCorvaneClient(EditorMaker makeEditor) { return mivra::createClient<CorvaneClient>(makeEditor); }

} // namespace plugin
