// Feeds arbitrary bytes to the plug-in's own client where saved projects and presets reach it: a
// state chunk, an FXB bank of presets applied one after another, or a run of preset switches and
// host parameter writes. Whatever is refused leaves the instance exactly as it was; whatever is
// accepted leaves every parameter inside its range, saves a chunk that a fresh instance reads
// back to the same bytes, and renders with every sample finite.
//
// Input: a mode byte (0 chunk, 1 bank, 2 run), the factory preset to start from, a byte choosing
// the sample rate, then the mode's bytes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/hostcalls.h"
#include "mivra/client/params.h"
#include "plugin/corvaneclient.h"
#include "plugin/factorybank.h"
#include "plugin/parameters.h"

namespace {

using corvane_fuzz::HostCallReader;
using mivra::Client;
using mivra::Vec;

// The engine's set-up is most of a run's time and grows with the rate, so the rates stay low
// (where filter corners may lie beyond half the rate) and only accepted states render: a refused
// one leaves the factory preset it started from.
constexpr double kRates[] = {44100.0, 48000.0, 22050.0, 8000.0, 11025.0, 16000.0, 12000.0, 24000.0};
constexpr int kBlock = 512;

std::vector<uint8_t> chunkOf(Client& client) {
    Vec<uint8_t> chunk;
    client.presetBank().writeStateChunk(chunk);
    return std::vector<uint8_t>(chunk.begin(), chunk.end());
}

// The values as the instance holds them, finer than the chunk's single precision.
std::vector<double> valuesOf(Client& client) {
    std::vector<double> values;
    for (int i = 0; i < client.numParams(); ++i) values.push_back(client.param(i)->getNormalized());
    return values;
}

void check(bool condition) {
    if (!condition) std::abort();
}

// Every typed value inside its parameter's range, and the current preset inside the bank.
void checkInRange(Client& client) {
    check(client.numParams() == plugin::param::count);
    for (int i = 0; i < client.numParams(); ++i) {
        mivra::Parameter* p = client.param(i);
        const double n = p->getNormalized();
        check(n >= 0.0 && n <= 1.0);
        if (auto* f = dynamic_cast<mivra::FloatParameter*>(p)) check(f->value() >= f->min() && f->value() <= f->max());
        if (auto* k = dynamic_cast<mivra::IntegerParameter*>(p)) check(k->value() >= k->min() && k->value() <= k->max());
    }
    const int current = client.presetBank().currentPreset();
    check(current >= 0 && current < client.presetBank().numPresets());
}

// What the instance saves, a fresh instance takes and saves again unchanged.
void checkReadsBack(const std::vector<uint8_t>& saved) {
    Client* other = plugin::createCorvaneClient();
    bool err = true;
    other->presetBank().loadStateChunk(saved.data(), saved.size(), &err);
    check(!err && chunkOf(*other) == saved);
    mivra::destroyClient(other);
}

// The instance renders from a reset with every sample finite, until the shifted signal has come
// through its latency for a while (the first block alone is the latency's silence).
void checkRenders(Client& client, double rate) {
    client.resetFromHost(rate, kBlock, 2, 2);
    const int frames = client.latencySamples(rate) + kBlock;
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].resize(kBlock);
        out[c].resize(kBlock);
    }
    for (int done = 0; done < frames; done += kBlock) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i) in[c][size_t(i)] = 0.5f * float(std::sin(0.05 * (done + i) * (c + 1)));
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        client.processAudioFromHost(inputs, 2, outputs, 2, kBlock, mivra::TimeInfo{}, false);
        for (const std::vector<float>& channel : out)
            for (float s : channel) check(std::isfinite(s));
    }
}

// A chunk from a host's project.
bool loadChunk(Client& client, HostCallReader& in) {
    const std::vector<uint8_t> before = chunkOf(client);
    const std::vector<double> valuesBefore = valuesOf(client);
    bool err = false;
    client.presetBank().loadStateChunk(in.data, in.size, &err);
    checkInRange(client);
    if (err)
        check(chunkOf(client) == before && valuesOf(client) == valuesBefore &&
              std::strlen(client.presetBank().lastError()) > 0);
    return !err;
}

// A bank of presets, each applied in turn through a bank of their own, as the console switches.
bool applyBank(Client& client, HostCallReader& in) {
    bool err = false;
    const char* why = nullptr;
    Vec<mivra::Preset*> presets = mivra::loadPresetsFromFXB(client, in.data, in.size, -1, &err, &why);
    if (err) {
        check(presets.empty() && why != nullptr);
        return false;
    }
    check(!presets.empty());
    for (const mivra::Preset* p : presets) {
        check(p->normalizedValues().length() == size_t(client.numParams()));
        for (float v : p->normalizedValues()) check(v >= 0.0f && v <= 1.0f);
    }
    const int count = int(presets.length());
    mivra::PresetBank bank(client, std::move(presets));
    for (int i = count > 16 ? count - 16 : 0; i < count; ++i) {
        check(bank.loadPresetFromHost(i));
        checkInRange(client);
    }
    return true;
}

// Preset switches and host writes of any value; a switch outside the bank changes nothing, and
// one there and back loses no edit.
bool runSteps(Client& client, HostCallReader& in) {
    for (int step = 0; step < 32 && in.size > 0; ++step) {
        const uint8_t op = in.take<uint8_t>();
        if (op % 2 == 0) {
            const int32_t index = op < 200 ? int32_t(in.take<uint8_t>() % 16) - 2 : in.take<int32_t>();
            const std::vector<uint8_t> before = chunkOf(client);
            const std::vector<double> valuesBefore = valuesOf(client);
            const bool inside = index >= 0 && index < client.presetBank().numPresets();
            const int left = client.presetBank().currentPreset();
            check(client.presetBank().loadPresetFromHost(index) == inside);
            if (!inside) check(chunkOf(client) == before && valuesOf(client) == valuesBefore);
            // Coming back to the preset that was left finds the edits made in it.
            if (inside && (op & 2) && index != left) {
                check(client.presetBank().loadPresetFromHost(left));
                check(chunkOf(client) == before);
            }
        } else {
            client.param(in.take<uint8_t>() % client.numParams())->setFromHost(double(in.take<float>()));
        }
        checkInRange(client);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostCallReader in{data, size};
    const uint8_t mode = in.take<uint8_t>();
    const uint8_t start = in.take<uint8_t>();
    const double rate = kRates[in.take<uint8_t>() % std::size(kRates)];
    Client* client = plugin::createCorvaneClient();
    // Away from the defaults, so that a refusal that resets something shows.
    check(client->presetBank().loadPresetFromHost(start % plugin::kNumFactoryPresets));

    bool accepted = false;
    switch (mode % 3) {
    case 0:
        accepted = loadChunk(*client, in);
        break;
    case 1:
        accepted = applyBank(*client, in);
        break;
    default:
        accepted = runSteps(*client, in);
        break;
    }
    if (accepted) {
        checkReadsBack(chunkOf(*client));
        checkRenders(*client, rate);
    }
    mivra::destroyClient(client);
    return 0;
}
