// The AAX effect-parameters object against a mock host: identifiers, parameter calls, the master
// bypass, chunks, life cycle, interfaces and their table orders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "aaxhost.h"
#include "adapterclient.h"
#include "mivra/client/preset.h"

namespace mivra::testutil {
namespace {

constexpr int kTestParams = kNumTestParams; // 9

// The table slot a virtual member function occupies (its member pointer holds 1 + byte offset).
template <typename F>
size_t slotOf(F f) {
    static_assert(sizeof f == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    std::memcpy(words, &f, sizeof words);
    EXPECT_EQ(words[0] % sizeof(void*), 1u) << "not a virtual function";
    return (words[0] - 1) / sizeof(void*);
}

struct Slot {
    size_t slot;
    const char* name;
};
// Pairs a member's slot with its stringized name for the failure message.
#define SLOT(Class, name) Slot{slotOf(&Class::name), #name}

void expectInOrder(const std::vector<Slot>& slots) {
    // Entry i must sit in slot i, so the list starts at slot 0 and leaves no gap; a member added
    // or moved anywhere shifts every later slot and fails.
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].slot, i) << slots[i].name;
}

// The class table: the reference-counting base's nine slots, then the effect-parameters base's
// own operations. The adapter adds none of its own before them.
TEST(AAXTables, ClassSlotsAreTheBasesInTheirOrder) {
    expectInOrder({SLOT(AAXClient, InitializeInstance), SLOT(AAXClient, FinalRelease), SLOT(AAXClient, ReclaimMemory),
                   SLOT(AAXClient, InternalQueryInterface), SLOT(AAXClient, InternalAddRef),
                   SLOT(AAXClient, InternalRelease), SLOT(AAXClient, QueryInterface), SLOT(AAXClient, AddRef),
                   SLOT(AAXClient, Release), SLOT(AAXClient, Initialize), SLOT(AAXClient, Uninitialize),
                   SLOT(AAXClient, NotificationReceived), SLOT(AAXClient, GenerateCoefficients),
                   SLOT(AAXClient, TimerWakeup), SLOT(AAXClient, GetCurveData), SLOT(AAXClient, GetCurveDataMeterIds),
                   SLOT(AAXClient, GetCurveDataDisplayRange), SLOT(AAXClient, GetCustomData),
                   SLOT(AAXClient, SetCustomData), SLOT(AAXClient, DoMIDITransfers), SLOT(AAXClient, UpdateMIDINodes),
                   SLOT(AAXClient, UpdateControlMIDINodes), SLOT(AAXClient, RenderAudio_Hybrid),
                   SLOT(AAXClient, EffectInit), SLOT(AAXClient, EffectUninit)});
}

// The table the host calls: the effect-parameters interface (its three versions append), then the
// adapter's two private operations.
TEST(AAXTables, TheInterfaceTableIsTheHostsOrderThenOurTwo) {
    using I = IACFAAXClient;
    // The host calls by slot index, so a reordered declaration would send its call to a different
    // function; getClient and setViewController must come after all of the host's slots.
    expectInOrder({SLOT(I, QueryInterface), SLOT(I, AddRef), SLOT(I, Release), SLOT(I, Initialize),
                   SLOT(I, Uninitialize), SLOT(I, NotificationReceived), SLOT(I, GetNumberOfParameters),
                   SLOT(I, GetMasterBypassParameter), SLOT(I, GetParameterIsAutomatable),
                   SLOT(I, GetParameterNumberOfSteps), SLOT(I, GetParameterName), SLOT(I, GetParameterNameOfLength),
                   SLOT(I, GetParameterDefaultNormalizedValue), SLOT(I, SetParameterDefaultNormalizedValue),
                   SLOT(I, GetParameterType), SLOT(I, GetParameterOrientation), SLOT(I, GetParameter),
                   SLOT(I, GetParameterIndex), SLOT(I, GetParameterIDFromIndex), SLOT(I, GetParameterValueInfo),
                   SLOT(I, GetParameterValueFromString), SLOT(I, GetParameterStringFromValue),
                   SLOT(I, GetParameterValueString), SLOT(I, GetParameterNormalizedValue),
                   SLOT(I, SetParameterNormalizedValue), SLOT(I, SetParameterNormalizedRelative),
                   SLOT(I, TouchParameter), SLOT(I, ReleaseParameter), SLOT(I, UpdateParameterTouch),
                   SLOT(I, UpdateParameterNormalizedValue), SLOT(I, UpdateParameterNormalizedRelative),
                   SLOT(I, GenerateCoefficients), SLOT(I, ResetFieldData), SLOT(I, GetNumberOfChunks),
                   SLOT(I, GetChunkIDFromIndex), SLOT(I, GetChunkSize), SLOT(I, GetChunk), SLOT(I, SetChunk),
                   SLOT(I, CompareActiveChunk), SLOT(I, GetNumberOfChanges), SLOT(I, TimerWakeup),
                   SLOT(I, GetCurveData), SLOT(I, GetCustomData), SLOT(I, SetCustomData), SLOT(I, DoMIDITransfers),
                   SLOT(I, RenderAudio_Hybrid), SLOT(I, UpdateMIDINodes), SLOT(I, UpdateControlMIDINodes),
                   SLOT(I, GetCurveDataMeterIds), SLOT(I, GetCurveDataDisplayRange), SLOT(I, getClient),
                   SLOT(I, setViewController)});
}

TEST(AAXTables, PrivateInterfaceIdentifierBytes) {
    const uint8_t expected[16] = {0xd5, 0xc1, 0x9a, 0x47, 0x95, 0x6b, 0x65, 0x43,
                                  0xb2, 0xad, 0x0f, 0xc8, 0x05, 0x9c, 0x17, 0x7e};
    // memcmp compares the stored bytes, so the identifier's layout and byte order in memory are
    // fixed, not just its value.
    EXPECT_EQ(std::memcmp(&myIID_IAAXClient, expected, 16), 0);
    EXPECT_EQ(AAXClient::kChunkID, 0x4D697672u) << "'Mivr', first character high";
}

// ---- Identifiers --------------------------------------------------------------------------------

TEST(AAXIdentifiers, ParsingTable) {
    struct Row {
        const char* id;
        int expected;
        const char* why;
    } rows[] = {
        {"0", 0, "first"},
        {"26", 26, "last of 27"},
        {"007", 7, "leading zeros"},
        {"27", -1, "one past the end"},
        {"7a", -1, "trailing character"},
        {"", -1, "no digit"},
        {"-1", -1, "negative"},
        {"4294967296", -1, "2^32 would narrow to 0"},
        {"4294967303", -1, "2^32 + 7 would narrow to 7"},
        {"99999999999999999999", -1, "beyond long"},
        {"MasterBypassID", -1, "not a number"},
        {nullptr, -1, "null"},
    };
    // With a count of 27, the valid identifiers are decimal 0 to 26; values too large for 32 bits
    // are refused rather than narrowed.
    for (const Row& row : rows) EXPECT_EQ(parseParameterID(row.id, 27), row.expected) << row.why;
}

// Members initialise in declaration order: the client first, then the instance that takes it, then
// fx, a reference into the instance's parameters interface.
class AAXTest : public ::testing::Test {
protected:
    AdapterTestClient* client = createAdapterTestClient();
    AAXInstance instance{client};
    AAX_IACFEffectParameters_V3& fx = instance.parameters();

