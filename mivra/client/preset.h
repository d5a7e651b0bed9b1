#pragma once
// Presets and the state chunk.
//
// A `Preset` is a name, one normalised value per parameter and the plug-in's extra state. The
// `PresetBank` holds the client's presets and the current preset index, switches presets
// (keeping the user's edits in the preset that is left) and writes and reads the state chunk in
// which hosts keep an instance inside their projects. Loading is all or nothing: a chunk is
// parsed and checked whole before the first value is applied.
//
// The bank has its own lock: presets are switched and state is saved and restored from host
// threads and from the editor's console. Lock order: bank, then a parameter.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mivra/core/sync.h"
#include "mivra/core/vec.h"

namespace mivra {

class Client;

class Preset {
public:
    // Copies the name, the values and the state.
    Preset(const char* name, size_t nameLength, const float* values, size_t count, const uint8_t* state,
           size_t stateLength);
    ~Preset();
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    const char* name() const { return name_; }
    void setName(const char* name, size_t length);
    Vec<float>& normalizedValues() { return normalizedValues_; }
    const Vec<float>& normalizedValues() const { return normalizedValues_; }
    Vec<uint8_t>& stateData() { return stateData_; }
    const Vec<uint8_t>& stateData() const { return stateData_; }

private:
    char* name_ = nullptr;
    Vec<float> normalizedValues_;
    Vec<uint8_t> stateData_;
};

class PresetBank {
public:
    // The state chunk starts with these bytes.
    static constexpr uint8_t kMagic[4] = {0x0B, 0x20, 0xBA, 0x92};
    // Version written; versions from here on are refused.
    static constexpr int32_t kChunkVersion = 1;

    // Takes ownership of the presets; an empty list gets the default preset. The current preset
    // is 0; nothing is applied.
    PresetBank(Client& client, Vec<Preset*> presets);
    ~PresetBank();
    PresetBank(const PresetBank&) = delete;
    PresetBank& operator=(const PresetBank&) = delete;

    int numPresets() const { return int(presets_.length()); }
    // The preset list is fixed; names never change after construction. Values and state change
    // under the bank's lock (hold it with lock()/unlock() to read them coherently).
    Preset* preset(int index) const { return presets_[size_t(index)]; }
    int currentPreset() const { return currentPreset_.load(); }

    // Appends a state chunk of the current values, preset index and extra state.
    void writeStateChunk(Vec<uint8_t>& chunk);
    // Applies a state chunk. On failure `*err` is true, nothing has changed and lastError()
    // tells why; on success `*err` is false.
    void loadStateChunk(const uint8_t* chunk, size_t length, bool* err);
    // The reason of the last refused chunk ("" when the last load succeeded).
    const char* lastError() const { return lastError_.load(); }

    // Stores the current values and extra state into the current preset, then applies preset
    // `index`. Returns false and changes nothing when `index` is outside the bank.
    bool loadPresetFromHost(int index);

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    Client& client_;
    Vec<Preset*> presets_;
    std::atomic<int32_t> currentPreset_{0};
    std::atomic<const char*> lastError_{""};
    UncheckedMutex mutex_;
};

// Reads up to `maxCount` programs (-1: all) of an FXB bank whose plug-in code is the client's,
// each completed with the defaults of the parameters it does not cover. All or nothing: on
// failure `*err` is true, `*error` (when given) tells why and the result is empty. The caller
// owns the presets.
Vec<Preset*> loadPresetsFromFXB(const Client& client, const uint8_t* bank, size_t length, int maxCount, bool* err,
                                const char** error = nullptr);

// Destroys every preset of the list and empties it.
void destroyPresets(Vec<Preset*>& presets);

} // namespace mivra
