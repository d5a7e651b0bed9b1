// The audio side of the adapter: what feeds the input buses, the render call (input pull,
// buffer mapping, settings, processing) and the fast-dispatch functions.

#include <cstring>
#include <new>

#include "mivra/au/client.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/outofmemory.h"
#include "platform/carbon/audiounit.h"
#include "platform/carbon/coreservices.h"

namespace mivra {
namespace {

// The pull list: a buffer list with room for every input channel a bus can carry and more.
struct PullList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[AUClient::kMaxPullBuffers];
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};
static_assert(offsetof(PullList, mBuffers) == offsetof(AudioBufferList, mBuffers));

// Whether every buffer with data holds `numFrames` samples: the adapter writes and reads whole
// blocks, so a shorter one would be overrun.
bool buffersHold(const AudioBufferList& list, UInt32 count, UInt32 numFrames) {
    for (UInt32 i = 0; i < count; ++i)
        if (list.mBuffers[i].mData != nullptr && list.mBuffers[i].mDataByteSize / 4 < numFrames) return false;
    return true;
}

} // namespace

// ---- What feeds the inputs ------------------------------------------------------------------------

void AUClient::applyBusActivity() {
    for (int i = 0; i < numInputBuses_; ++i) {
        BusChannels& bus = inputBuses_[i];
        bus.active = inputConnections_[i].sourceUnit != nullptr || inputConnections_[i].inputProc != nullptr;
        if (bus.active && bus.numHostChannels < 0) bus.numHostChannels = bus.numMaxChannels;
    }
}

OSStatus AUClient::makeConnection(AudioUnitScope scope, const AudioUnitConnection& connection) {
    if (scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
    const UInt32 dest = connection.destInputNumber;
    if (dest >= UInt32(numInputBuses_)) return kAudioUnitErr_InvalidElement;
    // A unit fed by itself would pull its own input forever.
    if (connection.sourceAudioUnit != nullptr && connection.sourceAudioUnit == unit())
        return kAudioUnitErr_InvalidPropertyValue;
    inputConnections_[dest] = InputBusConnection{};
    auto finish = [&](OSStatus status) {
        applyBusActivity();
        publishSettings();
        return status;
    };
    AudioUnit source = connection.sourceAudioUnit;
    if (source == nullptr) return finish(0);

    AudioStreamBasicDescription format{};
    format.mSampleRate = __builtin_nan("");
    UInt32 size = sizeof format;
    OSStatus got = platform::AudioUnitGetProperty(source, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                                  connection.sourceOutputNumber, &format, &size);
    OSStatus set = got == 0 ? setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, dest, &format,
                                          sizeof format)
                            : got;
    if (got != 0 || set != 0) return finish(kAudioUnitErr_InvalidProperty);

    InputBusConnection& c = inputConnections_[dest];
    c.sourceUnit = source;
    c.sourceOutput = connection.sourceOutputNumber;
    AudioUnitRenderProc fast = nullptr;
    size = sizeof fast;
    if (platform::AudioUnitGetProperty(source, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                                       UInt32(kAudioUnitRenderSelect), &fast, &size) == 0) {
        c.sourceRenderProc = fast;
        c.sourceStorage = platform::GetComponentInstanceStorage(source);
    }
    return finish(0);
}