    // Returns -1 if the call leaves the value unwritten.
    double normalized(const char* id) {
        double v = -1.0;
        EXPECT_EQ(fx.GetParameterNormalizedValue(id, &v), kAAXSuccess) << id;
        return v;
    }
    // Calls one of the const text getters through a member pointer. The string starts as
    // "untouched", so a getter that writes nothing shows up.
    std::string text(AAX_Result (AAX_IACFEffectParameters_V3::*call)(AAX_CParamID, AAX_IString*, int32_t) const,
                     const char* id, int32_t maxLength) {
        HostString s("untouched");
        EXPECT_EQ((fx.*call)(id, &s, maxLength), kAAXSuccess) << id;
        return s.text();
    }
};

TEST_F(AAXTest, HostIndexesPutTheMasterBypassFirst) {
    int32_t count = 0;
    ASSERT_EQ(fx.GetNumberOfParameters(&count), kAAXSuccess);
    // One more than the client's parameters, because the master bypass takes host index 0.
    EXPECT_EQ(count, kTestParams + 1);
    struct Row {
        int32_t index;
        const char* id; // null: refused
    } rows[] = {{0, "MasterBypassID"}, {1, "0"}, {9, "8"}, {10, nullptr}, {-1, nullptr}};
    for (const Row& row : rows) {
        HostString id;
        AAX_Result r = fx.GetParameterIDFromIndex(row.index, &id);
        if (row.id == nullptr) {
            EXPECT_EQ(r, kAAXInvalidParameterIndex) << row.index;
            continue;
        }
        ASSERT_EQ(r, kAAXSuccess);
        EXPECT_EQ(id.text(), row.id);
        int32_t back = -1;
        // GetParameterIndex must invert GetParameterIDFromIndex.
        EXPECT_EQ(fx.GetParameterIndex(row.id, &back), kAAXSuccess);
        EXPECT_EQ(back, row.index);
    }
    int32_t index = 0;
    // "9" is past the nine client parameters, and "4294967296" is refused instead of narrowing to
    // 0.
    EXPECT_EQ(fx.GetParameterIndex("9", &index), kAAXInvalidParameterID);
    EXPECT_EQ(fx.GetParameterIndex("4294967296", &index), kAAXInvalidParameterID);
    HostString bypass;
    EXPECT_EQ(fx.GetMasterBypassParameter(&bypass), kAAXSuccess);
    EXPECT_EQ(bypass.text(), "MasterBypassID");
}

TEST_F(AAXTest, ParameterDescriptions) {
    struct Row {
        const char* id;
        int32_t steps;
        uint32_t type;
        const char* name;
        double defaultValue;
    } rows[] = {
        {"MasterBypassID", 2, kAAXParameterTypeDiscrete, "Master Bypass", 0.0},
        {"0", 2, kAAXParameterTypeDiscrete, "Enabled", 1.0},         // switch
        {"1", 2048, kAAXParameterTypeContinuous, "Pitch", 0.5},      // linear -24..24
        {"3", 3, kAAXParameterTypeDiscrete, "Quality", 0.5},         // choice of three
        {"4", 5, kAAXParameterTypeDiscrete, "Time Div", 0.25},       // integer 2..6
        {"8", 2, kAAXParameterTypeDiscrete, "Engine", 1.0},          // choice of two
    };
    // The defaults map into each range: Time Div's 0.25 on 2 to 6 is 2 + 0.25 * 4 = 3, and Pitch's
    // 0.5 on -24 to 24 is 0.
    for (const Row& row : rows) {
        int32_t steps = 0;
        // Sentinels that none of the expected values equal.
        uint32_t type = 9;
        double def = -1.0;
        EXPECT_EQ(fx.GetParameterNumberOfSteps(row.id, &steps), kAAXSuccess);
        EXPECT_EQ(steps, row.steps) << row.id;
        EXPECT_EQ(fx.GetParameterType(row.id, &type), kAAXSuccess);
        EXPECT_EQ(type, row.type) << row.id;
        EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterNameOfLength, row.id, -1), row.name);
        EXPECT_EQ(fx.GetParameterDefaultNormalizedValue(row.id, &def), kAAXSuccess);
        EXPECT_EQ(def, row.defaultValue) << row.id;
    }
    HostString name;
    EXPECT_EQ(fx.GetParameterName("1", &name), kAAXSuccess);
    EXPECT_EQ(name.text(), "Pitch");
    // Names cut to the host's length; a negative length is no limit.
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterNameOfLength, "1", 3), "Pit");
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterNameOfLength, "1", 0), "");
    // Name lengths count characters, so 6 keeps all of "Master"; the value texts further down
    // count the terminator inside their limit instead.
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterNameOfLength, "MasterBypassID", 6), "Master");
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterNameOfLength, "MasterBypassID", 99), "Master Bypass");

    bool automatable = false;
    EXPECT_EQ(fx.GetParameterIsAutomatable("2", &automatable), kAAXSuccess);
    EXPECT_TRUE(automatable);
    // The master bypass is refused here, although it answers the other description calls.
    EXPECT_EQ(fx.GetParameterIsAutomatable("MasterBypassID", &automatable), kAAXInvalidParameterID);
    int32_t orientation = 7;
    // Orientation is 0, with success, for any identifier, known or not.
    EXPECT_EQ(fx.GetParameterOrientation("no such thing", &orientation), kAAXSuccess);
    EXPECT_EQ(orientation, 0);
    void* parameter = nullptr;
    EXPECT_EQ(fx.GetParameter("1", &parameter), kAAXInvalidParameterID);
    int32_t info = 5;
    // The output is cleared to 0 even though the call is unimplemented.
    EXPECT_EQ(fx.GetParameterValueInfo("1", 0, &info), kAAXUnimplemented);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(fx.SetParameterDefaultNormalizedValue("1", 0.2), kAAXUnimplemented);
}

