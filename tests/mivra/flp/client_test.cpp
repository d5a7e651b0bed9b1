// The FL Studio plug-in object against a mock host: its table, the dispatcher, parameters in the
// host's encoding, names, the saved state and the editor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "adapterclient.h"
#include "flhost.h"
#include "mivra/client/preset.h"
#include "mivra/flp/paramvalue.h"

namespace mivra::testutil {
namespace {

// Under the Itanium C++ ABI, a pointer to a virtual member function stores the vtable byte offset
// plus one in its first word. Removing the 1 and dividing by the pointer size gives the slot
// index; the odd-value check fails for a non-virtual member.
template <typename F>
size_t slotOf(F f) {
    uintptr_t words[2];
    static_assert(sizeof f == sizeof words);
    std::memcpy(words, &f, sizeof words);
    EXPECT_EQ(words[0] % sizeof(void*), 1u);
    return (words[0] - 1) / sizeof(void*);
}

// Each virtual method of FLPCLient must sit in the slot the host's table expects, counted from 0
// in the listed order.
TEST(FLTables, ThePlugInTableIsTheHostsOrder) {
    using P = FLPCLient;
    const size_t slots[] = {
        slotOf(&P::DestroyObject),      slotOf(&P::Dispatcher),         slotOf(&P::Idle_Public),
        slotOf(&P::SaveRestoreState),   slotOf(&P::GetName),            slotOf(&P::ProcessEvent),
        slotOf(&P::ProcessParam),       slotOf(&P::Eff_Render),         slotOf(&P::Gen_Render),
        slotOf(&P::TriggerVoice),       slotOf(&P::Voice_Release),      slotOf(&P::Voice_Kill),
        slotOf(&P::Voice_ProcessEvent), slotOf(&P::Voice_Render),       slotOf(&P::NewTick),
        slotOf(&P::MIDITick),           slotOf(&P::MsgIn),              slotOf(&P::MIDIIn),
        slotOf(&P::OutputVoice_ProcessEvent), slotOf(&P::OutputVoice_Kill)};
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], i);
    // The two destructor slots follow: the table has 22 entries, the data fields start after the
    // table pointer.
    AdapterTestClient* client = createAdapterTestClient();
    MockFLHost host;
    FLPCLient* plug = createFLPlugin(client, host);
    auto* base = reinterpret_cast<char*>(static_cast<TFruityPlug*>(plug));
    // With 8-byte pointers, the vtable pointer takes offset 0 and the data fields follow at 8, 16
    // and 24; the host object's version field likewise sits just after its vtable pointer.
    EXPECT_EQ(reinterpret_cast<char*>(&plug->hostTag) - base, 8);
    EXPECT_EQ(reinterpret_cast<char*>(&plug->info) - base, 16);
    EXPECT_EQ(reinterpret_cast<char*>(&plug->editorHandle) - base, 24);
    EXPECT_EQ(plug->hostTag, MockFLHost::kTag);
    EXPECT_EQ(reinterpret_cast<char*>(&host.version) - reinterpret_cast<char*>(static_cast<TFruityPlugHost*>(&host)),
              8);
    EXPECT_EQ(slotOf(&TFruityPlugHost::MIDIOut), 9u);
    EXPECT_EQ(slotOf(&TFruityPlugHost::ParameterChanged), 1u);
    plug->DestroyObject();
}

// `client` is declared before `instance`, so it is built first and already exists when FLInstance
// receives it. The default host version, 0x14000001, is a newer-host value, as the parameter rows
// show.
class FLTest : public ::testing::Test {
protected:
    explicit FLTest(AdapterClientOptions options = {}, uint32_t hostVersion = 0x14000001)
        : client(createAdapterTestClient(options)), instance(client, hostVersion) {}

    intptr_t dispatch(intptr_t id, intptr_t index = 0, intptr_t value = 0) {
        return instance.plug().Dispatcher(id, index, value);
    }
    int32_t processParam(int index, int32_t value, int32_t flags) {
        return instance.plug().ProcessParam(index, value, flags);
    }
    // Fills the buffer with 'x' and ends it at index 255, so a buffer GetName never wrote reads
    // back as 255 'x' characters.
    std::string name(int32_t section, int32_t index) {
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        buffer[255] = '\0';
        instance.plug().GetName(section, index, 0, buffer);
        return buffer;
    }
    double normalized(int index) { return client->param(index)->getNormalized(); }

