/*
 * Tests the preset bank's state chunk and preset switching through a test client. Its options
 * supply the plug-in's extra state bytes, and it records the extra state it is handed back in
 * loadedState. Helpers build chunks field by field in little-endian order, so tests can compare
 * what the bank writes against the expected layout and can feed it unusual or damaged chunks.
 * Loading goes through loadStateChunk with an error flag and a lastError text. The tests check
 * that a refused chunk leaves parameters, extra state and listeners untouched, and that switching
 * presets stores the edits of the preset being left.
 */
#include "mivra/client/preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testclient.h"
#include "tests/mivra/client/putbytes.h"

namespace mivra {
namespace {

using namespace testutil;
using Bytes = std::vector<uint8_t>;

// Copies the bank's Vec into a std::vector so gtest can compare and print it.
Bytes writeChunk(Client& client) {
    Vec<uint8_t> chunk;
    client.presetBank().writeStateChunk(chunk);
    return Bytes(chunk.begin(), chunk.end());
}

// The float's bits are copied with memcpy rather than through a cast pointer, then written
// little-endian like every other field.
void putFloat(Bytes& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putLE(b, bits);
}

// A chunk laid out field by field, as the format describes it.
Bytes makeChunk(int32_t version, int32_t presetIndex, const std::vector<float>& values, const Bytes* extra) {
    // The 24-byte header holds six 4-byte fields: these magic bytes, the version, a zero word, a
    // fixed word, the preset index and the value count. Then come 4 bytes per value and, only when
    // extra is given, a size field followed by the extra bytes.
    Bytes b = {0x0B, 0x20, 0xBA, 0x92};
    putLE(b, uint32_t(version));
    putLE(b, 0);
    putLE(b, 0x020304);
    putLE(b, uint32_t(presetIndex));
    putLE(b, uint32_t(values.size()));
    for (float v : values) putFloat(b, v);
    if (extra) {
        putLE(b, uint32_t(extra->size()));
        b.insert(b.end(), extra->begin(), extra->end());
    }
    return b;
}

// Normalised defaults narrowed to float32, matching how a chunk stores them.
std::vector<float> defaultValues(TestClient& client) {
    std::vector<float> v;
    for (int i = 0; i < client.numParams(); ++i) v.push_back(float(client.param(i)->getNormalizedDefault()));
    return v;
}

class PresetTest : public ::testing::Test {
protected:
    // Each test's client starts with the extra state AA BB CC.
    PresetTest() : client(createClient<TestClient>(TestClientOptions{.extraState = {0xAA, 0xBB, 0xCC}})) {}
    ~PresetTest() override { destroyClient(client); }

    bool load(const Bytes& chunk) {
        // err starts true, so a successful load must clear it explicitly.
        bool err = true;
        client->presetBank().loadStateChunk(chunk.data(), chunk.size(), &err);
        return !err;
    }