TEST_F(AAXTest, EveryIdentifierCallRefusesWhatDoesNotParse) {
    // Out of range, negative, a trailing character, empty, and a value that would narrow to 0:
    // every identifier call must refuse each one.
    for (const char* bad : {"9", "-1", "7a", "", "4294967296"}) {
        double v = 0.25;
        int32_t i = 0;
        uint32_t u = 0;
        HostString s("x");
        EXPECT_EQ(fx.GetParameterNormalizedValue(bad, &v), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.SetParameterNormalizedValue(bad, 0.9), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.SetParameterNormalizedRelative(bad, 0.1), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterNumberOfSteps(bad, &i), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterType(bad, &u), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterName(bad, &s), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterValueString(bad, &s, 32), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterStringFromValue(bad, 0.5, &s, 32), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterValueFromString(bad, &v, &s), kAAXInvalidParameterID) << bad;
        EXPECT_EQ(fx.GetParameterDefaultNormalizedValue(bad, &v), kAAXInvalidParameterID) << bad;
    }
    // 1.0 is parameter 0's default, as ParameterDescriptions lists.
    EXPECT_EQ(normalized("0"), 1.0) << "parameter 0 untouched by \"4294967296\"";
}

// ---- Values and texts ---------------------------------------------------------------------------

TEST_F(AAXTest, MasterBypassValuesAndTexts) {
    HostString s;
    struct Row {
        double value;
        const char* text;
    } rows[] = {{0.5, "on"}, {0.49, "off"}, {1.0, "on"}, {0.0, "off"}};
    for (const Row& row : rows) {
        ASSERT_EQ(fx.GetParameterStringFromValue("MasterBypassID", row.value, &s, 0), kAAXSuccess);
        EXPECT_EQ(s.text(), row.text) << row.value;
    }
    struct Parse {
        const char* text;
        double value;
    } parses[] = {{"on", 1.0}, {"On", 0.0}, {"off", 0.0}, {"", 0.0}, {"on ", 0.0}};
    for (const Parse& p : parses) {
        double v = -1.0;
        HostString in(p.text);
        ASSERT_EQ(fx.GetParameterValueFromString("MasterBypassID", &v, &in), kAAXSuccess);
        EXPECT_EQ(v, p.value) << '"' << p.text << '"';
    }

    // The bypass starts off.
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "MasterBypassID", 32), "off");
    ASSERT_EQ(fx.SetParameterNormalizedValue("MasterBypassID", 0.5), kAAXSuccess);
    EXPECT_TRUE(instance.adapter().masterBypass());
    // Setting 0.5 turns the bypass on, and it reads back as 1.0, not 0.5.
    EXPECT_EQ(normalized("MasterBypassID"), 1.0);
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "MasterBypassID", 32), "on");
    // A value that is not a number leaves the bypass as it is.
    ASSERT_EQ(fx.SetParameterNormalizedValue("MasterBypassID", NAN), kAAXSuccess);
    EXPECT_TRUE(instance.adapter().masterBypass());
    ASSERT_EQ(fx.SetParameterNormalizedRelative("MasterBypassID", NAN), kAAXSuccess);
    EXPECT_TRUE(instance.adapter().masterBypass());
}

