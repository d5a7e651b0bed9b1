/*
 * Connects the host adapters to the plug-in: initialize gathers the plug-in's parts once, the
 * host-side methods check, slice and forward audio and MIDI to the plug-in's virtuals, and
 * shutdown plus the destructor undo it. Output MIDI waits in a queue keyed on a frame clock that
 * advances slice by slice. When it is drained, its offsets are rebased onto the host block. The
 * editor is shared with the audio thread through graphicsAvailable_, which is set when the editor
 * is published, taken by compare-exchange for each use, and taken for good before destruction.
 */
#include "mivra/client/client.h"

#include <new>

#include "mivra/client/params.h"
#include "mivra/core/fatal.h"
#include "mivra/core/log.h"
#include "mivra/core/outofmemory.h"

namespace mivra {

Client::Client() = default;

void Client::initialize() {
    fatalUnless(!initialized_, "Client::initialize called twice");
    initialized_ = true;

    pluginInfo_ = buildPluginInfo();
    legalIOs_ = buildLegalIO();
    params_ = buildParameters();
    for (size_t i = 0; i < params_.length(); ++i) {
        // params_[i] must report index i, so param(i) and the host's index always name the same
        // object; a null entry or an out-of-order list stops here.
        fatalUnless(params_[i] != nullptr && params_[i]->index() == int(i), "parameter index differs from its position");
        params_[i]->setClient(this);
    }
    // Read once here; the host-side methods use this copy rather than calling the virtual again.
    cachedMaxFrames_ = maxFramesInProcess();
    for (const LegalIO& io : legalIOs_) {
        if (io.numInputChannels > maxInputs_) maxInputs_ = io.numInputChannels;
        if (io.numOutputChannels > maxOutputs_) maxOutputs_ = io.numOutputChannels;
    }
    midiInputQueue_.clear();
    midiOutputQueue_.clear();
    if (pluginInfo_.sendsMIDI) midiFromUIMutex_.lazyThreadSafeInitialization();
    // Taken before buildPresets runs, because makeDefaultPreset reads defaultState_ and the
    // parameter defaults, and presets such as those from loadPresetsFromFXB start from it.
    saveState(defaultState_);
    presetBank_ = mallocNew<PresetBank>(*this, buildPresets());
}

const LegalIO* Client::findLegalIO(int inputs, int outputs) const {
    for (const LegalIO& io : legalIOs_)
        if ((inputs < 0 || io.numInputChannels == inputs) && (outputs < 0 || io.numOutputChannels == outputs))
            return &io;
    return nullptr;
}

// An exact match wins over an earlier, larger one. With {2,2} then {1,1}, asking (1,1) gives
// {1,1}, while asking (1,2) finds no exact match and gives {2,2}.
const LegalIO* Client::legalIOHolding(int inputs, int outputs) const {
    for (const LegalIO& io : legalIOs_)
        if (io.numInputChannels == inputs && io.numOutputChannels == outputs) return &io;
    for (const LegalIO& io : legalIOs_)
        if (io.numInputChannels >= inputs && io.numOutputChannels >= outputs) return &io;
    return nullptr;
}

void Client::shutdown() {
    // Repeated calls do nothing, and the flag stops getOrCreateGraphics from making an editor
    // afterwards.
    if (shutDown_) return;
    shutDown_ = true;
    destroyGraphics();
}

void Client::destroyGraphics() {
    if (graphics_ == nullptr) return;
    // Wait until the audio thread is not using the editor; the flag comes back only with a new one.
    bool expected = true;
    while (!graphicsAvailable_.compare_exchange_weak(expected, false)) expected = true;
    destroyFree(graphics_);
    graphics_ = nullptr;
}

Client::~Client() {
    fatalUnless(graphics_ == nullptr, "Client destroyed without shutdown()");
    destroyFree(presetBank_);
    for (Parameter* p : params_) destroyFree(p);
}

void destroyClient(Client* client) {
    if (client == nullptr) return;
    client->shutdown();
    destroyFree(client);
}

// ---- Host side ---------------------------------------------------------------------------------

void Client::setParameterFromHost(int index, float value) {
    if (index < 0 || index >= numParams()) return;
    params_[size_t(index)]->setFromHost(double(value));
}

void Client::enqueueMIDIFromHost(MidiMessage message) {
    message.offset = MidiQueue::clockAdvance(message.offset, midiInputQueue_.framesElapsed);
    midiInputQueue_.insertElement(message);
}

void Client::resetFromHost(double sampleRate, int maxFrames, int numInputs, int numOutputs) {
    midiInputQueue_.clear();
    midiOutputQueue_.clear();
    // With a limit of 64 and a host size of 512, reset gets 64; a limit of 0 passes 512 through.
    int m = (cachedMaxFrames_ != 0 && cachedMaxFrames_ < maxFrames) ? cachedMaxFrames_ : maxFrames;
    resetMaxFrames_ = m;
    reset(sampleRate, m, numInputs, numOutputs);
}

void Client::releaseFromHost() {
    resetMaxFrames_ = 0;
    release();
}

void Client::release() {}

// The engine sized its buffers for what reset() was given, so no slice may exceed that, even when
// the caller asks for the block whole or the plug-in does not slice: a host that sends more than
// it announced gets its block cut rather than the engine overrun.
void Client::processAudioFromHost(float** inputs, int numInputs, float** outputs, int numOutputs, int frames,
                                  TimeInfo info, bool doNotSplit) {
    // With doNotSplit, resetMaxFrames_ 256 and a 512-frame block, the limit becomes 256 and there
    // are two slices. With a limit of 64 and 200 frames, the slices are 64, 64, 64 and 8.
    int limit = doNotSplit ? 0 : cachedMaxFrames_;
    if (resetMaxFrames_ > 0 && (limit == 0 || limit > resetMaxFrames_) && frames > resetMaxFrames_)
        limit = resetMaxFrames_;
    // Taken before slicing, so the messages drained after each slice get offsets from the start of
    // this host block rather than of the slice.
    const uint32_t blockStart = midiOutputQueue_.framesElapsed;

    if (limit == 0) {
        processAudio(inputs, outputs, frames, info);
        if (pluginInfo_.sendsMIDI) drainMIDIOutput(frames, blockStart);
        return;
    }
    while (frames > 0) {
        int n = frames < limit ? frames : limit;
        processAudio(inputs, outputs, n, info);
        if (pluginInfo_.sendsMIDI) drainMIDIOutput(n, blockStart);
        // The caller's pointer arrays are moved forward in place.
        for (int i = 0; i < numInputs; ++i) inputs[i] += n;
        for (int i = 0; i < numOutputs; ++i) outputs[i] += n;
        frames -= n;
        info.timeInSamples += n;
    }
}

// Hands the host the output messages due within the next `frames` frames, with offsets relative to
// the host block that began at `blockStart` on the queue's clock.
void Client::drainMIDIOutput(int frames, uint32_t blockStart) {
    const auto elapsed = static_cast<int32_t>(midiOutputQueue_.framesElapsed);
    while (!midiOutputQueue_.empty() &&
           MidiQueue::clockDistance(elapsed, midiOutputQueue_.minElement().offset) < frames) {
        MidiMessage message = midiOutputQueue_.minElement();
        midiOutputQueue_.popMinElement();
        // Adding 0u - blockStart subtracts blockStart modulo 2^32, which stays right across a
        // wrapped clock: with blockStart 1000, a message at 1070 leaves with offset 70.
        message.offset = MidiQueue::clockAdvance(message.offset, 0u - blockStart);
        midiOutputForHost_.pushBack(message);
    }
    // Advanced only after draining, so framesElapsed marks the start of the next slice, which
    // sendMIDIMessage adds to its offsets.
    midiOutputQueue_.framesElapsed += static_cast<uint32_t>(frames);
}

// ---- Plug-in side ------------------------------------------------------------------------------

void Client::sendMIDIMessage(MidiMessage message) {
    message.offset = MidiQueue::clockAdvance(message.offset, midiOutputQueue_.framesElapsed);
    midiOutputQueue_.insertElement(message);
}

void Client::sendMIDIMessagesFromUI(const MidiMessage* messages, size_t count) {
    fatalUnless(pluginInfo_.sendsMIDI, "sendMIDIMessagesFromUI on a plug-in that sends no MIDI");
    MutexLocker locked(midiFromUIMutex_);
    midiFromUI_.append(messages, count);
}

void Client::collectMIDIFromUI() {
    // Cleared first, even without MIDI output, so the host never receives the previous block's
    // messages again.
    midiOutputForHost_.clear();
    if (!pluginInfo_.sendsMIDI) return;
    MutexLocker locked(midiFromUIMutex_);
    for (const MidiMessage& m : midiFromUI_) sendMIDIMessage(m);
    midiFromUI_.clear();
}

void Client::saveState(Vec<uint8_t>&) {}

bool Client::loadState(const uint8_t*, size_t) { return true; }

Preset* Client::makeDefaultPreset() const {
    Vec<float> values;
    values.resize(params_.length());
    for (size_t i = 0; i < params_.length(); ++i) values[i] = float(params_[i]->getNormalizedDefault());
    return mallocNew<Preset>("Default", 7, values.data(), values.length(), defaultState_.data(),
                             defaultState_.length());
}

// ---- IClient -----------------------------------------------------------------------------------

bool Client::requestResize(int width, int height) {
    return hostCommand_ != nullptr && hostCommand_->requestResize(width, height);
}

bool Client::notifyResized() { return hostCommand_ != nullptr && hostCommand_->notifyResized(); }

DAW Client::getDAW() { return hostCommand_ ? hostCommand_->getDAW() : DAW{}; }

PluginFormat Client::getPluginFormat() { return hostCommand_ ? hostCommand_->getPluginFormat() : PluginFormat{}; }

// ---- Editor ------------------------------------------------------------------------------------

IGraphics* Client::getOrCreateGraphics() {
    if (graphics_ == nullptr && !shutDown_) {
        try {
            ReportOutOfMemory reported;
            graphics_ = createGraphics();
        } catch (const std::bad_alloc&) {
            debugLogf("Client: no memory to make the editor");
            return nullptr; // what the editor took is freed; a later call tries again
        }
        // Published only once construction has finished; until then the flag is false and the
        // audio thread cannot take the editor.
        if (graphics_ != nullptr) graphicsAvailable_.exchange(true);
    }
    return graphics_;
}

void* Client::openGraphics(void* parentInfo, GraphicsBackend backend) {
    // Recorded before the call, so that a failed open destroys only an editor made by this call
    // and keeps one that already existed.
    const bool makesEditor = graphics_ == nullptr;
    IGraphics* editor = getOrCreateGraphics();
    if (editor == nullptr) return nullptr;
    try {
        ReportOutOfMemory reported;
        return editor->openUI(parentInfo, nullptr, this, backend);
    } catch (const std::bad_alloc&) {
        debugLogf("Client: no memory to open the editor");
        if (makesEditor) destroyGraphics(); // as if this call had never come
        return nullptr;
    }
}

IGraphics* Client::tryAcquireGraphics() {
    bool expected = true;
    // A single attempt, and the strong form cannot fail spuriously and skip the editor for a
    // block. Null means the flag is held elsewhere, taken by teardown or not yet published.
    return graphicsAvailable_.compare_exchange_strong(expected, false) ? graphics_ : nullptr;
}

// Must follow each non-null tryAcquireGraphics, because destroyGraphics waits for it before
// freeing.
void Client::releaseGraphics() { graphicsAvailable_.exchange(true); }

} // namespace mivra