    TestClient* client;
};

// ---- Writing and reading the chunk ------------------------------------------------------------------

TEST_F(PresetTest, WrittenChunkHasTheDocumentedLayout) {
    client->floatParam(kPitch).setNormalized(0.75);
    std::vector<float> values = defaultValues(*client);
    // Only pitch differs from the defaults. The expected size is the 24-byte header, 4 bytes per
    // parameter, the 4-byte size field and the 3 extra bytes.
    values[kPitch] = 0.75f;
    const Bytes extra = {0xAA, 0xBB, 0xCC};
    const Bytes written = writeChunk(*client);
    EXPECT_EQ(written, makeChunk(1, 0, values, &extra));
    EXPECT_EQ(written.size(), 24 + 4 * size_t(kNumTestParams) + 4 + 3);
}

TEST_F(PresetTest, ChunkRoundTripsByteForByte) {
    client->floatParam(kCross).setNormalized(0.6666667f);
    client->intParam(kTimeDiv).setNormalized(1.0);
    client->boolParam(kEnabled).setNormalized(0.0);
    client->floatParam(kFeedback).setNormalized(0.0); // minus infinity dB
    // The chunk is written after switching to preset 2, so it carries preset index 2.
    ASSERT_TRUE(client->presetBank().loadPresetFromHost(2));
    const Bytes first = writeChunk(*client);

    TestClient* other = createClient<TestClient>(TestClientOptions{.extraState = {0xAA, 0xBB, 0xCC}});
    bool err = true;
    // A second client with the same extra state must accept the chunk and write it back byte for
    // byte, taking over the preset index and the extra state.
    other->presetBank().loadStateChunk(first.data(), first.size(), &err);
    ASSERT_FALSE(err) << other->presetBank().lastError();
    EXPECT_EQ(writeChunk(*other), first);
    EXPECT_EQ(other->presetBank().currentPreset(), 2);
    EXPECT_EQ(other->loadedState, (Bytes{0xAA, 0xBB, 0xCC}));
    destroyClient(other);
}

TEST_F(PresetTest, ValuesAreAppliedThroughTheHostPath) {
    std::vector<float> values = defaultValues(*client);
    values[kPitch] = 1.0f;
    values[kDrive] = 1.0f;
    // Chunk values take the same path as host writes. kDrive's open gesture blocks its 1.0, so it
    // stays at its default 25, while pitch's 1.0 gives 24.
    client->param(kDrive)->beginParamEdit(); // the user's gesture wins
    const Bytes extra;
    ASSERT_TRUE(load(makeChunk(1, 1, values, &extra)));
    client->param(kDrive)->endParamEdit();
    EXPECT_EQ(client->floatParam(kPitch).value(), 24.0);
    EXPECT_EQ(client->floatParam(kDrive).value(), 25.0);
    EXPECT_EQ(client->presetBank().currentPreset(), 1);
}

// No writer stores a normalised value outside [0, 1]: a chunk that holds one is damaged and
// refused whole, even where the value would belong to no parameter.
TEST_F(PresetTest, AChunkWithAValueOutsideZeroToOneIsRefusedWhole) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // 1.0000001f is the smallest float above 1. Each bad value is placed once inside the parameter
    // range of a version-1 chunk, and once past it in a version-0 chunk without extra state.
    for (float bad : {1.5f, -0.25f, kNaN, kInf, -kInf, 1.0000001f}) {
        SCOPED_TRACE(bad);
        client->floatParam(kOutGain).setNormalized(0.25);
        const Bytes before = writeChunk(*client);
        std::vector<float> values = defaultValues(*client);
        values[kPitch] = 0.75f;
        values[kOutGain] = bad;
        const Bytes extra;
        EXPECT_FALSE(load(makeChunk(1, 1, values, &extra)));
        EXPECT_EQ(writeChunk(*client), before) << "nothing changed";
        std::vector<float> longer = defaultValues(*client);
        longer.push_back(bad); // beyond the parameters
        EXPECT_FALSE(load(makeChunk(0, 1, longer, nullptr)));
        EXPECT_EQ(writeChunk(*client), before) << "nothing changed";
    }
}

TEST_F(PresetTest, VersionZeroAndOddCounts) {
    struct Row { const char* why; int32_t version; size_t count; bool withExtra; size_t expectApplied; };
    // Version 0 carries no extra state. Values beyond the parameter count are skipped, and missing
    // values leave defaults. Version -1 is read like version 1, so its extra byte is loaded.
    const Row rows[] = {
        {"version 0, more values than parameters", 0, kNumTestParams + 3, false, kNumTestParams},
        {"version 0, no values", 0, 0, false, 0},
        {"version 0, fewer values", 0, 2, false, 2},
        {"version -1 reads as version 1", -1, kNumTestParams, true, kNumTestParams},
    };
    for (const Row& r : rows) {
        TestClient* c = createClient<TestClient>();
        std::vector<float> values(r.count, 1.0f);
        const Bytes extra = {1};
        Bytes chunk = makeChunk(r.version, 2, values, r.withExtra ? &extra : nullptr);
        bool err = true;
        c->presetBank().loadStateChunk(chunk.data(), chunk.size(), &err);
        EXPECT_FALSE(err) << r.why << ": " << c->presetBank().lastError();
        EXPECT_EQ(c->presetBank().currentPreset(), 2) << r.why;
        for (int i = 0; i < c->numParams(); ++i) {
            // The first expectApplied parameters must hold the chunk's 1.0; the rest keep their
            // defaults.
            double expected = size_t(i) < r.expectApplied ? 1.0 : c->param(i)->getNormalizedDefault();
            EXPECT_EQ(c->param(i)->getNormalized(), expected) << r.why << ", parameter " << i;
        }
        EXPECT_EQ(c->loadedState.size(), r.withExtra ? 1u : 0u) << r.why;
        destroyClient(c);
    }
}

TEST_F(PresetTest, BytesAfterTheExtraStateAreIgnored) {
    const Bytes extra = {5, 6};
    Bytes chunk = makeChunk(1, 0, defaultValues(*client), &extra);
    // A trailing byte after the extra state does not stop the load, and the extra state is still
    // read as the two bytes its size field gives.
    chunk.push_back(0xEE);
    EXPECT_TRUE(load(chunk));
    EXPECT_EQ(client->loadedState, extra);
}

// ---- Refused chunks change nothing -----------------------------------------------------------------

struct RefusalRow {
    const char* why;
    std::function<Bytes(const Bytes& good)> damage;
    const char* error;
};

TEST_F(PresetTest, RefusedChunksChangeNothing) {
    // Overwrites 4 bytes little-endian at the given offset of a copy, leaving the caller's chunk
    // as it was.
    auto setLE = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    // Offset of the extra-state size field: after the 24-byte header and 4 bytes per value.
    const size_t sizeField = 24 + 4 * size_t(kNumTestParams);
    // Header fields are damaged at offset 4 (version), 16 (preset index) and 20 (value count).
    // Preset index 3 equals the bank's preset count, one past the last valid index. 24 + 4 * 5 + 2
    // bytes stops halfway through the sixth value. A count of 0x7FFFFFFF asks for far more value
    // bytes than remain. A size of 4 asks for more than the 3 bytes left.
    const RefusalRow rows[] = {
        {"empty", [](const Bytes&) { return Bytes{}; }, "shorter than its header"},
        {"wrong magic", [&](const Bytes& g) { Bytes b = g; b[3] = 0x93; return b; }, "wrong magic"},
        {"version 2", [&](const Bytes& g) { return setLE(g, 4, 2); }, "newer version"},
        {"cut in the header", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + 18); }, "shorter than its header"},
        {"preset index = number of presets", [&](const Bytes& g) { return setLE(g, 16, 3); }, "preset index"},
        {"negative preset index", [&](const Bytes& g) { return setLE(g, 16, uint32_t(-1)); }, "preset index"},
        {"cut inside the values", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + 24 + 4 * 5 + 2); },
         "cut inside the values"},
        {"huge value count", [&](const Bytes& g) { return setLE(g, 20, 0x7FFFFFFF); }, "cut inside the values"},
        {"cut before the extra-state size", [&](const Bytes& g) { return Bytes(g.begin(), g.begin() + long(sizeField)); },
         "extra-state size"},
        {"extra state larger than what remains", [&](const Bytes& g) { return setLE(g, sizeField, 4); },
         "larger than the chunk"},
        {"negative extra-state size", [&](const Bytes& g) { return setLE(g, sizeField, uint32_t(-2)); }, "negative"},
    };
    std::vector<float> values(kNumTestParams, 0.0f);
    const Bytes extra = {1, 2, 3};
    // The good chunk sets every value to 0, selects preset 1 and carries three extra bytes.
    const Bytes good = makeChunk(1, 1, values, &extra);

    std::vector<std::string> log;
    // Counts change notifications from every parameter, so any value applied by a refused chunk
    // would show up.
    struct Counter : IParameterListener {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        void onParameterChanged(Parameter*) override { ++*calls; }
        void onBeginParameterEdit(Parameter*) override {}
        void onEndParameterEdit(Parameter*) override {}
        void onBeginParameterHover(Parameter*) override {}
        void onEndParameterHover(Parameter*) override {}
    };
    int calls = 0;
    Counter counter(&calls);
    for (int i = 0; i < client->numParams(); ++i) client->param(i)->addListener(&counter);
    // Pitch is moved before the snapshot, so the snapshot differs from the good chunk's values.
    client->floatParam(kPitch).setNormalized(0.75);
    const Bytes before = writeChunk(*client);

    for (const RefusalRow& r : rows) {
        calls = 0;
        EXPECT_FALSE(load(r.damage(good))) << r.why;
        // Each refusal is checked through a substring of lastError, not the full message.
        EXPECT_NE(std::string(client->presetBank().lastError()).find(r.error), std::string::npos)
            << r.why << ": " << client->presetBank().lastError();
        EXPECT_EQ(writeChunk(*client), before) << r.why;
        EXPECT_EQ(calls, 0) << r.why;
        EXPECT_TRUE(client->loadedState.empty()) << r.why;
    }

    // With refuseState set, the client rejects its extra state even though the chunk itself is
    // valid. No parameter values are applied and no listener is notified.
    client->options().refuseState = true;
    EXPECT_FALSE(load(good));
    EXPECT_STREQ(client->presetBank().lastError(), "the plug-in refused its extra state");
    EXPECT_EQ(writeChunk(*client), before);
    EXPECT_EQ(calls, 0);

    client->options().refuseState = false;
    // The same chunk now loads, clears lastError, and produces exactly kNumTestParams change
    // notifications.
    EXPECT_TRUE(load(good));
    EXPECT_STREQ(client->presetBank().lastError(), "");
    EXPECT_EQ(calls, kNumTestParams);
    for (int i = 0; i < client->numParams(); ++i) client->param(i)->removeListener(&counter);
}