// Bypass: 1.0 - 0.6 = 0.4 is below 0.5, so it turns off (0.0), while 1.0 - 0.4 = 0.6 stays on
// (1.0). Parameter 2 clamps 0.9 + 0.3 to 1.0 and 0.1 - 0.3 to 0.0.
TEST_F(AAXTest, RelativeChangesClampAndFlipTheBypass) {
    struct Row {
        const char* id;
        double start;
        double delta;
        double expected;
    } rows[] = {
        {"MasterBypassID", 1.0, -0.6, 0.0}, {"MasterBypassID", 0.0, 0.6, 1.0}, {"MasterBypassID", 1.0, -0.4, 1.0},
        {"2", 0.9, 0.3, 1.0},               {"2", 0.1, -0.3, 0.0},             {"2", 0.5, 0.25, 0.75},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(fx.SetParameterNormalizedValue(row.id, row.start), kAAXSuccess);
        ASSERT_EQ(fx.SetParameterNormalizedRelative(row.id, row.delta), kAAXSuccess);
        EXPECT_DOUBLE_EQ(normalized(row.id), row.expected) << row.id << " " << row.start << " " << row.delta;
        // The Update call must give the same result as the Set call from the same start.
        ASSERT_EQ(fx.SetParameterNormalizedValue(row.id, row.start), kAAXSuccess);
        ASSERT_EQ(fx.UpdateParameterNormalizedRelative(row.id, row.delta), kAAXSuccess);
        EXPECT_DOUBLE_EQ(normalized(row.id), row.expected) << "update " << row.id;
    }
    // Pitch runs linearly from -24 to 24, so 0.75 gives -24 + 0.75 * 48 = 12.
    ASSERT_EQ(fx.UpdateParameterNormalizedValue("1", 0.75, 3), kAAXSuccess);
    EXPECT_EQ(client->floatParam(kPitch).value(), 12.0);
    // Host touch and release calls succeed for any identifier, even one that does not parse.
    for (const char* id : {"1", "MasterBypassID", "junk"}) {
        EXPECT_EQ(fx.TouchParameter(id), kAAXSuccess);
        EXPECT_EQ(fx.ReleaseParameter(id), kAAXSuccess);
        EXPECT_EQ(fx.UpdateParameterTouch(id, true), kAAXSuccess);
    }
}

TEST_F(AAXTest, ClientParameterTexts) {
    HostString s;
    // 0.75 on Pitch is 12, formatted with two decimals.
    ASSERT_EQ(fx.GetParameterStringFromValue("1", 0.75, &s, 0), kAAXSuccess);
    EXPECT_EQ(s.text(), "12.00");
    // 1.0 on the three-way Quality choice is its last entry.
    ASSERT_EQ(fx.GetParameterStringFromValue("3", 1.0, &s, 0), kAAXSuccess);
    EXPECT_EQ(s.text(), "MAX");

    double v = -1.0;
    HostString twelve("12");
    // "12" parses back to 0.75, the inverse of the formatting above.
    ASSERT_EQ(fx.GetParameterValueFromString("1", &v, &twelve), kAAXSuccess);
    EXPECT_DOUBLE_EQ(v, 0.75);
    HostString junk("abc");
    v = 0.125;
    // A failed parse leaves the output value as it was.
    EXPECT_EQ(fx.GetParameterValueFromString("1", &v, &junk), kAAXInvalidStringConversion);
    EXPECT_EQ(v, 0.125);
    EXPECT_EQ(normalized("1"), 0.5) << "parsing changes no value";

    // Current value text: at most min(maxLength, 32) bytes with the terminator.
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "1", 100), "0.00");
    // maxLength 3 leaves room for two characters plus the terminator; 0 and negative limits leave
    // no room at all.
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "1", 3), "0.");
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "1", 0), "");
    EXPECT_EQ(text(&AAX_IACFEffectParameters_V3::GetParameterValueString, "1", -5), "");
}