    AdapterTestClient* client;
    FLInstance instance;
};

// ---- Dispatcher ---------------------------------------------------------------------------------

TEST_F(FLTest, DispatcherAnswers) {
    // Parameter info answers 1 for the switch, choice and integer parameters and 0 for the
    // continuous one or an index out of range; the state-size estimate is 8 bytes per parameter.
    struct Row {
        intptr_t id, index;
        intptr_t expected;
        const char* why;
    } rows[] = {
        {kPluginParameterInfo, kEnabled, 1, "switch: no interpolation"},
        {kPluginParameterInfo, kQuality, 1, "choice"},
        {kPluginParameterInfo, kTimeDiv, 1, "integer"},
        {kPluginParameterInfo, kPitch, 0, "continuous"},
        {kPluginParameterInfo, kNumTestParams, 0, "out of range"},
        {kPluginParameterInfo, -1, 0, "negative"},
        {kPluginEstimatedStateSize, 0, kNumTestParams * 8, "estimated state size"},
        {kPluginUseFineMIDIValues, 0, 1, "takes the finer MIDI range"},
        {999, 0, 0, "unknown message"},
    };
    for (const Row& row : rows) EXPECT_EQ(dispatch(row.id, row.index), row.expected) << row.why;
    // None of these queries calls back into the host.
    EXPECT_TRUE(instance.host.log.empty());

    // Setting the process mode makes the plug-in send message 9 to the host with value 3.
    dispatch(kPluginProcessMode, 0, 0x1234);
    EXPECT_EQ(instance.host.log, (std::vector<std::string>{"dispatch 9 0 3"})) << "three presets, no MIDI out";
    EXPECT_EQ(instance.host.foreignSenders, 0);
}

class FLMIDIOutTest : public FLTest {
protected:
    // A client that sends MIDI also gets the host dispatch 4 after process mode is set, as the
    // next test expects.
    FLMIDIOutTest() : FLTest(AdapterClientOptions{.sendsMIDI = true}) {}
};

TEST_F(FLMIDIOutTest, ProcessModeEnablesMIDIOut) {
    dispatch(kPluginProcessMode);
    EXPECT_EQ(instance.host.log, (std::vector<std::string>{"dispatch 9 0 3", "dispatch 4 0 0"}));
}

// The host applies a factory preset of its own choosing: the bank's current preset and what it
// holds stay as they were.
TEST_F(FLTest, ApplyingAPresetSetsValuesOnly) {
    // Sets the gain away from the preset's value, so that a preset which failed to apply its own
    // 0.5 would show.
    client->floatParam(kOutGain).setFromGUINormalized(0.9);
    dispatch(kPluginApplyPreset, 1); // "Low": pitch 0.25
    EXPECT_EQ(normalized(kPitch), 0.25);
    EXPECT_EQ(normalized(kOutGain), 0.5) << "the preset's own value";
    EXPECT_EQ(client->presetBank().currentPreset(), 0);
    EXPECT_EQ(client->presetBank().preset(0)->normalizedValues()[kOutGain], 0.5f) << "nothing stored";
    dispatch(kPluginApplyPreset, 2); // "Loud"
    EXPECT_EQ(normalized(kOutGain), 0.75);
    EXPECT_EQ(normalized(kPitch), 0.5);
    // Index 3 is past the three presets, −1 is negative, and 2^40 does not fit 32 bits; each
    // leaves the values from "Loud" as they were.
    for (intptr_t bad : {intptr_t(3), intptr_t(-1), intptr_t(1) << 40}) {
        dispatch(kPluginApplyPreset, bad);
        EXPECT_EQ(normalized(kOutGain), 0.75) << bad;
    }
}

TEST_F(FLTest, TheEditorOpensInTheHostsWindow) {
    // The value argument carries the host's parent window; the editor is created and opened into
    // it, and editorHandle takes the editor's view.
    dispatch(kPluginShowEditor, 0, 0x1234);
    EXPECT_EQ(client->editorLog,
              (std::vector<std::string>{"created", "openUI parent=0x1234 control=(nil) client=yes backend=0"}));
    EXPECT_EQ(instance.plug().editorHandle, client->editor()->view);
    dispatch(kPluginShowEditor, 0, 0);
    EXPECT_EQ(client->editorLog.back(), "closeUI");
    EXPECT_EQ(instance.plug().editorHandle, nullptr);
    // Reopening adds a single open entry and no second "created".
    dispatch(kPluginShowEditor, 0, 0x99);
    EXPECT_EQ(client->editorLog.size(), 4u) << "one editor for the instance";
}

