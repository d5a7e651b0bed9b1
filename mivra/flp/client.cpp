/*
 * Implements the FL Studio adapter's host entry points other than rendering, voices and MIDI
 * input: the dispatcher, names, events, parameter calls and saved state. Most dispatcher messages
 * only store a value in an atomic, which the renders read at their next block. The others forward
 * to the client, its preset bank or FLHostCommand. Parameter values cross in the 32-bit encoding
 * of paramvalue.h, so ProcessParam decodes MIDI fractions and float bits before it sets the
 * client's normalised value. Saved state wraps the preset bank's chunk in an 8-byte header, and
 * stateBuffer_ serves as scratch for both saving and loading.
 */
#include "mivra/flp/client.h"

#include <cstdio>
#include <cstring>

#include "mivra/client/params.h"
#include "mivra/client/preset.h"
#include "mivra/core/binrange.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/nogc.h"
#include "mivra/flp/paramvalue.h"

namespace mivra {
namespace {

// Size GetName assumes for the host's name buffer; every write there is bounded by it.
constexpr size_t kNameSize = 256;
// Four magic bytes, then four bytes of little-endian chunk length.
constexpr size_t kStateHeaderSize = 8;

// MIDI controller values are fractions with 16 fractional bits from older hosts, 30 from newer.
double midiValueScale(uint32_t hostVersion) {
    // Example: an old host sending 32768 gives 0.5, and a newer host sending 536870912 (2^29) also
    // gives 0.5.
    return hostVersion < kFineMIDIHostVersion ? 1.0 / 65536.0 : 1.0 / 1073741824.0;
}

// Layout written through the rectangle pointer the host passes to reportEditorSizeLimits.
struct IntRect {
    int32_t left, top, right, bottom;
};
struct IntPoint {
    int32_t x, y;
};

} // namespace

// The host command is allocated first and handed to the client in the body; DestroyObject frees
// both.
FLPCLient::FLPCLient(Client* client, TFruityPlugHost* host, intptr_t tag)
    : client_(client), host_(host), hostCommand_(mallocNew<FLHostCommand>(host, tag, client)) {
    hostTag = tag;
    client_->setHostCommand(hostCommand_);
    graphicsMutex_.lazyThreadSafeInitialization();
    midiInputMutex_.lazyThreadSafeInitialization();
    // The stack becomes {99, 98, …, 0}, so the first TriggerVoice pops index 0 and returns handle
    // 1.
    for (int i = 0; i < kNumVoices; ++i) freeVoices_[i] = kNumVoices - 1 - i; // voice 0 is taken first
    freeVoiceCount_ = kNumVoices;
}

// The adapter was made with mallocNew; it frees itself.
void FLPCLient::DestroyObject() {
    // The client goes before the host command it was given, and the object goes last; after
    // destroyFree(this) no member may be touched.
    destroyClient(client_);
    client_ = nullptr;
    destroyFree(hostCommand_);
    hostCommand_ = nullptr;
    destroyFree(this);
}

// ---- Dispatcher -------------------------------------------------------------------------------

intptr_t FLPCLient::Dispatcher(intptr_t id, intptr_t index, intptr_t value) {
    FPStateGuard fpState;
    switch (id) {
    case kPluginShowEditor:
        return showEditor(value);
    case kPluginProcessMode:
        // The preset count is reported on every process-mode message; MIDI output is enabled only
        // for plug-ins that send MIDI.
        hostCommand_->setNumPresets(client_->presetBank().numPresets());
        if (client_->pluginInfo().sendsMIDI) hostCommand_->enableMIDIOut();
        return 0;
    case kPluginSetBlockSize:
        hostMaxFrames_.exchange(int64_t(value));
        return 0;
    case kPluginSetSampleRate:
        hostSampleRate_.exchange(int64_t(value));
        return 0;
    case kPluginEditorSizeLimits:
        reportEditorSizeLimits(index, value);
        return 0;
    case kPluginApplyPreset:
        applyPreset(index);
        return 0;
    case kPluginSetEnabled:
        hostDisabled_.exchange(value == 0);
        return 0;
    case kPluginSetPlaying:
        hostPlaying_.exchange(value != 0);
        return 0;
    case kPluginSongPositionChanged:
        songPositionChanged();
        return 0;
    case kPluginSetSamplesPerTick: {
        // The value carries float bits; a non-finite one keeps the previous value, which starts at
        // 32.
        float samplesPerTick = bitsToFloat(int32_t(value));
        if (std::isfinite(samplesPerTick)) samplesPerTick_.exchange(samplesPerTick);
        return 0;
    }
    case kPluginParameterInfo:
        // Values of switches and integers must not be interpolated.
        if (index < 0 || index >= client_->numParams()) return 0;
        // Answers 1 for boolean and integer parameters and 0 for continuous ones; an out-of-range
        // index answers 0.
        return flValueKind(*client_->param(int(index))) == FLValueKind::continuous ? 0 : 1;
    case kPluginEstimatedStateSize:
        // Example: 40 parameters give 320. The saved state's real size is the bank's chunk plus
        // the 8-byte header.
        return intptr_t(client_->numParams()) * 8;
    case kPluginUseFineMIDIValues:
        // The scale ProcessParam applies to MIDI values still depends on the host version, not on
        // this reply.
        return 1;
    default:
        return 0;
    }
}

// A nonzero value is the parent window to open into; zero closes the UI and clears editorHandle.
// The method always returns 0.
intptr_t FLPCLient::showEditor(intptr_t parent) {
    if (!client_->pluginInfo().hasGUI) return 0;
    MutexLocker locked(graphicsMutex_);
    if (parent != 0) {
        editorHandle = client_->openGraphics(reinterpret_cast<void*>(parent), GraphicsBackend::autodetect);
    } else {
        if (IGraphics* graphics = client_->graphics()) graphics->closeUI();
        editorHandle = nullptr;
    }
    return 0;
}

// Both arguments are host pointers passed as integers, and a zero one is skipped. The limits are
// the valid sizes nearest to 1×1 and to 32768×32768. The step is always 1×1.
void FLPCLient::reportEditorSizeLimits(intptr_t rectangle, intptr_t point) {
    if (!client_->pluginInfo().hasGUI) return;
    MutexLocker locked(graphicsMutex_);
    IGraphics* graphics = client_->getOrCreateGraphics();
    if (graphics == nullptr) return;
    int minWidth = 1, minHeight = 1, maxWidth = 32768, maxHeight = 32768;
    graphics->getNearestValidSize(&minWidth, &minHeight);
    graphics->getNearestValidSize(&maxWidth, &maxHeight);
    if (auto* limits = reinterpret_cast<IntRect*>(rectangle)) *limits = {minWidth, minHeight, maxWidth, maxHeight};
    if (auto* step = reinterpret_cast<IntPoint*>(point)) *step = {1, 1};
}

// Applies a factory preset as the host's own choice: the bank's current preset stays, and the
// values in use are not stored into it.
void FLPCLient::applyPreset(intptr_t index) {
    // The bank stays locked while the preset's values and state are read and applied.
    PresetBank& bank = client_->presetBank();
    if (index < 0 || index >= bank.numPresets()) return;
    bank.lock();
    const Preset& preset = *bank.preset(int(index));
    const Vec<float>& values = preset.normalizedValues();
    for (int i = 0; i < client_->numParams(); ++i) {
        Parameter* p = client_->param(i);
        // A preset storing fewer values than there are parameters leaves the rest at their
        // defaults; with 3 values and 5 parameters, parameters 3 and 4 get defaults.
        p->setFromHost(size_t(i) < values.length() ? double(values[size_t(i)]) : p->getNormalizedDefault());
    }
    // The preset's extra state is loaded after all parameter values are set.
    client_->loadState(preset.stateData().data(), preset.stateData().length());
    bank.unlock();
}

// A host that did not fill in the position leaves it not-a-number: the position stays as it was.
void FLPCLient::songPositionChanged() {
    // The NaN start values make an unfilled position fail the finiteness check; only ticks are
    // used.
    double ticks = NAN, second = NAN;
    hostCommand_->getMixingTimeInTicks(ticks, second);
    if (!std::isfinite(ticks)) return;
    // Ticks are stored before the flag, so a render that consumes the flag reads the new ticks.
    mixingTimeTicks_.exchange(ticks);
    positionChanged_.exchange(true);
}

// ---- Names, events, parameters ----------------------------------------------------------------

void FLPCLient::GetName(int32_t section, int32_t index, int32_t, char* name) {
    FPStateGuard fpState;
    // An unknown section or an out-of-range index leaves the buffer untouched.
    if (name == nullptr || index < 0) return;
    if (section == kNameParameter && index < client_->numParams()) {
        std::snprintf(name, kNameSize, "%s", client_->param(index)->name());
    } else if (section == kNameParameterValue && index < client_->numParams()) {
        Parameter* p = client_->param(index);
        // The label is appended directly, without a space, and only when the total stays within
        // 253 characters. Example: "12.5" plus "dB" gives "12.5dB".
        p->toDisplayN(name, kNameSize);
        size_t length = std::strlen(name);
        size_t labelLength = std::strlen(p->label());
        if (labelLength > 0 && length + labelLength <= kNameSize - 3)
            std::snprintf(name + length, kNameSize - length, "%s", p->label());
    } else if (section == kNamePreset && index < client_->presetBank().numPresets()) {
        std::snprintf(name, kNameSize, "%s", client_->presetBank().preset(index)->name());
    }
}

// A tempo that is not a positive number is not taken.
int32_t FLPCLient::ProcessEvent(int32_t eventId, int32_t eventValue, int32_t) {
    // The tempo arrives as float bits; other events are ignored, and the call always returns 0.
    if (eventId == kEventTempo) {
        float tempo = bitsToFloat(eventValue);
        if (std::isfinite(tempo) && tempo > 0.0f) hostTempo_.exchange(tempo);
    }
    return 0;
}

// An out-of-range index echoes the value back. A MIDI conversion runs first, then an update, which
// returns at once; a read applies only without the update flag.
int32_t FLPCLient::ProcessParam(int32_t index, int32_t value, int32_t flags) {
    FPStateGuard fpState;
    if (index < 0 || index >= client_->numParams()) return value;
    Parameter& p = *client_->param(index);
    const FLValueKind kind = flValueKind(p);
    int32_t result = value;
    // For switch and integer parameters the value is already an integer, and plain is unused.
    float plain = bitsToFloat(value); // the incoming value of a continuous parameter

    if (flags & kParamFromMIDI) {
        // The MIDI fraction is taken as normalised and encoded for its kind. A continuous
        // parameter's float bits go back into plain; for the other kinds the code replaces result.
        const int32_t encoded = flValueOfNormalized(p, double(value) * midiValueScale(host_->version));
        if (kind == FLValueKind::continuous) plain = bitsToFloat(encoded);
        else result = encoded;
    }
    if (flags & kParamUpdate) {
        double normalized = 0.0;
        switch (kind) {
        case FLValueKind::boolean:
            // Any nonzero value counts as on.
            normalized = result != 0 ? 1.0 : 0.0;
            break;
        case FLValueKind::integer:
            normalized = static_cast<IntegerParameter&>(p).toNormalized(result);
            break;
        case FLValueKind::continuous:
            // A plain value that is not a number would map to the minimum: it is ignored.
            if (std::isnan(plain)) return result;
            normalized = static_cast<FloatParameter&>(p).toNormalized(double(plain));
            break;
        }
        p.setFromHost(normalized);
        return result;
    }
    // Returns the current value in the host encoding, read under the parameter's lock.
    if (flags & kParamRead) result = flCurrentValue(p);
    return result;
}

// ---- Saved state ------------------------------------------------------------------------------

void FLPCLient::SaveRestoreState(IStream* stream, int32_t save) {
    // A nonzero save writes; zero reads.
    FPStateGuard fpState;
    if (stream == nullptr) return;
    if (save != 0) saveState(stream);
    else loadState(stream);
}

// "MFL0", the chunk's length N as a little-endian uint32, then the N bytes of the chunk.
void FLPCLient::saveState(IStream* stream) {
    stateBuffer_.clear();
    // The length bytes stay zero until the chunk is appended and its size known.
    const uint8_t header[kStateHeaderSize] = {'M', 'F', 'L', '0', 0, 0, 0, 0};
    stateBuffer_.append(header, kStateHeaderSize);
    client_->presetBank().writeStateChunk(stateBuffer_);
    const uint32_t length = uint32_t(stateBuffer_.length() - kStateHeaderSize);
    // Example: a 300-byte chunk (0x12C) writes bytes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) stateBuffer_[4 + size_t(i)] = uint8_t(length >> (8 * i));
    uint32_t written = 0;
    stream->Write(stateBuffer_.data(), uint32_t(stateBuffer_.length()), &written);
}

// Refuses, changing nothing: a failed or short read, another magic, a length above
// kMaxStateChunkLength (it would size the buffer), and whatever the preset bank refuses.
void FLPCLient::loadState(IStream* stream) {
    uint8_t header[kStateHeaderSize];
    uint32_t transferred = 0;
    // A negative result or fewer than 8 bytes read stops the load.
    if (stream->Read(header, kStateHeaderSize, &transferred) < 0 || transferred != kStateHeaderSize) return;
    // Compares the same four bytes saveState writes.
    if (std::memcmp(header, kStateMagic, 4) != 0) return;
    ByteRange lengthField{header + 4, 4};
    bool err = false;
    uint32_t length = popUint32(lengthField, Endian::little, &err);
    // The limit is 2^20 = 1,048,576 bytes.
    if (err || length > kMaxStateChunkLength) return;
    // The buffer is resized only after the header passes every check.
    stateBuffer_.resize(length);
    transferred = 0;
    if (stream->Read(stateBuffer_.data(), length, &transferred) < 0 || transferred != length) return;
    client_->presetBank().loadStateChunk(stateBuffer_.data(), length, &err);
}

} // namespace mivra
