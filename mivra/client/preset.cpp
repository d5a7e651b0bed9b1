#include "mivra/client/preset.h"

#include <cstdlib>
#include <cstring>

#include "mivra/client/client.h"
#include "mivra/client/params.h"
#include "mivra/core/binrange.h"
#include "mivra/core/fatal.h"
#include "mivra/core/log.h"
#include "mivra/core/nogc.h"

namespace mivra {

// ---- Preset ------------------------------------------------------------------------------------

Preset::Preset(const char* name, size_t nameLength, const float* values, size_t count, const uint8_t* state,
               size_t stateLength) {
    setName(name, nameLength);
    normalizedValues_.append(values, count);
    stateData_.append(state, stateLength);
}

Preset::~Preset() { std::free(name_); }

void Preset::setName(const char* name, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) fatalStop("out of memory");
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    std::free(name_);
    name_ = copy;
}

void destroyPresets(Vec<Preset*>& presets) {
    for (Preset* p : presets) destroyFree(p);
    presets.clear();
}

// ---- PresetBank --------------------------------------------------------------------------------

PresetBank::PresetBank(Client& client, Vec<Preset*> presets) : client_(client), presets_(std::move(presets)) {
    mutex_.lazyThreadSafeInitialization();
    // The current preset must always exist: without one, state could be saved but never restored.
    if (presets_.empty()) presets_.pushBack(client_.makeDefaultPreset());
}

PresetBank::~PresetBank() { destroyPresets(presets_); }

bool PresetBank::loadPresetFromHost(int index) {
    if (index < 0 || index >= numPresets()) return false;
    const int numParams = client_.numParams();
    MutexLocker locked(mutex_);

    // Keep the user's edits in the preset being left, so that coming back restores them.
    Preset& current = *presets_[size_t(currentPreset_.load())];
    current.normalizedValues().resize(size_t(numParams));
    for (int i = 0; i < numParams; ++i) current.normalizedValues()[size_t(i)] = float(client_.param(i)->getNormalized());
    current.stateData().clear();
    client_.saveState(current.stateData());

    const Preset& chosen = *presets_[size_t(index)];
    for (int i = 0; i < numParams; ++i) {
        Parameter* param = client_.param(i);
        bool stored = size_t(i) < chosen.normalizedValues().length();
        param->setFromHost(stored ? double(chosen.normalizedValues()[size_t(i)]) : param->getNormalizedDefault());
    }
    client_.loadState(chosen.stateData().data(), chosen.stateData().length());
    currentPreset_.store(index);
    return true;
}

// The state chunk, all fields little-endian 32-bit:
//
//   offset 0       magic 0B 20 BA 92 (bytes in this order)
//          4       chunk version: 1 is written; 2 and above are refused, below 1 is version 0 if
//                  exactly 0 and version 1 otherwise
//          8       reserved, 0
//          12      plug-in version, major << 16 | minor << 8 | patch (never read)
//          16      current preset index, which must lie inside the bank
//          20      N, number of values; N <= 0 means none
//          24      N normalised values (IEEE float32), parameter order, each in [0, 1] (a
//                  value outside it, or not a number, refuses the chunk); values beyond the
//                  parameter count are ignored
//          24+4N   S, size of the extra state (version 1 only); must fit in what remains
//          28+4N   S bytes of extra state for Client::loadState (version 1 only)
//
// Bytes after the extra state are ignored.

void PresetBank::writeStateChunk(Vec<uint8_t>& chunk) {
    MutexLocker locked(mutex_);
    chunk.append(kMagic, sizeof kMagic);
    writeInteger(chunk, uint32_t(kChunkVersion), Endian::little);
    writeInteger(chunk, 0, Endian::little);
    writeInteger(chunk, uint32_t(client_.pluginInfo().packedVersion()), Endian::little);
    writeInteger(chunk, uint32_t(currentPreset_.load()), Endian::little);
    const int numParams = client_.numParams();
    writeInteger(chunk, uint32_t(numParams), Endian::little);
    for (int i = 0; i < numParams; ++i)
        writeFloat32(chunk, float(client_.param(i)->getNormalized()), Endian::little);

    const size_t sizePosition = chunk.length();
    writeInteger(chunk, 0, Endian::little);
    client_.saveState(chunk);
    const uint32_t stateSize = uint32_t(chunk.length() - sizePosition - 4);
    for (int i = 0; i < 4; ++i) chunk[sizePosition + size_t(i)] = uint8_t(stateSize >> (8 * i));
}