// ---- Switching presets -------------------------------------------------------------------------------

TEST_F(PresetTest, SwitchingKeepsTheUserEditsOfThePresetLeft) {
    PresetBank& bank = client->presetBank();
    // Setting 0.25 from the host gives -9, the user's edit in preset 0; the plug-in's extra state
    // is then changed to a single byte.
    client->floatParam(kOutGain).setFromHost(0.25); // the user's edit in "Default"
    client->options().extraState = {0x11};           // the plug-in's own state changed too

    ASSERT_TRUE(bank.loadPresetFromHost(2)); // "Loud"
    EXPECT_EQ(bank.currentPreset(), 2);
    EXPECT_EQ(client->floatParam(kOutGain).value(), 9.0);
    EXPECT_EQ(client->intParam(kEngine).value(), 0);
    EXPECT_EQ(client->loadedState, (Bytes{0xAA, 0xBB, 0xCC})); // Loud's state, from the defaults
    // Switching away stored both the edit and the new one-byte extra state into preset 0.
    EXPECT_EQ(bank.preset(0)->normalizedValues()[kOutGain], 0.25f);
    EXPECT_EQ(bank.preset(0)->stateData().length(), 1u);

    ASSERT_TRUE(bank.loadPresetFromHost(0));
    // Switching back restores the edited -9, engine index 1 and the one-byte extra state, instead
    // of preset 0's factory values.
    EXPECT_EQ(client->floatParam(kOutGain).value(), -9.0);
    EXPECT_EQ(client->intParam(kEngine).value(), 1);
    EXPECT_EQ(client->loadedState, (Bytes{0x11}));
}