OSStatus AUClient::setRenderCallback(AudioUnitScope scope, AudioUnitElement element,
                                     const AURenderCallbackStruct& callback) {
    if (scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
    if (element >= UInt32(numInputBuses_)) return kAudioUnitErr_InvalidElement;
    inputConnections_[element] = InputBusConnection{};
    if (callback.inputProc != nullptr) {
        inputConnections_[element].inputProc = callback.inputProc;
        inputConnections_[element].inputProcRefCon = callback.inputProcRefCon;
    }
    applyBusActivity();
    publishSettings();
    return 0;
}

// ---- Render ---------------------------------------------------------------------------------------------

void AUClient::resizeScratchBuffers(int maxFrames) {
    for (int i = 0; i < numInputs_; ++i) inputScratch_[i].resize(size_t(maxFrames));
    for (int i = 0; i < numOutputs_; ++i) outputScratch_[i].resize(size_t(maxFrames));
}

// Host threads hold this lock only to add or remove one entry, so the wait is short; a round
// is never skipped.
void AUClient::callRenderNotifies(AudioUnitRenderActionFlags flags, const AudioTimeStamp* timestamp,
                                  UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData) {
    MutexLocker locked(renderNotifyMutex_);
    for (const RenderNotify& n : renderNotifies_) {
        AudioUnitRenderActionFlags f = flags;
        n.proc(n.refCon, &f, timestamp, outputBusNumber, numFrames, ioData);
    }
}

// Pulls every active input bus once; false (with the source's status) when one fails.
bool AUClient::pullInputs(const AudioTimeStamp* timestamp, UInt32 numFrames, OSStatus* status) {
    for (int c = 0; c < numInputs_; ++c) inputPointers_[c] = nullptr;
    PullList pull;
    for (int i = 0; i < numInputBuses_; ++i) {
        const BusChannels& bus = inputBuses_[i];
        if (!bus.active) continue;
        const InputBusConnection& connection = inputConnections_[i];
        int n = bus.numHostChannels < bus.numMaxChannels ? bus.numHostChannels : bus.numMaxChannels;
        pull.mNumberBuffers = UInt32(n);
        for (int j = 0; j < n; ++j)
            pull.mBuffers[j] = {1, numFrames * 4, inputScratch_[bus.plugChannelStart + j].data()};
        AudioUnitRenderActionFlags flags = 0;
        *status = connection.sourceUnit
                      ? platform::AudioUnitRender(connection.sourceUnit, &flags, timestamp, connection.sourceOutput,
                                                  numFrames, pull.list())
                      : connection.inputProc(connection.inputProcRefCon, &flags, timestamp, UInt32(i), numFrames,
                                             pull.list());
        if (*status != 0) return false;
        // The source may have handed its own buffers instead of filling ours.
        if (!buffersHold(*pull.list(), UInt32(n), numFrames)) {
            *status = kAudio_ParamError;
            return false;
        }
        for (int j = 0; j < n; ++j)
            inputPointers_[bus.plugChannelStart + j] = static_cast<float*>(pull.mBuffers[j].mData);
    }
    lastRenderSampleTime_ = timestamp->mSampleTime;
    return true;
}

// A host buffer without data gets the adapter's scratch buffer; buffers beyond what the bus
// carries are silenced and left unmapped.
void AUClient::mapOutputs(UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData) {
    const BusChannels& bus = outputBuses_[outputBusNumber];
    const int s = bus.plugChannelStart;
    UInt32 count = ioData->mNumberBuffers;
    for (UInt32 j = 0; j < count; ++j) {
        AudioBuffer& b = ioData->mBuffers[j];
        if (int(j) >= bus.numMaxChannels) {
            if (b.mData) std::memset(b.mData, 0, size_t(numFrames) * 4);
            continue;
        }
        if (b.mData == nullptr) {
            b.mData = outputScratch_[s + int(j)].data();
            b.mDataByteSize = numFrames * 4;
        }
        outputPointers_[s + int(j)] = static_cast<float*>(b.mData);
    }
    for (int j = int(count); j < bus.numMaxChannels; ++j) outputPointers_[s + j] = nullptr;
}

// The last bus of the leading run of rendered output buses: it processes for all of them.
int AUClient::processingBus() const {
    int bus = -1;
    for (int i = 0; i < numOutputBuses_ && outputBuses_[i].active; ++i) bus = i;
    return bus;
}

// The engine's channel layout for what the host maps: the host's own when it is legal, else the
// smallest legal configuration that holds it (the rest is filled in by processBlock); false when
// no configuration does.
bool AUClient::chooseLayout(int hostInputs, int hostOutputs, int& procInputs, int& procOutputs) const {
    const LegalIO* layout = client_->legalIOHolding(hostInputs, hostOutputs);
    procInputs = layout != nullptr ? layout->numInputChannels : hostInputs;
    procOutputs = layout != nullptr ? layout->numOutputChannels : hostOutputs;
    return layout != nullptr;
}

// Resets the client when the frame limit, the rate or the layout differ from what it runs with.
void AUClient::applyAudioSettings(int frameLimit, float rate, int procInputs, int procOutputs) {
    if (frameLimit == audioMaxFrames_ && procInputs == audioInputs_ && procOutputs == audioOutputs_ &&
        rate == audioSampleRate_)
        return;
    client_->resetFromHost(rate, frameLimit, procInputs, procOutputs);
    audioMaxFrames_ = frameLimit;
    audioInputs_ = procInputs;
    audioOutputs_ = procOutputs;
    audioSampleRate_ = rate;
}

// Under globalMutex on a host thread. A reset allocates the whole engine, which belongs on the
// host's thread rather than in the middle of playback: the settings and buses as they stand now
// are applied here, so that the first render finds nothing to change. A render running right now
// keeps the engine to itself, and resets on its own thread when it must. Running out of memory
// here is reported, not fatal: the host hears it from Initialize.
OSStatus AUClient::prepareAudio() {
    if (!renderMutex_.tryLock()) return 0;
    int inputs = 0;
    for (int i = 0; i < numInputBuses_; ++i) {
        const BusChannels& bus = inputBuses_[i];
        if (bus.active) inputs += bus.numHostChannels < bus.numMaxChannels ? bus.numHostChannels : bus.numMaxChannels;
    }
    int outputs = 0;
    for (int i = 0; i < numOutputBuses_; ++i) outputs += outputBuses_[i].channels();
    int procInputs, procOutputs;
    OSStatus status = 0;
    if (chooseLayout(inputs, outputs, procInputs, procOutputs)) {
        FPStateGuard fpState;
        try {
            ReportOutOfMemory reported;
            if (maxFrames_ != audioMaxFrames_) resizeScratchBuffers(maxFrames_);
            applyAudioSettings(maxFrames_, sampleRate_, procInputs, procOutputs);
        } catch (const std::bad_alloc&) {
            releaseAudio();
            status = kAudio_MemFullError;
        }
    }
    renderMutex_.unlock();
    return status;
}

// Frees the engine and the scratch buffers after a set-up cut short; the next render sets up again.
void AUClient::releaseAudio() {
    client_->releaseFromHost();
    for (int i = 0; i < numInputs_; ++i) inputScratch_[i] = Vec<float>(size_t(64));
    for (int i = 0; i < numOutputs_; ++i) outputScratch_[i] = Vec<float>(size_t(64));
    audioMaxFrames_ = 0;
    audioSampleRate_ = 0.0f;
    audioInputs_ = 0;
    audioOutputs_ = 0;
}

OSStatus AUClient::render(const AudioTimeStamp* timestamp, UInt32 outputBusNumber, UInt32 numFrames,
                          AudioBufferList* ioData) {
    if (outputBusNumber >= UInt32(numOutputBuses_)) return kAudioUnitErr_InvalidElement;
    if (timestamp == nullptr || !(timestamp->mFlags & kAudioTimeStampSampleTimeValid))
        return kAudioUnitErr_InvalidPropertyValue;
    if (ioData == nullptr || !buffersHold(*ioData, ioData->mNumberBuffers, numFrames)) return kAudio_ParamError;
    // Uncontended but for a host thread setting the engine up (prepareAudio), which only tries.
    MutexLocker rendering(renderMutex_);

    // The newest settings; nothing read here is lost when this render returns early.
    const Settings settings = unpackSettings(pendingSettings_.load(std::memory_order_acquire));
    const int frameLimit = settings.maxFrames;
    const float rate = settings.sampleRate;
    audioBypassed_ = settings.bypassed;
    MidiMessage message;
    while (messageQueue_.tryPopFront(message)) client_->enqueueMIDIFromHost(message);

    if (numFrames > UInt32(frameLimit)) return kAudioUnitErr_TooManyFramesToProcess;
    if (frameLimit != audioMaxFrames_) resizeScratchBuffers(frameLimit);

    callRenderNotifies(kAudioUnitRenderAction_PreRender, timestamp, outputBusNumber, numFrames, ioData);

    // Waits for a host call in progress: host calls hold the lock only briefly (see properties.cpp).
    globalMutex_.lock();
    // Different sample times, or a not-a-number on either side, mean a new time stamp.
    if (!(timestamp->mSampleTime == lastRenderSampleTime_)) {
        OSStatus status = 0;
        if (!pullInputs(timestamp, numFrames, &status)) {
            globalMutex_.unlock();
            return status;
        }
    }
    outputBuses_[outputBusNumber].active = true;
    const int processing = processingBus();
    mapOutputs(outputBusNumber, numFrames, ioData);
    const HostCallbackInfo callbacks = hostCallbacks_;
    const AUMIDIOutputCallbackStruct midiOut = midiOutCallback_;
    globalMutex_.unlock();

    if (int(outputBusNumber) == processing) {
        hostInputs_ = 0;
        for (int c = 0; c < numInputs_; ++c) {
            if (inputPointers_[c] == nullptr) continue;
            inputChannelOf_[hostInputs_] = c;
            inputPointersNoGap_[hostInputs_++] = inputPointers_[c];
        }
        hostOutputs_ = 0;
        for (int c = 0; c < numOutputs_; ++c)
            if (outputPointers_[c]) outputPointersNoGap_[hostOutputs_++] = outputPointers_[c];
        OSStatus status = processBlock(timestamp, numFrames, frameLimit, rate, callbacks, midiOut);
        if (status != 0) return status;
    }

    callRenderNotifies(kAudioUnitRenderAction_PostRender, timestamp, outputBusNumber, numFrames, ioData);
    return 0;
}

// The processing part of render, inside the floating-point scope.
OSStatus AUClient::processBlock(const AudioTimeStamp* timestamp, UInt32 numFrames, int frameLimit, float rate,
                                const HostCallbackInfo& callbacks, const AUMIDIOutputCallbackStruct& midiOut) {
    FPStateGuard fpState;
    const size_t frames = numFrames;

    // The engine only ever sees a legal channel layout. A host that maps fewer channels than a
    // configuration has (a mono or unconnected input, an output bus not rendered yet) gets the
    // smallest configuration that holds what it mapped; the rest is filled in below.
    int procInputs, procOutputs;
    const bool legal = chooseLayout(hostInputs_, hostOutputs_, procInputs, procOutputs);
    if (legal) applyAudioSettings(frameLimit, rate, procInputs, procOutputs);

    if (audioBypassed_) {
        int common = hostInputs_ < hostOutputs_ ? hostInputs_ : hostOutputs_;
        for (int i = 0; i < common; ++i)
            if (outputPointersNoGap_[i] != inputPointersNoGap_[i])
                std::memcpy(outputPointersNoGap_[i], inputPointersNoGap_[i], frames * 4);
        for (int i = common; i < hostOutputs_; ++i) std::memset(outputPointersNoGap_[i], 0, frames * 4);
        return 0;
    }
    if (!legal) {
        for (int i = 0; i < hostOutputs_; ++i) std::memset(outputPointersNoGap_[i], 0, frames * 4);
        return kAudioUnitErr_FormatNotSupported;
    }

    TimeInfo info = readTransport(callbacks);
    client_->collectMIDIFromUI();

    // In place: the client reads a copy of an input that shares its buffer with an output. The
    // copy goes to that channel's own scratch buffer, unused since the source replaced it.
    int common = hostInputs_ < hostOutputs_ ? hostInputs_ : hostOutputs_;
    for (int i = 0; i < common; ++i) {
        if (inputPointersNoGap_[i] == outputPointersNoGap_[i]) {
            float* copy = inputScratch_[inputChannelOf_[i]].data();
            std::memcpy(copy, inputPointersNoGap_[i], frames * 4);
            inputPointersNoGap_[i] = copy;
        }
    }
    // Missing inputs: a mono input feeds every channel, otherwise silence. Missing outputs go to
    // scratch buffers that are discarded. Both use the buffers of channels the host did not map.
    int spare = 0;
    for (int i = hostInputs_; i < procInputs; ++i) {
        if (hostInputs_ == 1) {
            inputPointersNoGap_[i] = inputPointersNoGap_[0];
            continue;
        }
        while (inputPointers_[spare] != nullptr) ++spare;
        inputPointersNoGap_[i] = inputScratch_[spare++].data();
        std::memset(inputPointersNoGap_[i], 0, frames * 4);
    }
    spare = 0;
    for (int i = hostOutputs_; i < procOutputs; ++i) {
        while (outputPointers_[spare] != nullptr) ++spare;
        outputPointersNoGap_[i] = outputScratch_[spare++].data();
    }

    client_->processAudioFromHost(inputPointersNoGap_, procInputs, outputPointersNoGap_, procOutputs, int(numFrames),
                                  info, /*doNotSplit=*/false);
    if (client_->pluginInfo().sendsMIDI && midiOut.midiOutputCallback != nullptr)
        sendMIDIToHost(timestamp, midiOut);
    return 0;
}

// Tempo 120, position 0 and stopped unless the host's callbacks tell otherwise.
TimeInfo AUClient::readTransport(const HostCallbackInfo& callbacks) {
    TimeInfo info;
    info.tempo = 120.0;
    info.timeInSamples = 0;
    info.hostIsPlaying = false;
    if (callbacks.transportStateProc) {
        Boolean playing = false, changed = false, cycling = false;
        Float64 position = 0.0, cycleStart = __builtin_nan(""), cycleEnd = __builtin_nan("");
        callbacks.transportStateProc(callbacks.hostUserData, &playing, &changed, &position, &cycling, &cycleStart,
                                     &cycleEnd);
        double rounded = position + 0.5;
        info.timeInSamples = rounded > -9.2e18 && rounded < 9.2e18 ? int64_t(rounded) : 0;
        info.hostIsPlaying = playing != 0;
    }
    if (callbacks.beatAndTempoProc) {
        Float64 beat = 0.0, tempo = 0.0;
        callbacks.beatAndTempoProc(callbacks.hostUserData, &beat, &tempo);
        if (tempo > 0.0) info.tempo = tempo;
    }
    return info;
}

// Each message goes to the host alone, as a packet list of one packet.
void AUClient::sendMIDIToHost(const AudioTimeStamp* timestamp, const AUMIDIOutputCallbackStruct& midiOut) {
    for (const MidiMessage& m : client_->midiOutputForHost()) {
        int length;
        switch (m.status >> 4) {
        case 0x8:
        case 0x9:
        case 0xA:
        case 0xB:
        case 0xE:
            length = 3;
            break;
        case 0xC:
        case 0xD:
            length = 2;
            break;
        default:
            continue;
        }
        MIDIPacketList list{};
        list.numPackets = 1;
        list.packet[0].timeStamp = MIDITimeStamp(int64_t(m.offset));
        list.packet[0].length = UInt16(length);
        list.packet[0].data[0] = m.status;
        list.packet[0].data[1] = m.data1;
        list.packet[0].data[2] = m.data2;
        midiOut.midiOutputCallback(midiOut.userData, timestamp, 0, &list);
    }
}

// ---- Fast dispatch ------------------------------------------------------------------------------------------

OSStatus AUClient::getParamProc(void* adapter, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                AudioUnitParameterValue* outValue) {
    return static_cast<AUClient*>(adapter)->getParameter(id, outValue);
}

OSStatus AUClient::setParamProc(void* adapter, AudioUnitParameterID id, AudioUnitScope, AudioUnitElement,
                                AudioUnitParameterValue value, UInt32) {
    return static_cast<AUClient*>(adapter)->setParameter(id, value);
}

OSStatus AUClient::renderProc(void* adapter, AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp,
                              UInt32 outputBusNumber, UInt32 numFrames, AudioBufferList* ioData) {
    FPStateGuard fpState;
    return static_cast<AUClient*>(adapter)->render(timestamp, outputBusNumber, numFrames, ioData);
}

} // namespace mivra
