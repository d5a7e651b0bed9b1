/*
 * Checks the embedded factory bank byte by byte, then the presets a client builds from it. be32
 * and tag read big-endian words and four-character tags at an offset into kFactoryBank.
 * StoredBankLayout walks the bank header and then the sixteen program records, advancing by each
 * record's size. The remaining tests go through a client's preset bank: they check chosen
 * normalised values of the loaded presets, that loading a preset sets every parameter, and that an
 * edit is stored into the preset being left and found again on return.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "clientharness.h"
#include "mivra/client/params.h"
#include "plugin/factorybank.h"
#include "plugin/parameters.h"

namespace plugin {
namespace {

// Builds a word from four bytes, most significant first, so the offset must leave four bytes
// inside the array.
uint32_t be32(size_t offset) {
    const unsigned char* b = kFactoryBank + offset;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Takes exactly four raw bytes without looking for a terminator, so each tag compares as four
// characters.
std::string tag(size_t offset) { return std::string(reinterpret_cast<const char*>(kFactoryBank + offset), 4); }

TEST(FactoryBank, StoredBankLayout) {
    ASSERT_EQ(kFactoryBankSize, 2664u);
    EXPECT_EQ(tag(0), "CcnK");
    EXPECT_EQ(be32(4), 0u);
    EXPECT_EQ(tag(8), "FxBk");
    EXPECT_EQ(be32(12), 1u);
    EXPECT_EQ(tag(16), "@s62");
    EXPECT_EQ(be32(20), 1u);
    // The word at 24 is 16, matching the sixteen program records that the table below walks.
    EXPECT_EQ(be32(24), 16u);
    // The 28-byte header is followed by 128 zero bytes, so the first program starts at 28 + 128 =
    // 156.
    for (size_t i = 28; i < 156; ++i) ASSERT_EQ(kFactoryBank[i], 0) << i;

    struct Program {
        const char* name;
        uint32_t numValues;
    };
    // A 25-value record takes 56 + 100 = 156 bytes and a 26-value record takes 160; thirteen of
    // the first and three of the second give 2028 + 480 = 2508, and 156 + 2508 = 2664, the bank
    // size.
    const Program programs[16] = {
        {"Default", 25},        {"Approaching", 25},    {"Octaver Support", 25}, {"Quint Support", 25},
        {"Quart Support", 26},  {"Broken Radio", 25},   {"Lunar Attraction", 25}, {"Chorusey", 25},
        {"Upper Scale", 25},    {"Magical Effect", 25}, {"Endless Fall", 25},    {"Cleanest Pitch", 25},
        {"Descent Game", 25},   {"Bass Restore", 25},   {"This Is Fine", 26},    {"Vocal Tune", 26},
    };
    size_t at = 156;
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(tag(at), "CcnK");
        EXPECT_EQ(be32(at + 4), 0u);
        EXPECT_EQ(tag(at + 8), "FxCk");
        EXPECT_EQ(be32(at + 12), 1u);
        EXPECT_EQ(tag(at + 16), "@s62");
        EXPECT_EQ(be32(at + 20), 1u);
        EXPECT_EQ(be32(at + 24), p.numValues);
        // One byte longer than the 28-byte field, so the copied name is always terminated for
        // EXPECT_STREQ even when it fills the field.
        char name[29] = {};
        std::memcpy(name, kFactoryBank + at + 28, 28);
        EXPECT_STREQ(name, p.name);
        // Past the name, the whole field must be zero-padded, not merely terminated.
        for (size_t i = std::strlen(p.name); i < 28; ++i) EXPECT_EQ(name[i], 0);
        // Each record is a 28-byte header, a 28-byte name and four bytes per value, hence 56 + 4
        // n.
        at += 56 + 4 * p.numValues;
    }
    EXPECT_EQ(at, kFactoryBankSize);
    EXPECT_EQ(kFactoryBank[kFactoryBankSize], 0); // the embedded array's terminator
}

// The programs that are never loaded hold the defaults: the "Default" program's values.
TEST(FactoryBank, UnloadedProgramsHoldTheDefaults) {
    // Default is the first record, so its values start after its 56-byte header and name, at 156 +
    // 56 = 212.
    const size_t defaultValues = 156 + 56;
    size_t at = 156;
    for (int i = 0; i < 16; ++i) {
        uint32_t n = be32(at + 24);
        // Only records from index kNumFactoryPresets onward are compared, since the client does
        // not load them.
        if (i >= kNumFactoryPresets)
            for (uint32_t v = 0; v < n; ++v) {
                // Each value is a big-endian float: be32 rebuilds its bits and bit_cast reads them
                // back without any conversion.
                float expected = v < 25 ? std::bit_cast<float>(be32(defaultValues + 4 * v))
                                        : (v == 25 ? 0.0f : 1.0f); // Robot off, Engine I2
                EXPECT_EQ(std::bit_cast<float>(be32(at + 56 + 4 * v)), expected) << i << " " << v;
            }
        at += 56 + 4 * n;
    }
}

// Presets are whole: each holds all 27 values, the defaults standing in for what a program lacks.
TEST(FactoryPresets, ElevenPresetsOfTwentySevenValues) {
    testutil::ClientHandle client(createCorvaneClient());
    mivra::PresetBank& bank = client->presetBank();
    ASSERT_EQ(bank.numPresets(), kNumFactoryPresets);

    // A few columns of the table per preset: Pitch, Wet, Delay, Fdbk, Spectrum, Robot, Engine.
    struct Row {
        const char* name;
        float pitch, wet, delay, fdbk, spectrum, robot, engine;
    };
    // Values are normalised, so bool and enum columns read 0 or 1.
    const Row rows[kNumFactoryPresets] = {
        {"Default", 0.5f, 1, 0, 0.5050488f, 1, 0, 1},
        {"Approaching", 0.50487417f, 0.59856933f, 1, 1, 1, 0, 1},
        {"Octaver Support", 0.25f, 0.50086206f, 0, 0.5050488f, 1, 0, 1},
        {"Quint Support", 0.35416666f, 0.49913794f, 0, 0.5050488f, 0, 0, 1},
        {"Quart Support", 0.39583334f, 0.50086206f, 0, 0.5050488f, 1, 0, 1},
        {"Broken Radio", 0.5027425f, 0.8612069f, 1, 0.06779659f, 1, 0, 1},
        {"Lunar Attraction", 0.5f, 0.7289912f, 1, 0.80129874f, 1, 0, 1},
        {"Chorusey", 0.5072738f, 0.49521276f, 1, 0.27142859f, 1, 0, 1},
        {"Upper Scale", 0.75f, 0.23297875f, 0, 0.5050488f, 0, 0, 1},
        {"Magical Effect", 0.5620318f, 1, 1, 0.73896104f, 1, 0, 1},
        {"Endless Fall", 0.4871443f, 0.70181036f, 1, 0.88135594f, 1, 0, 1},
    };
    for (int i = 0; i < kNumFactoryPresets; ++i) {
        const mivra::Preset* p = bank.preset(i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(p->name(), rows[i].name);
        // The length is asserted first so that the reads through v below stay inside the array.
        ASSERT_EQ(p->normalizedValues().length(), size_t(param::count));
        const float* v = p->normalizedValues().data();
        EXPECT_EQ(v[param::pitch], rows[i].pitch);
        EXPECT_EQ(v[param::wet], rows[i].wet);
        EXPECT_EQ(v[param::delay], rows[i].delay);
        EXPECT_EQ(v[param::fdbk], rows[i].fdbk);
        EXPECT_EQ(v[param::spectrum], rows[i].spectrum);
        EXPECT_EQ(v[param::robot], rows[i].robot);
        EXPECT_EQ(v[param::engine], rows[i].engine);
    }
    // "Default" is every parameter's default.
    for (int k = 0; k < param::count; ++k)
        EXPECT_EQ(bank.preset(0)->normalizedValues()[size_t(k)], float(client->param(k)->getNormalizedDefault()))
            << client->param(k)->name();
}

// Applying a preset sets every parameter, also the two that 25-value programs do not store.
TEST(FactoryPresets, ApplyingAPresetSetsAllValues) {
    testutil::ClientHandle client(createCorvaneClient());
    mivra::PresetBank& bank = client->presetBank();
    for (int i = 1; i < kNumFactoryPresets; ++i) {
        // Move everything away from the preset first.
        for (int k = 0; k < param::count; ++k) {
            float v = bank.preset(i)->normalizedValues()[size_t(k)];
            // Each parameter is moved to the end away from the preset's value, 1 when the stored
            // value is below 0.5 and 0 otherwise, so any parameter the load leaves untouched fails
            // the check below.
            client->param(k)->setFromHost(v < 0.5f ? 1.0 : 0.0);
        }
        ASSERT_TRUE(bank.loadPresetFromHost(i));
        for (int k = 0; k < param::count; ++k) {
            mivra::Parameter* p = client->param(k);
            float stored = bank.preset(i)->normalizedValues()[size_t(k)];
            EXPECT_NEAR(p->getNormalized(), stored, 1e-6) << bank.preset(i)->name() << " " << p->name();
        }
        // Every loaded preset leaves Robot false and Engine at index 1.
        EXPECT_FALSE(static_cast<mivra::BoolParameter*>(client->param(param::robot))->value());
        EXPECT_EQ(static_cast<mivra::EnumParameter*>(client->param(param::engine))->value(), 1);
    }
}

// Leaving a preset stores every current value into it, the last parameter ("Engine") too: each row
// edits one parameter of "Default" to the end of its range away from the stored value (normalised
// 0 or 1, exact for every kind), goes to "Octaver Support" and back, and finds the edit again.
TEST(FactoryPresets, AnEditOfEveryParameterIsThereAfterLeavingThePresetAndComingBack) {
    // Preset 0 is edited, and preset 2 serves as the detour whose loading makes the client store
    // the edit on leaving.
    constexpr int kEdited = 0, kOther = 2;
    for (int k = 0; k < param::count; ++k) {
        // A fresh client for each parameter keeps one row's stored edit from reaching the next
        // row.
        testutil::ClientHandle client(createCorvaneClient());
        mivra::PresetBank& bank = client->presetBank();
        mivra::Parameter* p = client->param(k);
        SCOPED_TRACE(p->name());
        // Choosing the opposite end of the stored value makes the edit always differ from what the
        // preset held.
        const float edit = bank.preset(kEdited)->normalizedValues()[size_t(k)] < 0.5f ? 1.0f : 0.0f;
        p->setFromHost(edit);
        ASSERT_TRUE(bank.loadPresetFromHost(kOther));
        // After the switch the parameter reads preset 2's stored value, compared as a float since
        // that is how the preset holds it.
        EXPECT_EQ(float(p->getNormalized()), bank.preset(kOther)->normalizedValues()[size_t(k)]);
        EXPECT_EQ(bank.preset(kEdited)->normalizedValues()[size_t(k)], edit) << "stored on leaving";
        ASSERT_TRUE(bank.loadPresetFromHost(kEdited));
        EXPECT_EQ(float(p->getNormalized()), edit) << "back in the preset";
    }
}

} // namespace
} // namespace plugin