namespace {

// A chunk checked whole and not yet applied; the pointers point into the caller's bytes.
struct ParsedChunk {
    int32_t presetIndex = 0;
    const uint8_t* values = nullptr; // little-endian float32
    size_t numValues = 0;
    bool hasExtraState = false;
    const uint8_t* extraState = nullptr;
    size_t extraStateSize = 0;
};

// Returns null when the chunk is well-formed, else the reason it is refused.
const char* parseStateChunk(ByteRange input, int numPresets, ParsedChunk& out) {
    bool err = false;
    const uint8_t* magic = popBytes(input, 4, &err);
    if (err) return "shorter than its header";
    if (std::memcmp(magic, PresetBank::kMagic, 4) != 0) return "not a state chunk (wrong magic bytes)";
    const int32_t version = popInt32(input, Endian::little, &err);
    skipBytes(input, 8, &err); // reserved, plug-in version
    out.presetIndex = popInt32(input, Endian::little, &err);
    if (err) return "shorter than its header";
    if (version > PresetBank::kChunkVersion) return "made by a newer version";
    if (out.presetIndex < 0 || out.presetIndex >= numPresets) return "preset index outside the bank";

    const int32_t n = popInt32(input, Endian::little, &err);
    if (err) return "cut before the value count";
    if (n > 0) {
        out.numValues = size_t(n);
        out.values = popBytes(input, 4 * out.numValues, &err);
        if (err) return "cut inside the values";
        // Writers store normalised values: anything else means the chunk is damaged.
        ByteRange values{out.values, 4 * out.numValues};
        for (size_t i = 0; i < out.numValues; ++i) {
            const float v = popFloat32(values, Endian::little, &err);
            if (!(v >= 0.0f && v <= 1.0f)) return "a value outside 0 to 1";
        }
    }
    if (version == 0) return nullptr;

    const int32_t extraSize = popInt32(input, Endian::little, &err);
    if (err) return "cut before the extra-state size";
    if (extraSize < 0) return "negative extra-state size";
    out.extraStateSize = size_t(extraSize);
    out.extraState = popBytes(input, out.extraStateSize, &err);
    if (err) return "extra state larger than the chunk";
    out.hasExtraState = true;
    return nullptr;
}

} // namespace

void PresetBank::loadStateChunk(const uint8_t* chunk, size_t length, bool* err) {
    lock();
    ParsedChunk parsed;
    const char* error = parseStateChunk(ByteRange{chunk, length}, numPresets(), parsed);
    // The plug-in's own state is the last part that can refuse; it goes first so that a refusal
    // leaves the values untouched too.
    if (error == nullptr && parsed.hasExtraState && !client_.loadState(parsed.extraState, parsed.extraStateSize))
        error = "the plug-in refused its extra state";

    if (error == nullptr) {
        currentPreset_.store(parsed.presetIndex);
        ByteRange values{parsed.values, 4 * parsed.numValues};
        const size_t numApplied = parsed.numValues < size_t(client_.numParams()) ? parsed.numValues
                                                                                  : size_t(client_.numParams());
        bool readErr = false;
        for (size_t i = 0; i < numApplied; ++i)
            client_.param(int(i))->setFromHost(double(popFloat32(values, Endian::little, &readErr)));
    }
    lastError_.store(error ? error : "");
    *err = error != nullptr;
    unlock();
    if (error) debugLogf("state chunk refused: %s", error);
}

} // namespace mivra