// ---- Chunks -------------------------------------------------------------------------------------

std::vector<uint8_t> bankChunk(Client& client) {
    Vec<uint8_t> bytes;
    client.presetBank().writeStateChunk(bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(AAXTest, OneChunkNamedMivr) {
    int32_t count = 0;
    // A single chunk with identifier fourCC("Mivr"). Failed lookups clear their outputs to 0, and
    // "Mivs" differs only in its last character.
    ASSERT_EQ(fx.GetNumberOfChunks(&count), kAAXSuccess);
    EXPECT_EQ(count, 1);
    AAX_CTypeID id = 1;
    EXPECT_EQ(fx.GetChunkIDFromIndex(0, &id), kAAXSuccess);
    EXPECT_EQ(id, fourCC("Mivr"));
    EXPECT_EQ(fx.GetChunkIDFromIndex(1, &id), kAAXInvalidChunkIndex);
    EXPECT_EQ(id, 0u);
    uint32_t size = 5;
    EXPECT_EQ(fx.GetChunkSize(fourCC("Mivs"), &size), kAAXInvalidChunkID);
    EXPECT_EQ(size, 0u);
    // A record with room for 4096 data bytes.
    std::vector<uint8_t> record = makeChunkRecord(4096);
    EXPECT_EQ(fx.GetChunk(fourCC("Mivs"), chunkRecord(record)), kAAXInvalidChunkID);
    EXPECT_EQ(fx.SetChunk(fourCC("Mivs"), chunkRecord(record)), kAAXInvalidChunkID);
}

TEST_F(AAXTest, TheChunkIsTheStateChunkAndOnlySizeAndDataAreWritten) {
    // A non-default Pitch, so the chunk compared is not just the defaults.
    ASSERT_EQ(fx.SetParameterNormalizedValue("1", 0.25), kAAXSuccess);
    std::vector<uint8_t> expected = bankChunk(*client);
    uint32_t size = 0;
    ASSERT_EQ(fx.GetChunkSize(AAXClient::kChunkID, &size), kAAXSuccess);
    EXPECT_EQ(size, expected.size());

    // Ten spare bytes after the data show whether GetChunk writes past size. The data starts at
    // byte 56 of the record, and only the size and the data may change, not header bytes 4 to 55.
    std::vector<uint8_t> record = makeChunkRecord(size + 10);
    std::vector<uint8_t> before = record;
    ASSERT_EQ(fx.GetChunk(AAXClient::kChunkID, chunkRecord(record)), kAAXSuccess);
    EXPECT_EQ(chunkRecord(record)->size, size);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 56, record.begin() + 56 + size), expected);
    EXPECT_TRUE(std::equal(record.begin() + 4, record.begin() + 56, before.begin() + 4)) << "header left as given";
    EXPECT_TRUE(std::equal(record.begin() + 56 + size, record.end(), before.begin() + 56 + size)) << "nothing beyond";
}

// A record smaller than the chunk is refused and nothing is written into it.
TEST_F(AAXTest, GetChunkChecksTheHostsRecordSize) {
    uint32_t size = 0;
    ASSERT_EQ(fx.GetChunkSize(AAXClient::kChunkID, &size), kAAXSuccess);
    // One byte too small.
    std::vector<uint8_t> record = makeChunkRecord(size - 1);
    std::vector<uint8_t> before = record;
    EXPECT_EQ(fx.GetChunk(AAXClient::kChunkID, chunkRecord(record)), kAAXInvalidChunkSize);
    EXPECT_EQ(record, before);
    // A null record is refused with its own code.
    EXPECT_EQ(fx.GetChunk(AAXClient::kChunkID, nullptr), kAAXNullObject);
}

TEST_F(AAXTest, ChunksRestoreIntoAFreshInstanceAndCompare) {
    // Two non-default values, so the restore is visible.
    ASSERT_EQ(fx.SetParameterNormalizedValue("1", 0.25), kAAXSuccess);
    ASSERT_EQ(fx.SetParameterNormalizedValue("4", 1.0), kAAXSuccess);
    std::vector<uint8_t> saved = instance.getChunk();
    ASSERT_FALSE(saved.empty());

    AAXInstance other(createAdapterTestClient());
    ASSERT_EQ(other.setChunk(saved), kAAXSuccess);
    // Restoring and then saving again gives the same bytes.
    EXPECT_EQ(other.getChunk(), saved);

    std::vector<uint8_t> record = makeChunkRecord(uint32_t(saved.size()));
    std::memcpy(chunkRecord(record)->data, saved.data(), saved.size());
    bool equal = false;
    // CompareActiveChunk compares the record's data with this instance's current state: equal
    // until parameter 2 changes.
    ASSERT_EQ(fx.CompareActiveChunk(chunkRecord(record), &equal), kAAXSuccess);
    EXPECT_TRUE(equal);
    ASSERT_EQ(fx.SetParameterNormalizedValue("2", 0.9), kAAXSuccess);
    ASSERT_EQ(fx.CompareActiveChunk(chunkRecord(record), &equal), kAAXSuccess);
    EXPECT_FALSE(equal);
    // A size of 0 cannot match a non-empty state.
    chunkRecord(record)->size = 0;
    ASSERT_EQ(fx.CompareActiveChunk(chunkRecord(record), &equal), kAAXSuccess);
    EXPECT_FALSE(equal) << "different lengths";
}