TEST_F(FLTest, EditorSizeLimits) {
    int32_t rect[4] = {-1, -1, -1, -1};
    int32_t point[2] = {-1, -1};
    // The index argument points at four int32 values and the value argument at two, both filled by
    // the plug-in.
    dispatch(kPluginEditorSizeLimits, reinterpret_cast<intptr_t>(rect), reinterpret_cast<intptr_t>(point));
    EXPECT_EQ(client->editorLog, (std::vector<std::string>{"created"})) << "created, not opened";
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{200, 100, 2000, 1000}));
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(point[1], 1);
    // With null pointers the plug-in must write nothing.
    dispatch(kPluginEditorSizeLimits, 0, 0); // a host passing nothing to fill
}

class FLNoGUITest : public FLTest {
protected:
    FLNoGUITest() : FLTest(AdapterClientOptions{.hasGUI = false}) {}
};

// Without an editor, the editor messages create nothing, fill no rectangle and leave editorHandle
// null.
TEST_F(FLNoGUITest, APlugInWithoutEditorIgnoresEditorMessages) {
    int32_t rect[4] = {-1, -1, -1, -1};
    dispatch(kPluginShowEditor, 0, 0x1234);
    dispatch(kPluginEditorSizeLimits, reinterpret_cast<intptr_t>(rect), 0);
    EXPECT_TRUE(client->editorLog.empty());
    EXPECT_EQ(rect[0], -1);
    EXPECT_EQ(instance.plug().editorHandle, nullptr);
}

// ---- Parameters ---------------------------------------------------------------------------------

constexpr uint32_t kOldHost = 0x13FFFFFF;

// A row of the ProcessParam table, run against a new instance at `hostVersion`.
struct ParamRow {
    uint32_t hostVersion;
    int index;
    int32_t value;
    int32_t flags;
    int32_t expectedResult;
    double expectedNormalized; // after the call (NaN: unchanged)
    const char* why;
};

// Flags 0x01 update, 0x02 read and 0x20 mark a MIDI value; a MIDI value is scaled by 2^16 on hosts
// below 0x14000000 and by 2^30 from that version on.
TEST(FLParameters, ProcessParamTable) {
    // Continuous parameters travel as the bit pattern of a plain float value, 12 semitones here.
    const int32_t twelve = floatBits(12.0f);
    const ParamRow rows[] = {
        {kOldHost, kEnabled, 32768, 0x21, 1, 1.0, "old host: 32768 / 2^16 = 0.5 sets the switch on"},
        {0x14000000, kEnabled, 32768, 0x21, 0, 0.0, "new host: 32768 / 2^30 is almost 0"},
        {kOldHost, kEnabled, 32768, 0x20, 1, NAN, "MIDI value alone converts, sets nothing"},
        {0x14000000, kEnabled, 32768, 0x20, 0, NAN, "same from a new host"},
        {0x14000000, kTimeDiv, 9, 0x01, 9, 1.0, "integer 2..6: 9 clamps to 1.0, the result is the value given"},
        {0x14000000, kTimeDiv, 4, 0x01, 4, 0.5, "integer in range"},
        {0x14000000, kTimeDiv, 9, 0x03, 9, 1.0, "update wins over read: the incoming value comes back"},
        {0x14000000, kTimeDiv, 0, 0x02, 3, NAN, "read: the current integer"},
        {0x14000000, kTimeDiv, 1 << 29, 0x21, 4, 0.5, "MIDI 0.5 of 2..6 is 4"},
        {0x14000000, kQuality, 2, 0x01, 2, 1.0, "choice by index"},
        {0x14000000, kPitch, twelve, 0x01, twelve, 0.75, "continuous: the plain value's float bits"},
        {0x14000000, kPitch, 0, 0x02, floatBits(0.0f), NAN, "read: the plain value's float bits"},
        {0x14000000, kPitch, 3 << 28, 0x21, 3 << 28, 0.75, "MIDI 0.75 of -24..24 is 12; the result stays"},
        {0x14000000, kPitch, floatBits(NAN), 0x01, floatBits(NAN), NAN, "a plain value that is no number"},
        {0x14000000, kNumTestParams, 77, 0x03, 77, NAN, "out of range: the value comes back"},
        {0x14000000, -1, 77, 0x03, 77, NAN, "negative index"},
    };
    // Each row gets its own client and instance, so no row sees a value set by another.
    for (const ParamRow& row : rows) {
        AdapterTestClient* client = createAdapterTestClient();
        FLInstance instance(client, row.hostVersion);
        // For an out-of-range index, the row checks that pitch was left alone.
        const int index = row.index >= 0 && row.index < kNumTestParams ? row.index : kPitch;
        const double before = client->param(index)->getNormalized();
        EXPECT_EQ(instance.plug().ProcessParam(row.index, row.value, row.flags), row.expectedResult) << row.why;
        double after = client->param(index)->getNormalized();
        if (std::isnan(row.expectedNormalized)) EXPECT_EQ(after, before) << row.why;
        else EXPECT_DOUBLE_EQ(after, row.expectedNormalized) << row.why;
    }
}

