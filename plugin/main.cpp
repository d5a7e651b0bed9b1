/*
 * Ties the plug-in to its client base. The build functions supply the parameters, presets, info
 * and I/O layouts, and reset sizes the signal chain with the current settings. processAudio reads
 * every parameter into a ChainSettings once per call and runs the chain in slices no longer than
 * reset allowed. Whenever the chain has feedback ready, it passes that feedback to the editor
 * without waiting for it.
 */
#include "plugin/main.h"

#include <algorithm>
#include <limits>

#include "mivra/client/params.h"
#include "plugin/description.h"
#include "plugin/factorybank.h"
#include "plugin/feedback.h"
#include "plugin/parameters.h"

namespace plugin {

namespace {

// Typed values by index; each parameter's class is fixed by the parameter list.
bool boolAt(const mivra::Client& c, int i) { return static_cast<const mivra::BoolParameter*>(c.param(i))->value(); }
// The cast is unchecked, so the index must name a parameter of that class.
int intAt(const mivra::Client& c, int i) { return static_cast<const mivra::IntegerParameter*>(c.param(i))->value(); }
double floatAt(const mivra::Client& c, int i) {
    return static_cast<const mivra::FloatParameter*>(c.param(i))->value();
}

} // namespace

mivra::IGraphics* CorvaneClient::createGraphics() {
    // The editor does not exist yet: no view.
    return nullptr;
}

void CorvaneClient::reset(double sampleRate, int maxFrames, int numInputs, int numOutputs) {
    // The output count is not passed on to the chain.
    chain_.reset(sampleRate, maxFrames, numInputs, readSettings());
}

int CorvaneClient::latencySamples(double sampleRate) { return corvaneLatencySamples(sampleRate); }

// An infinite tail reports that output may go on after the input stops.
float CorvaneClient::tailSizeInSeconds() { return std::numeric_limits<float>::infinity(); }

int CorvaneClient::maxFramesInProcess() const { return kMaxFramesInProcess; }

mivra::Vec<mivra::Parameter*> CorvaneClient::buildParameters() { return buildCorvaneParameters(); }

mivra::Vec<mivra::Preset*> CorvaneClient::buildPresets() { return buildFactoryPresets(*this); }

mivra::PluginInfo CorvaneClient::buildPluginInfo() { return corvanePluginInfo(); }

mivra::Vec<mivra::LegalIO> CorvaneClient::buildLegalIO() { return corvaneLegalIO(); }

ChainSettings CorvaneClient::readSettings() const {
    const mivra::Client& c = *this;
    ChainSettings s;
    s.enabled = boolAt(c, param::enabled);
    s.pitch = float(floatAt(c, param::pitch));
    s.formant = float(floatAt(c, param::formant));
    s.lrShift = float(floatAt(c, param::lrShift));
    s.stereoLink = float(floatAt(c, param::stereoLink));
    s.tonalBoost = float(floatAt(c, param::tonalBoost));
    s.outGainDb = float(floatAt(c, param::outGain));
    s.wet = float(floatAt(c, param::wet));
    s.rate = boolAt(c, param::rate);
    s.game = boolAt(c, param::game);
    s.tube = boolAt(c, param::tube);
    s.eqLowDb = float(floatAt(c, param::eqLow));
    s.eqMidDb = float(floatAt(c, param::eqMid));
    s.eqHighDb = float(floatAt(c, param::eqHigh));
    s.eqCross1Hz = float(floatAt(c, param::eqCross1));
    s.eqCross2Hz = float(floatAt(c, param::eqCross2));
    s.delay = boolAt(c, param::delay);
    // Only Time stays a double; every other float parameter is narrowed to float.
    s.timeMs = floatAt(c, param::time);
    s.feedbackDb = float(floatAt(c, param::fdbk));
    s.pingPong = boolAt(c, param::pingPong);
    s.delayPan = float(floatAt(c, param::delayPan));
    s.diffusion = float(floatAt(c, param::diffusion));
    s.spectrum = boolAt(c, param::spectrum);
    s.engine = intAt(c, param::engine);
    return s;
}

void CorvaneClient::processAudio(const float* const* inputs, float** outputs, int frames, mivra::TimeInfo) {
    if (!chain_.isReady()) return; // the adapter always resets before the first block
    // Read once per call, so every slice of one block uses the same values.
    const ChainSettings settings = readSettings();
    // The base never slices beyond what reset allowed; a longer slice is still cut to fit.
    const int n = chain_.numChannels();
    const float* in[SignalChain::kMaxChannels];
    float* out[SignalChain::kMaxChannels];
    for (int done = 0; done < frames;) {
        // Example: 1000 frames with maxFrames of 256 run as slices of 256, 256, 256 and 232, each
        // with its pointers offset by done.
        const int count = std::min(frames - done, chain_.maxFrames());
        for (int c = 0; c < n; ++c) {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        chain_.process(in, out, count, settings);
        // Checked after every slice, so feedback can be handed off several times in one block.
        if (chain_.feedbackReady()) handOffFeedback();
        done += count;
    }
}

// Only when the editor flag can be taken at once; the audio thread never waits for the editor.
void CorvaneClient::handOffFeedback() {
    mivra::IGraphics* graphics = tryAcquireGraphics();
    if (graphics == nullptr) return;
    // A view that is not an IFeedbackSink gets nothing, but the flag is still released.
    if (auto* sink = dynamic_cast<IFeedbackSink*>(graphics)) sink->sendFeedback(chain_.feedback());
    releaseGraphics();
}

mivra::Client* createCorvaneClient() { return mivra::createClient<CorvaneClient>(); }

} // namespace plugin