TEST_F(AAXTest, ARefusedChunkChangesNothing) {
    std::vector<uint8_t> before = instance.getChunk();
    std::vector<uint8_t> damaged = before;
    // A wrong first byte, an empty chunk and a chunk cut by three bytes are all refused with
    // kAAXInvalidChunkID, and the saved state afterwards is unchanged.
    damaged[0] ^= 0xFF; // magic
    EXPECT_EQ(instance.setChunk(damaged), kAAXInvalidChunkID);
    EXPECT_EQ(instance.setChunk({}), kAAXInvalidChunkID);
    EXPECT_EQ(instance.setChunk(std::vector<uint8_t>(before.begin(), before.end() - 3)), kAAXInvalidChunkID);
    EXPECT_EQ(instance.getChunk(), before);
    EXPECT_EQ(fx.SetChunk(AAXClient::kChunkID, nullptr), kAAXNullObject);
}

// ---- Life cycle ---------------------------------------------------------------------------------

TEST_F(AAXTest, InitializeRegistersParametersAndReportsLatency) {
    // The fixture's instance has already initialised: the log holds one registration per client
    // parameter in order, then a latency report of 44.
    std::vector<std::string> expected;
    for (int i = 0; i < kTestParams; ++i) expected.push_back("register " + std::to_string(i));
    expected.push_back("latency 44");
    EXPECT_EQ(instance.host.log, expected);
    // takeNeedsReset reports the pending reset once and clears it.
    EXPECT_TRUE(instance.adapter().takeNeedsReset());
    EXPECT_FALSE(instance.adapter().takeNeedsReset());

    instance.host.log.clear();
    // The bypass is turned on before the restart, so the check after Initialize shows it cleared.
    ASSERT_EQ(fx.SetParameterNormalizedValue("MasterBypassID", 1.0), kAAXSuccess);
    ASSERT_EQ(fx.Uninitialize(), kAAXSuccess);
    expected.clear();
    for (int i = 0; i < kTestParams; ++i) expected.push_back("unregister " + std::to_string(i));
    EXPECT_EQ(instance.host.log, expected);

    ASSERT_EQ(fx.Initialize(instance.host.context()), kAAXSuccess);
    EXPECT_FALSE(instance.adapter().masterBypass()) << "EffectInit clears the bypass";
}

TEST(AAXLifeCycle, AHostWithoutRateOrAutomationStillInitializes) {
    AAXInstance instance(createAdapterTestClient(), false);
    // Without a sample rate or automation, the host gets no registration and no latency report,
    // yet Initialize still succeeds.
    instance.host.hasSampleRate = false;
    instance.host.hasAutomation = false;
    ASSERT_EQ(instance.parameters().Initialize(instance.host.context()), kAAXSuccess);
    EXPECT_TRUE(instance.host.log.empty()) << "no registration, no latency";
    // Gestures go nowhere without a delegate.
    instance.client().param(kPitch)->beginParamEdit();
    instance.client().param(kPitch)->endParamEdit();
    EXPECT_TRUE(instance.host.log.empty());
}

// A host that releases the object while it is initialised still gets its registrations undone
// and every reference back.
TEST(AAXLifeCycle, ReleasingWhileInitialisedUndoesTheRegistrations) {
    MockAAXHost host;
    // A null outer unknown means the object is not aggregated. QueryInterface below adds the
    // reference that the final Release gives back.
    AAXClient* adapter = createACFObject<AAXClient>(nullptr, createAdapterTestClient());
    void* table = nullptr;
    ASSERT_EQ(adapter->QueryInterface(IID_IACFEffectParameters_V3, &table), kAAXSuccess);
    auto* fx = static_cast<AAX_IACFEffectParameters_V3*>(table);
    ASSERT_EQ(fx->Initialize(host.context()), kAAXSuccess);
    EXPECT_GT(host.refs.load(), 0);
    host.log.clear();
    // Release returning 0 means this was the last reference. Undoing the nine registrations ends
    // with parameter 8, and the host's reference count falls back to 0.
    EXPECT_EQ(fx->Release(), 0u);
    ASSERT_EQ(host.log.size(), size_t(kTestParams));
    EXPECT_EQ(host.log.back(), "unregister 8");
    EXPECT_EQ(host.refs.load(), 0);
}