// Editor automation reaches the host in the encoding the host reads back through ProcessParam.
TEST_F(FLTest, EditorChangesAreReportedInTheHostsEncoding) {
    // Each GUI change reaches the host as "changed index value": time div 5, switch 0, pitch 0.75
    // of −24..24 = 12 sent as float bits, and quality index 2.
    client->intParam(kTimeDiv).assignFromGUI(5);
    client->boolParam(kEnabled).assignFromGUI(false);
    client->floatParam(kPitch).setFromGUINormalized(0.75);
    client->intParam(kQuality).assignFromGUI(2);
    EXPECT_EQ(instance.host.log,
              (std::vector<std::string>{"changed 4 5", "changed 0 0", "changed 1 " + std::to_string(floatBits(12.0f)),
                                        "changed 3 2"}));
    // What was reported is what the host reads.
    EXPECT_EQ(processParam(kTimeDiv, 0, kParamRead), 5);
    EXPECT_EQ(processParam(kPitch, 0, kParamRead), floatBits(12.0f));
    // The host interface names FL Studio, refuses resize requests, turns a resize notice into host
    // dispatch 2, and sends nothing for parameter edit begin or end.
    IHostCommand& host = *client->hostCommand();
    EXPECT_EQ(host.getDAW(), DAW::flStudio);
    EXPECT_EQ(host.getPluginFormat(), PluginFormat::flStudio);
    EXPECT_FALSE(host.requestResize(10, 10));
    instance.host.log.clear();
    EXPECT_TRUE(host.notifyResized());
    EXPECT_EQ(instance.host.log, (std::vector<std::string>{"dispatch 2 0 0"}));
    host.beginParamEdit(1);
    host.endParamEdit(1);
    EXPECT_EQ(instance.host.log.size(), 1u);
}

// Out-of-range indices and unknown sections leave the buffer untouched; a null buffer must not
// crash.
TEST_F(FLTest, Names) {
    struct Row {
        int32_t section, index;
        std::string expected;
    } rows[] = {
        {kNameParameter, kPitch, "Pitch"},
        {kNameParameterValue, kPitch, "0.00st"},    // label appended directly
        {kNameParameterValue, kEnabled, "yes"},     // no label
        {kNameParameterValue, kCross, "200hz"},
        {kNamePreset, 0, "Default"},
        {kNamePreset, 2, "Loud"},
        {kNameParameter, kNumTestParams, std::string(255, 'x')}, // nothing written out of range
        {kNameParameter, -1, std::string(255, 'x')},
        {kNamePreset, 3, std::string(255, 'x')},
        {2, 0, std::string(255, 'x')}, // another section
    };
    for (const Row& row : rows) EXPECT_EQ(name(row.section, row.index), row.expected) << row.section << "/" << row.index;
    instance.plug().GetName(kNameParameter, 0, 0, nullptr);
}

