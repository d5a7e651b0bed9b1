// Writes the saved-state fuzzers' first inputs, made by the plug-in itself: its state chunk at the
// defaults, at each factory preset and at both ends of every parameter, its factory bank, a short
// run of preset switches and host writes, and corvane-host state files and bare chunks for the
// Audio Unit target. Usage: make_state_seeds <state dir> <au state dir>

#include <cstdio>
#include <string>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "mivra/client/client.h"
#include "mivra/client/params.h"
#include "platform/standin/corefoundation.h"
#include "plugin/corvaneclient.h"
#include "plugin/factorybank.h"
#include "tools/host/auhost.h"
#include "tools/host/plist.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& header, const void* bytes, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              (size == 0 || std::fwrite(bytes, 1, size, f) == size);
    return std::fclose(f) == 0 && ok;
}

// The settings each seed is saved at: a factory preset (0 to 10), then every parameter at the
// normalised value `level` unless it is negative.
struct Setting {
    const char* name;
    int preset;
    float level;
};

constexpr Setting kSettings[] = {
    {"defaults", -1, -1.0f}, {"preset1", 1, -1.0f}, {"preset4", 4, -1.0f}, {"preset7", 7, -1.0f},
    {"preset10", 10, -1.0f}, {"all-low", 0, 0.0f},  {"all-high", 0, 1.0f}, {"all-mid", 0, 0.5f},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <state dir> <au state dir>\n", argv[0]);
        return 2;
    }
    const std::string stateDir = argv[1], auDir = argv[2];
    bool ok = true;
    for (const Setting& s : kSettings) {
        mivra::Client* client = plugin::createCorvaneClient();
        host::AudioUnitInstance unit({mivraAUComponentFactoryFunction, mivraAUEntryPoint},
                                     host::EntryPath::audioComponent);
        if (s.preset >= 0) {
            client->presetBank().loadPresetFromHost(s.preset);
            const AUPreset preset{s.preset, nullptr};
            unit.set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset);
        }
        for (int i = 0; s.level >= 0.0f && i < client->numParams(); ++i) {
            client->param(i)->setFromHost(double(s.level));
            unit.setParameter(AudioUnitParameterID(i), s.level);
        }
        // State target: mode 0 (chunk), start preset 0, rate 0.
        mivra::Vec<uint8_t> chunk;
        client->presetBank().writeStateChunk(chunk);
        ok &= writeFile(stateDir + "/chunk-" + s.name, {0, 0, 0}, chunk.data(), chunk.length());

        // Audio Unit target: setup 2 (state file text) or 0 (bare chunk), start preset 0.
        CFTypeRef state = nullptr;
        std::string text, error;
        ok &= unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) == 0 &&
              host::writePropertyList(static_cast<CFDictionaryRef>(state), text, error);
        if (state) CFRelease(state);
        ok &= writeFile(auDir + "/file-" + s.name, {2, 0}, text.data(), text.size());
        ok &= writeFile(auDir + "/chunk-" + s.name, {0, 0}, chunk.data(), chunk.length());
        mivra::destroyClient(client);
    }
    ok &= writeFile(stateDir + "/factory-bank", {1, 0, 0}, plugin::kFactoryBank, plugin::kFactoryBankSize);
    // A run: preset 3, Pitch (1) to 0.25, preset 9, Fdbk (20) to 0, an index outside the bank.
    const std::vector<uint8_t> run = {2, 5, 1, 0, 5, 1, 1, 0, 0, 128, 62, 0, 11, 3, 20, 0, 0, 0, 0, 0, 17};
    ok &= writeFile(stateDir + "/run", run, nullptr, 0);
    if (!ok) std::fprintf(stderr, "make_state_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