// Every call marks a reset, whatever the field. Only field 7 with at least 8 bytes receives the
// adapter's address, in the first 8 bytes, and the second word is never written.
TEST_F(AAXTest, ProcessingContextFieldSevenReceivesTheAdapter) {
    EXPECT_TRUE(instance.adapter().takeNeedsReset());
    struct Row {
        int32_t field;
        uint32_t size;
        bool written;
    } rows[] = {{7, 8, true}, {7, 16, true}, {7, 4, false}, {6, 8, false}, {0, 8, false}};
    for (const Row& row : rows) {
        uint64_t words[2] = {0x1111, 0x2222};
        EXPECT_EQ(fx.ResetFieldData(row.field, words, row.size), kAAXSuccess);
        EXPECT_TRUE(instance.adapter().takeNeedsReset()) << row.field;
        if (row.written) {
            EXPECT_EQ(reinterpret_cast<AAXClient*>(words[0]), &instance.adapter());
        } else {
            EXPECT_EQ(words[0], 0x1111u) << row.field << "/" << row.size;
        }
        EXPECT_EQ(words[1], 0x2222u);
    }
    // A null data pointer is accepted.
    EXPECT_EQ(fx.ResetFieldData(7, nullptr, 8), kAAXSuccess);
}

TEST_F(AAXTest, InterfacesAndReferenceCounts) {
    AAXClient& adapter = instance.adapter();
    // Counts are taken relative to start, since the fixture already holds references.
    const uint32_t start = adapter.referenceCount();
    void* v1 = nullptr;
    void* v2 = nullptr;
    void* mine = nullptr;
    void* unknown = nullptr;
    // Starts non-null, so the failed query's write of nullptr shows.
    void* none = &none;
    ASSERT_EQ(fx.QueryInterface(IID_IACFEffectParameters, &v1), kAAXSuccess);
    ASSERT_EQ(fx.QueryInterface(IID_IACFEffectParameters_V2, &v2), kAAXSuccess);
    ASSERT_EQ(fx.QueryInterface(myIID_IAAXClient, &mine), kAAXSuccess);
    ASSERT_EQ(fx.QueryInterface(IID_IACFUnknown, &unknown), kAAXSuccess);
    EXPECT_EQ(fx.QueryInterface(IID_IACFEffectGUI, &none), kACFNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(v1, &fx);
    EXPECT_EQ(v2, &fx);
    EXPECT_EQ(mine, static_cast<IACFAAXClient*>(&adapter));
    EXPECT_NE(unknown, v1) << "the inner unknown is an object of its own";
    // Each successful query adds one reference: four queries make start + 4.
    EXPECT_EQ(adapter.referenceCount(), start + 4);
    EXPECT_EQ(static_cast<IACFAAXClient*>(mine)->getClient(), &instance.client());
    // Each pointer is released through its own interface, and the four releases bring the count
    // back to start.
    for (void* p : {v1, v2, mine}) static_cast<IACFUnknown*>(static_cast<AAX_IACFEffectParameters*>(p))->Release();
    static_cast<IACFUnknown*>(unknown)->Release();
    EXPECT_EQ(adapter.referenceCount(), start);
    uint32_t written = 9;
    // Custom data reports zero bytes written. The curve and hybrid calls are unimplemented, and
    // the remaining calls succeed.
    EXPECT_EQ(fx.GetCustomData(0, 0, nullptr, &written), kAAXSuccess);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(fx.GetCurveData(0, nullptr, 0, nullptr), kAAXUnimplemented);
    EXPECT_EQ(fx.GetCurveDataMeterIds(0, nullptr, nullptr), kAAXUnimplemented);
    EXPECT_EQ(fx.GetCurveDataDisplayRange(0, nullptr, nullptr, nullptr, nullptr), kAAXUnimplemented);
    EXPECT_EQ(fx.RenderAudio_Hybrid(nullptr), kAAXUnimplemented);
    EXPECT_EQ(fx.NotificationReceived(0, nullptr, 0), kAAXSuccess);
    EXPECT_EQ(fx.GenerateCoefficients(), kAAXSuccess);
    EXPECT_EQ(fx.TimerWakeup(), kAAXSuccess);
    EXPECT_EQ(fx.SetCustomData(0, 0, nullptr), kAAXSuccess);
    EXPECT_EQ(fx.DoMIDITransfers(), kAAXSuccess);
}

// An aggregated object's outer unknown answers for it; the inner unknown stays its own.
TEST(AAXLifeCycle, AnAggregatedObjectDelegatesToItsOuterUnknown) {
    // An outer unknown that counts queries, refuses every interface and keeps its own reference
    // count.
    struct Outer final : IACFUnknown {
        AAX_Result QueryInterface(const acfIID&, void** out) override {
            ++queries;
            *out = nullptr;
            return kACFNoInterface;
        }
        uint32_t AddRef() override { return ++refs; }
        uint32_t Release() override { return --refs; }
        int queries = 0;
        uint32_t refs = 0;
    } outer;
    AAXClient* adapter = createACFObject<AAXClient>(&outer, createAdapterTestClient());
    void* out = nullptr;
    // The adapter forwards the query to the outer unknown and returns its refusal.
    EXPECT_EQ(adapter->QueryInterface(IID_IACFEffectParameters, &out), kACFNoInterface);
    EXPECT_EQ(outer.queries, 1);
    void* inner = nullptr;
    // The inner unknown answers for itself and holds the adapter's only reference.
    ASSERT_EQ(adapter->InternalQueryInterface(IID_IACFUnknown, &inner), kAAXSuccess);
    EXPECT_EQ(adapter->referenceCount(), 1u);
    static_cast<IACFUnknown*>(inner)->Release(); // the last reference: the object goes
}

// ---- Host command, changes, processing ----------------------------------------------------------

TEST_F(AAXTest, EditorGesturesBecomeAutomationRequests) {
    instance.host.log.clear();
    // Starts with a non-zero sentinel; the count is 0 before any change.
    int32_t changes = -1;
    ASSERT_EQ(fx.GetNumberOfChanges(&changes), kAAXSuccess);
    EXPECT_EQ(changes, 0);
    IntegerParameter& steps = client->intParam(kTimeDiv);
    steps.beginParamEdit();
    // Time Div is an integer from 2 to 6, so 0.5 is 4. The log shows host identifier 4 with the
    // normalized value, between touch and release.
    steps.setFromGUINormalized(0.5);
    steps.endParamEdit();
    EXPECT_EQ(instance.host.log, (std::vector<std::string>{"touch 4", "set 4 0.5", "release 4"}));
    ASSERT_EQ(fx.GetNumberOfChanges(&changes), kAAXSuccess);
    EXPECT_EQ(changes, 1);
    // A host-set Pitch adds one change; the bypass adds none.
    ASSERT_EQ(fx.SetParameterNormalizedValue("1", 0.3), kAAXSuccess);
    ASSERT_EQ(fx.SetParameterNormalizedValue("MasterBypassID", 1.0), kAAXSuccess);
    ASSERT_EQ(fx.GetNumberOfChanges(&changes), kAAXSuccess);
    EXPECT_EQ(changes, 2) << "the bypass does not count";
    // Loading preset 2 through the bank counts as further changes.
    ASSERT_TRUE(client->presetBank().loadPresetFromHost(2));
    ASSERT_EQ(fx.GetNumberOfChanges(&changes), kAAXSuccess);
    EXPECT_GT(changes, 2) << "preset changes count";

    IHostCommand& host = *client->hostCommand();
    EXPECT_EQ(host.getDAW(), DAW::proTools);
    EXPECT_EQ(host.getPluginFormat(), PluginFormat::aax);
    EXPECT_FALSE(host.notifyResized());
    EXPECT_FALSE(host.requestResize(100, 100)) << "no view container";
}

TEST_F(AAXTest, TheProcessingCallbackResetsBypassesAndProcesses) {
    std::vector<float> left{1, 2, 3, 4, 5}, right{-1, -2, -3, -4, -5};
    std::vector<float> outLeft(5), outRight(5);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // Transport state the mock host reports to the next process call.
    instance.host.tempo = 96.0;
    instance.host.playing = true;
    instance.host.samplePosition = 4410;
    // Five frames with a limit of 4: the first call resets the client at 44100 with 4 frames, then
    // processes two blocks, and the second block starts at 4410 + 4 = 4414.
    instance.process(in, out, 5, 4);
    ASSERT_EQ(client->resetCalls.size(), 1u);
    EXPECT_EQ(client->resetCalls[0].sampleRate, 44100.0);
    EXPECT_EQ(client->resetCalls[0].maxFrames, 4);
    // The client cut the 5 frames at its reset limit; the same pointer arrays serve the next call.
    ASSERT_EQ(client->processCalls.size(), 2u);
    EXPECT_EQ(client->processCalls[1].info.timeInSamples, 4414);
    EXPECT_EQ(client->processCalls[0].info.tempo, 96.0);
    EXPECT_TRUE(client->processCalls[0].info.hostIsPlaying);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outLeft[size_t(i)], AdapterTestClient::effect(0, left[size_t(i)]));
        EXPECT_EQ(outRight[size_t(i)], AdapterTestClient::effect(1, right[size_t(i)]));
    }
    // The reset flag was already taken, so this call only processes.
    instance.process(in, out, 5, 4);
    EXPECT_EQ(client->resetCalls.size(), 1u) << "no second reset";
    EXPECT_EQ(outRight[4], AdapterTestClient::effect(1, right[4]));

    // With the bypass on, the outputs equal the inputs exactly.
    ASSERT_EQ(fx.SetParameterNormalizedValue("MasterBypassID", 1.0), kAAXSuccess);
    instance.process(in, out, 5, 4);
    EXPECT_EQ(outLeft, left);
    EXPECT_EQ(outRight, right);
    // ResetFieldData marks a reset, so the next process resets the client again.
    fx.ResetFieldData(7, nullptr, 0);
    instance.process(in, out, 5, 4);
    EXPECT_EQ(client->resetCalls.size(), 2u);
}

} // namespace
} // namespace mivra::testutil
