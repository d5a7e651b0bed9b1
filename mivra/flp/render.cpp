// Rendering, note voices and MIDI of the FL Studio adapter.

#include <cmath>
#include <cstring>

#include "mivra/client/params.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/log.h"
#include "mivra/flp/client.h"

namespace mivra {
namespace {

// A frame is two 32-bit floats, left then right.
void splitFrames(const StereoFrame* frames, int n, float* left, float* right) {
    for (int i = 0; i < n; ++i) {
        left[i] = frames[i][0];
        right[i] = frames[i][1];
    }
}

void interleaveFrames(const float* left, const float* right, int n, StereoFrame* frames) {
    for (int i = 0; i < n; ++i) {
        frames[i][0] = left[i];
        frames[i][1] = right[i];
    }
}

// Sizes a channel buffer for a block limit; a limit of 0 frees it.
void sizeChannel(Vec<float>& channel, int32_t frames) {
    if (frames == 0) channel = Vec<float>();
    else channel.resize(size_t(frames));
}

} // namespace

// A host that announces a negative block size gets empty buffers (and silence); one above
// kMaxBlockLimit gets buffers of that limit, and its larger blocks are rendered in pieces.
void FLPCLient::resetClientIfNeeded(int numInputs, int numOutputs) {
    const int32_t maxFrames = int32_t(hostMaxFrames_.load());
    const int32_t sampleRate = int32_t(hostSampleRate_.load());
    if (maxFrames == usedMaxFrames_ && sampleRate == usedSampleRate_) return;
    const int32_t limit = maxFrames < 0 ? 0 : (maxFrames > kMaxBlockLimit ? kMaxBlockLimit : maxFrames);
    client_->resetFromHost(double(sampleRate), limit, numInputs, numOutputs);
    usedMaxFrames_ = maxFrames;
    usedSampleRate_ = sampleRate;
    sizeChannel(inputLeft_, limit);
    sizeChannel(inputRight_, limit);
    sizeChannel(outputLeft_, limit);
    sizeChannel(outputRight_, limit);
    hostCommand_->reportLatency(client_->latencySamples(double(sampleRate)));
}

// The audio thread never waits for a host thread that is adding MIDI: when the list is busy, its
// messages go to the client at the next block.
void FLPCLient::handMIDIInputToClient() {
    if (!midiInputMutex_.tryLock()) return;
    for (const MidiMessage& message : midiInput_) client_->enqueueMIDIFromHost(message);
    midiInput_.clear();
    midiInputMutex_.unlock();
}

// The position of a song-position message is applied once, at the block after it. A product
// outside the 64-bit range leaves the position running on.
TimeInfo FLPCLient::transportForBlock() {
    bool changed = true;
    if (positionChanged_.compare_exchange_strong(changed, false)) {
        double position = double(samplesPerTick_.load()) * mixingTimeTicks_.load();
        if (position > -9.2e18 && position < 9.2e18) samplePosition_ = int64_t(position);
    }
    TimeInfo info;
    info.tempo = double(hostTempo_.load());
    info.timeInSamples = samplePosition_;
    info.hostIsPlaying = hostPlaying_.load();
    return info;
}

// Status, data 1 and data 2 in bits 0-7, 8-15 and 16-23; one data byte for program change and
// channel pressure; system messages are not passed on.
void FLPCLient::sendMIDIOutputToHost() {
    for (const MidiMessage& m : client_->midiOutputForHost()) {
        switch (m.status >> 4) {
        case 0x8: case 0x9: case 0xA: case 0xB: case 0xE:
            hostCommand_->sendMIDIMessage(uint32_t(m.status) | uint32_t(m.data1) << 8 | uint32_t(m.data2) << 16);
            break;
        case 0xC: case 0xD:
            hostCommand_->sendMIDIMessage(uint32_t(m.status) | uint32_t(m.data1) << 8);
            break;
        default:
            break;
        }
    }
}

// Calls `process(offset, frames)` for consecutive pieces of the block that fit the channel
// buffers: a host block larger than the size it announced is rendered, never written past them.
template <typename ProcessPiece>
void FLPCLient::renderInPieces(int32_t length, ProcessPiece&& process) {
    const int32_t capacity = int32_t(outputLeft_.length());
    if (capacity == 0) return;
    for (int32_t offset = 0; offset < length;) {
        int32_t n = length - offset < capacity ? length - offset : capacity;
        process(offset, n);
        offset += n;
    }
}

void FLPCLient::Eff_Render(const StereoFrame* source, StereoFrame* dest, int32_t length) {
    FPStateGuard fpState;
    if (length < 0) length = 0;
    resetClientIfNeeded(2, 2);
    handMIDIInputToClient();
    const bool disabled = hostDisabled_.load();
    const TimeInfo info = transportForBlock();
    const bool sendsMIDI = client_->pluginInfo().sendsMIDI;
    if (sendsMIDI) client_->collectMIDIFromUI();

    if (disabled) {
        if (length > 0 && source != dest) std::memmove(dest, source, size_t(length) * sizeof(StereoFrame));
    } else if (outputLeft_.empty()) {
        if (length > 0) std::memset(dest, 0, size_t(length) * sizeof(StereoFrame));
    } else {
        renderInPieces(length, [&](int32_t offset, int32_t n) {
            splitFrames(source + offset, n, inputLeft_.data(), inputRight_.data());
            // The client advances the pointer arrays it is given: fresh ones for every call.
            float* inputs[2] = {inputLeft_.data(), inputRight_.data()};
            float* outputs[2] = {outputLeft_.data(), outputRight_.data()};
            TimeInfo piece = info;
            piece.timeInSamples += offset;
            client_->processAudioFromHost(inputs, 2, outputs, 2, n, piece, false);
            interleaveFrames(outputLeft_.data(), outputRight_.data(), n, dest + offset);
        });
    }
    if (sendsMIDI) sendMIDIOutputToHost();
    samplePosition_ += length;
}

void FLPCLient::Gen_Render(StereoFrame* dest, int32_t& lengthRef) {
    FPStateGuard fpState;
    const int32_t length = lengthRef < 0 ? 0 : lengthRef;
    resetClientIfNeeded(0, 2);
    handMIDIInputToClient();
    const bool disabled = hostDisabled_.load();
    const TimeInfo info = transportForBlock();
    const bool sendsMIDI = client_->pluginInfo().sendsMIDI;
    if (sendsMIDI) client_->collectMIDIFromUI();

    if (disabled || outputLeft_.empty()) {
        if (length > 0) std::memset(dest, 0, size_t(length) * sizeof(StereoFrame));
    } else {
        renderInPieces(length, [&](int32_t offset, int32_t n) {
            float* outputs[2] = {outputLeft_.data(), outputRight_.data()};
            TimeInfo piece = info;
            piece.timeInSamples += offset;
            client_->processAudioFromHost(nullptr, 0, outputs, 2, n, piece, false);
            interleaveFrames(outputLeft_.data(), outputRight_.data(), n, dest + offset);
        });
    }
    if (sendsMIDI) sendMIDIOutputToHost();
    samplePosition_ += length;
}

// ---- MIDI input and note voices ---------------------------------------------------------------

// A plug-in that takes no MIDI would only pile the messages up.
void FLPCLient::MIDIIn(int32_t& message) {
    if (!client_->pluginInfo().receivesMIDI) return;
    const uint32_t packed = uint32_t(message);
    MidiMessage m;
    m.status = uint8_t(packed);
    m.data1 = uint8_t(packed >> 8);
    m.data2 = uint8_t(packed >> 16);
    MutexLocker locked(midiInputMutex_);
    midiInput_.pushBack(m);
}

// Voice notes reach the client the way host MIDI does, through the locked input list at the next
// block, so that a voice call on another thread than the renders never touches the client's
// queue while it is processed.
intptr_t FLPCLient::TriggerVoice(TVoiceParams* params, intptr_t setTag) {
    if (params == nullptr) return 0;
    // Halves away from zero; a pitch that is not a number gives no note.
    const float note = std::round(params->initial.pitch / 100.0f);
    if (!(note >= 0.0f && note <= 127.0f)) return 0;
    ++voiceCounter_;
    if (freeVoiceCount_ == 0) return 0;
    const int32_t index = freeVoices_[--freeVoiceCount_];
    Voice& voice = voices_[index];
    voice.active = 1;
    voice.params = params;
    voice.setTag = setTag;
    voice.order = int32_t(voiceCounter_);
    voice.note = int32_t(note);
    const float scaled = params->initial.volume * 128.0f;
    const int velocity = !(scaled >= 1.0f) ? 1 : (scaled >= 127.0f ? 127 : int(scaled));
    MutexLocker locked(midiInputMutex_);
    midiInput_.pushBack(MidiMessage{0, 0x90, uint8_t(voice.note), uint8_t(velocity)});
    return index + 1;
}

void FLPCLient::releaseVoice(intptr_t handle) {
    if (handle < 1 || handle > kNumVoices) return;
    const int32_t index = int32_t(handle - 1);
    Voice& voice = voices_[index];
    if (voice.active == 0) return;
    {
        MutexLocker locked(midiInputMutex_);
        midiInput_.pushBack(MidiMessage{0, 0x80, uint8_t(voice.note), 0});
    }
    voice.active = 0;
    freeVoices_[freeVoiceCount_++] = index;
}

void FLPCLient::Voice_Release(intptr_t handle) { releaseVoice(handle); }

void FLPCLient::Voice_Kill(intptr_t handle) { releaseVoice(handle); }

int32_t FLPCLient::Voice_ProcessEvent(intptr_t handle, intptr_t eventId, intptr_t, intptr_t) {
    if (handle != 0) debugLogf("TODO Voice_ProcessEvent %d\n", int(eventId));
    return 0;
}

} // namespace mivra