TEST_F(PresetTest, PresetsWithFewerValuesFallBackToDefaults) {
    PresetBank& bank = client->presetBank();
    // Preset 1 is cut to two values, so kDrive falls back to its default 25 instead of keeping the
    // 1.0 it was set to, while pitch still takes the stored -12.
    bank.preset(1)->normalizedValues().resize(2);
    client->floatParam(kDrive).setNormalized(1.0);
    ASSERT_TRUE(bank.loadPresetFromHost(1));
    EXPECT_EQ(client->floatParam(kDrive).value(), 25.0);
    EXPECT_EQ(client->floatParam(kPitch).value(), -12.0);
}

TEST(PresetBankWithoutPresets, GetsTheDefaultPresetSoStateStillReadsBack) {
    // Even with no presets supplied, the bank holds one preset named "Default", so a chunk with
    // preset index 0 still loads.
    TestClient* client = createClient<TestClient>(TestClientOptions{.noPresets = true});
    ASSERT_EQ(client->presetBank().numPresets(), 1);
    EXPECT_STREQ(client->presetBank().preset(0)->name(), "Default");
    client->floatParam(kPitch).setNormalized(1.0);
    const Bytes chunk = writeChunk(*client);
    client->floatParam(kPitch).setNormalized(0.0);
    bool err = true;
    client->presetBank().loadStateChunk(chunk.data(), chunk.size(), &err);
    EXPECT_FALSE(err);
    EXPECT_EQ(client->floatParam(kPitch).value(), 24.0);
    destroyClient(client);
}

TEST_F(PresetTest, IndicesOutsideTheBankChangeNothing) {
    client->floatParam(kPitch).setNormalized(1.0);
    // Each index outside 0..2 is refused. The current preset stays 0, and preset 0's stored pitch
    // keeps 0.5, so a refused switch does not store the edit of pitch to 1.0.
    for (int index : {-1, 3, 1000}) {
        EXPECT_FALSE(client->presetBank().loadPresetFromHost(index));
        EXPECT_EQ(client->presetBank().currentPreset(), 0);
        EXPECT_EQ(client->presetBank().preset(0)->normalizedValues()[kPitch], 0.5f);
    }
}

} // namespace
} // namespace mivra
