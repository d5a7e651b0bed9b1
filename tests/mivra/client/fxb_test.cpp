/*
 * Builds FXB banks byte by byte with makeBank and feeds them to loadPresetsFromFXB through
 * FxbTest::read. The header tags and sizes are written with putText, putLE and putBE. Valid banks
 * must yield presets whose missing values are the parameters' normalized defaults, whose extra
 * values are dropped, and whose out-of-range values are clamped or ignored. Damaged banks must set
 * err, return no presets at all and give an error text containing a known phrase. Each test gets
 * its own TestClient, and every returned preset list is freed with destroyPresets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mivra/client/preset.h"
#include "testclient.h"
#include "tests/mivra/client/putbytes.h"

namespace mivra {
namespace {

using namespace testutil;
using Bytes = std::vector<uint8_t>;

// Describes one program of a bank. Its defaults make a valid program, and a test damages one field
// at a time.
struct Program {
    std::string name;
    std::vector<float> values;
    int32_t version = 1;
    const char* code = "@s62";
    int32_t numParams = -2; // -2: the number of values
    uint32_t chunkSize = 0; // little-endian, skipped when positive
};

// Writes exactly four tag bytes, with no terminator.
void putText(Bytes& b, const char* four) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(four[i]));
}

// A bank in the published layout; the chunk sizes are 0 as in the compiled-in bank.
Bytes makeBank(const std::vector<Program>& programs, const char* code = "@s62", int32_t numPrograms = -2) {
    Bytes b;
    putText(b, "CcnK");
    putLE(b, 0);
    putText(b, "FxBk");
    putBE(b, 1);
    putText(b, code);
    putBE(b, 1);
    // -2 writes the real number of programs; any other value lets a row announce a count the bank
    // does not hold.
    putBE(b, uint32_t(numPrograms == -2 ? int32_t(programs.size()) : numPrograms));
    // 128 zero bytes follow the bank header before the first program.
    b.insert(b.end(), 128, 0);
    for (const Program& p : programs) {
        putText(b, "CcnK");
        putLE(b, p.chunkSize);
        // chunkSize filler bytes sit between the size field and the FxCk tag.
        b.insert(b.end(), p.chunkSize, 0xEE);
        putText(b, "FxCk");
        putBE(b, uint32_t(p.version));
        putText(b, p.code);
        putBE(b, 1);
        putBE(b, uint32_t(p.numParams == -2 ? int32_t(p.values.size()) : p.numParams));
        // The name field is always 28 bytes. Shorter names are zero-padded, and a 28-character
        // name fills it with no terminator.
        char name[28] = {};
        p.name.copy(name, sizeof name);
        b.insert(b.end(), name, name + 28);
        for (float v : p.values) {
            uint32_t bits;
            // The float's bits are copied out and written big-endian like the other fields.
            std::memcpy(&bits, &v, 4);
            putBE(b, bits);
        }
    }
    return b;
}

class FxbTest : public ::testing::Test {
protected:
    FxbTest() : client(createClient<TestClient>()) {}
    ~FxbTest() override { destroyClient(client); }

    // error is optional, so callers that only check err and the presets can leave it out.
    Vec<Preset*> read(const Bytes& bank, int maxCount, bool* err, const char** error = nullptr) {
        return loadPresetsFromFXB(*client, bank.data(), bank.size(), maxCount, err, error);
    }
    // The normalized default of each parameter in index order, which is what a preset holds
    // wherever its program gives no value.
    std::vector<float> defaults() {
        std::vector<float> v;
        for (int i = 0; i < client->numParams(); ++i) v.push_back(float(client->param(i)->getNormalizedDefault()));
        return v;
    }

    TestClient* client;
};

TEST_F(FxbTest, ReadsProgramsCompletedWithDefaults) {
    std::vector<float> full(kNumTestParams, 0.25f);
    std::vector<float> longer(kNumTestParams + 3, 0.75f);
    // Exactly 28 characters, so the name fills its field with no terminator and must still read
    // back whole.
    const std::string name28 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    Bytes bank = makeBank({{"Short", {1.0f, 0.125f}},
                           {"Full", full},
                           {name28, longer},
                           {"Never read", full}});
    bool err = true;
    // A limit of 3 stops before the fourth program. The first has 2 values and the rest come from
    // defaults; the third has 3 extra values, which are dropped.
    Vec<Preset*> presets = read(bank, 3, &err);
    ASSERT_FALSE(err);
    ASSERT_EQ(presets.length(), 3u);

    std::vector<float> expectShort = defaults();
    expectShort[0] = 1.0f;
    expectShort[1] = 0.125f;
    const std::vector<float> expected[] = {expectShort, full, std::vector<float>(kNumTestParams, 0.75f)};
    const char* names[] = {"Short", "Full", name28.c_str()};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(presets[i]->name(), names[i]);
        const Vec<float>& v = presets[i]->normalizedValues();
        EXPECT_EQ(std::vector<float>(v.begin(), v.end()), expected[i]) << names[i];
    }
    destroyPresets(presets);
}

// The first program carries 6 filler bytes, and Second only reads correctly if they are skipped. A
// limit of -1, or one at or above the 2 programs, reads both, while 1 reads one.
TEST_F(FxbTest, CountLimitAndPositiveChunkSizes) {
    Program skipped{"Padded", {0.5f}};
    skipped.chunkSize = 6;
    Bytes bank = makeBank({skipped, {"Second", {0.0f}}});
    for (int maxCount : {-1, 2, 5}) {
        bool err = true;
        Vec<Preset*> presets = read(bank, maxCount, &err);
        EXPECT_FALSE(err);
        EXPECT_EQ(presets.length(), 2u) << maxCount;
        destroyPresets(presets);
    }
    bool err = true;
    Vec<Preset*> one = read(bank, 1, &err);
    EXPECT_EQ(one.length(), 1u);
    destroyPresets(one);
}

TEST_F(FxbTest, OutOfRangeValuesNeverReachAPreset) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1.5 clamps to 1 and -0.25 to 0, while NaN and infinity leave those parameters at their
    // defaults.
    Bytes bank = makeBank({{"Odd", {1.5f, -0.25f, nan, inf}}});
    bool err = true;
    Vec<Preset*> presets = read(bank, -1, &err);
    ASSERT_EQ(presets.length(), 1u);
    const Vec<float>& v = presets[0]->normalizedValues();
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], defaults()[2]); // not finite: the default stays
    EXPECT_EQ(v[3], defaults()[3]);
    destroyPresets(presets);
}

TEST_F(FxbTest, DamagedBanksAreRefusedWhole) {
    // Builds a good first program followed by a damaged second, so a refusal also drops the good
    // one.
    auto withProgram = [](std::function<void(Program&)> change) {
        Program second{"Bad", {0.5f}};
        change(second);
        return makeBank({{"Good", {0.5f}}, second});
    };
    struct Row { const char* why; Bytes bank; int maxCount; const char* error; };
    Bytes good = makeBank({{"Good", {0.5f}}});
    Bytes notCcnK = good;
    // Byte 0 is the first letter of the bank's CcnK tag; byte 8 is the first letter of FxBk, after
    // the 4-byte tag and 4-byte size.
    notCcnK[0] = 'X';
    Bytes notFxBk = good;
    notFxBk[8] = 'X';
    const Row rows[] = {
        {"empty", Bytes{}, -1, "cut inside a chunk header"},
        {"no CcnK", notCcnK, -1, "without CcnK"},
        {"no FxBk", notFxBk, -1, "FxBk"},
        {"another plug-in's bank", makeBank({{"Good", {0.5f}}}, "Abcd"), -1, "another plug-in"},
        {"zero programs", makeBank({}, "@s62", 0), -1, "without programs"},
        {"negative programs", makeBank({}, "@s62", -4), -1, "without programs"},
        {"a limit of zero", good, 0, "without programs"},
        {"program version 2", withProgram([](Program& p) { p.version = 2; }), -1, "version is not 1"},
        {"program of another plug-in", withProgram([](Program& p) { p.code = "Abcd"; }), -1, "another plug-in"},
        {"negative parameter count", withProgram([](Program& p) { p.numParams = -1; }), -1, "negative"},
        {"more programs announced than present", makeBank({{"Good", {0.5f}}}, "@s62", 2), -1, "cut inside"},
        {"cut inside the values", Bytes(good.begin(), good.end() - 1), -1, "cut inside the values"},
        {"huge parameter count", withProgram([](Program& p) { p.numParams = 0x7FFFFFFF; }), -1, "cut inside"},
    };
    for (const Row& r : rows) {
        // err starts false and error starts null, so the checks show that the read set both.
        bool err = false;
        const char* error = nullptr;
        Vec<Preset*> presets = read(r.bank, r.maxCount, &err, &error);
        EXPECT_TRUE(err) << r.why;
        EXPECT_EQ(presets.length(), 0u) << r.why;
        ASSERT_NE(error, nullptr) << r.why;
        EXPECT_NE(std::string(error).find(r.error), std::string::npos) << r.why << ": " << error;
    }
}

} // namespace
} // namespace mivra