// Every event answers 0; the render afterwards still sees 96, so the NaN and −5 tempos were not
// stored.
TEST_F(FLTest, TheTempoEventIsStoredAndEveryEventAnswersZero) {
    EXPECT_EQ(instance.plug().ProcessEvent(kEventTempo, floatBits(96.0f), 0), 0);
    EXPECT_EQ(instance.plug().ProcessEvent(kEventTempo, floatBits(NAN), 0), 0);
    EXPECT_EQ(instance.plug().ProcessEvent(kEventTempo, floatBits(-5.0f), 0), 0);
    EXPECT_EQ(instance.plug().ProcessEvent(7, 1, 0), 0);
    instance.render(std::vector<float>(8));
    ASSERT_FALSE(client->processCalls.empty());
    EXPECT_EQ(client->processCalls.back().info.tempo, 96.0);
}

// ---- Saved state --------------------------------------------------------------------------------

std::vector<uint8_t> bankChunk(Client& client) {
    Vec<uint8_t> bytes;
    client.presetBank().writeStateChunk(bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The saved state is "MFL0", the chunk length as 4 little-endian bytes, and then the bank's chunk
// itself.
TEST_F(FLTest, TheSavedStateIsAHeaderAndTheStateChunk) {
    processParam(kTimeDiv, 6, kParamUpdate);
    std::vector<uint8_t> saved = instance.saveState();
    std::vector<uint8_t> chunk = bankChunk(*client);
    ASSERT_EQ(saved.size(), chunk.size() + 8);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "MFL0");
    uint32_t length = uint32_t(saved[4]) | uint32_t(saved[5]) << 8 | uint32_t(saved[6]) << 16 | uint32_t(saved[7]) << 24;
    EXPECT_EQ(length, chunk.size());
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 8, saved.end()), chunk);

    // A new instance loads the bytes and saves them back unchanged, so the round trip loses
    // nothing.
    AdapterTestClient* fresh = createAdapterTestClient();
    FLInstance other(fresh);
    other.loadState(saved);
    EXPECT_EQ(fresh->intParam(kTimeDiv).value(), 6);
    EXPECT_EQ(other.saveState(), saved);
}

// `good` holds time div 6 and `before` holds 2; every malformed load below must leave the state at
// 2.
TEST_F(FLTest, AMalformedStateChangesNothing) {
    processParam(kTimeDiv, 6, kParamUpdate);
    const std::vector<uint8_t> good = instance.saveState();
    processParam(kTimeDiv, 2, kParamUpdate);
    const std::vector<uint8_t> before = instance.saveState();

    auto withLength = [&](uint32_t n) {
        std::vector<uint8_t> s = good;
        // Writes `n` little-endian over the length field at bytes 4 to 7, leaving the chunk as it
        // was.
        for (int i = 0; i < 4; ++i) s[4 + size_t(i)] = uint8_t(n >> (8 * i));
        return s;
    };
    struct Row {
        std::vector<uint8_t> bytes;
        int failRead, shortRead;
        const char* why;
    } rows[] = {
        {{}, 0, 0, "empty stream"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 7), 0, 0, "header cut short"},
        {good, 1, 0, "header read fails"},
        {good, 0, 1, "header read short"},
        {good, 2, 0, "chunk read fails"},
        {good, 0, 2, "chunk read short"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), 0, 0, "chunk cut short"},
        {withLength(0xFFFFFFF0u), 0, 0, "a length near 4 GiB is not allocated"},
        {withLength(FLPCLient::kMaxStateChunkLength + 1), 0, 0, "one byte over the limit"},
        {withLength(4), 0, 0, "a chunk the bank refuses"},
    };
    {
        std::vector<uint8_t> magic = good;
        // Changes the last magic byte, so the header no longer reads "MFL0".
        magic[3] = '1';
        EXPECT_NO_FATAL_FAILURE(instance.loadState(magic));
        EXPECT_EQ(instance.saveState(), before) << "another magic";
    }
    for (Row& row : rows) {
        // failRead and shortRead name the read that fails or comes back short: 1 is the header and
        // 2 is the chunk, as the row labels say.
        MemoryStream stream(row.bytes);
        stream.failRead = row.failRead;
        stream.shortRead = row.shortRead;
        instance.plug().SaveRestoreState(&stream, 0);
        EXPECT_EQ(instance.saveState(), before) << row.why;
    }
    // A null stream is ignored, and the good state still loads afterwards.
    instance.plug().SaveRestoreState(nullptr, 0);
    instance.loadState(good);
    EXPECT_EQ(client->intParam(kTimeDiv).value(), 6) << "the good state still loads";
}

} // namespace
} // namespace mivra::testutil
