#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "clientharness.h"
#include "mivra/client/params.h"
#include "plugin/parameters.h"

namespace plugin {
namespace {

std::string text(mivra::Parameter* p) {
    char buffer[64];
    p->toStringN(buffer, sizeof buffer);
    return buffer;
}

std::string textAt(mivra::Parameter* p, double normalized) {
    char buffer[64];
    p->stringFromNormalizedValue(normalized, buffer, sizeof buffer);
    return buffer;
}

// Name, label, normalised default (as stored in presets) and the default's text.
TEST(Parameters, TwentySevenInIndexOrderWithTheirDefaults) {
    struct Row {
        const char* name;
        const char* label;
        float normalizedDefault;
        const char* text;
    };
    const Row rows[param::count] = {
        {"Enabled", "", 1, "yes"},
        {"Pitch", "st", 0.5f, "0.00"},
        {"Formant", "st", 0.5f, "0.00"},
        {"L/R Shift", "cents", 0.5f, "0.00"},
        {"Quality", "", 0.5f, "STD"},
        {"Time Div", "", 0.25f, "3"},
        {"Stereo Link", "%", 1, "100"},
        {"Tonal Boost", "", 0.5f, " 0"},
        {"Out Gain", "dB", 0.5f, "0.0"},
        {"Wet", "%", 1, "100"},
        {"Rate", "", 0, "no"},
        {"Game", "", 0, "no"},
        {"Tube", "", 0, "no"},
        {"EQ Low", "dB", 0.6666667f, "0.0"},
        {"EQ Mid", "dB", 0.6666667f, "0.0"},
        {"EQ High", "dB", 0.6666667f, "0.0"},
        {"EQ Cross1", "hz", 0.33333334f, "200"},
        {"EQ Cross2", "hz", 0.6666667f, "2000"},
        {"Delay", "", 0, "no"},
        {"Time", "", 0.5f, "200"},
        {"Fdbk", "", 0.5050488f, "-9.9"},
        {"Ping-Pong", "", 0, "no"},
        {"Delay Pan", "deg", 0.5f, " 0"},
        {"Diffusion", "%", 0, " 0"},
        {"Spectrum", "", 1, "yes"},
        {"Robot", "", 0, "no"},
        {"Engine", "", 1, "I2"},
    };
    testutil::ClientHandle client(createCorvaneClient());
    ASSERT_EQ(client->numParams(), param::count);
    for (int i = 0; i < param::count; ++i) {
        mivra::Parameter* p = client->param(i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(p->name(), rows[i].name);
        EXPECT_STREQ(p->label(), rows[i].label);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_EQ(float(p->getNormalizedDefault()), rows[i].normalizedDefault);
        EXPECT_EQ(text(p), rows[i].text);
    }
}

TEST(Parameters, RangesOfTheContinuousOnes) {
    struct Row {
        int index;
        double min, max;
    };
    const Row rows[] = {
        {param::pitch, -24, 24},      {param::formant, -24, 24},       {param::lrShift, -50, 50},
        {param::stereoLink, 0, 100},  {param::tonalBoost, -10, 10},    {param::outGain, -18, 18},
        {param::wet, 0, 100},         {param::eqLow, -24, 12},         {param::eqMid, -24, 12},
        {param::eqHigh, -24, 12},     {param::eqCross1, 20, 20000},    {param::eqCross2, 20, 20000},
        {param::time, 40, 1000},      {param::fdbk, -std::numeric_limits<double>::infinity(), -1},
        {param::delayPan, -90, 90},   {param::diffusion, 0, 100},
    };
    testutil::ClientHandle client(createCorvaneClient());
    for (const Row& r : rows) {
        auto* p = dynamic_cast<mivra::FloatParameter*>(client->param(r.index));
        ASSERT_NE(p, nullptr) << r.index;
        EXPECT_EQ(p->min(), r.min) << p->name();
        EXPECT_EQ(p->max(), r.max) << p->name();
        // Log mapping: the geometric middle sits at 0.5.
        if (r.index == param::time) {
            EXPECT_NEAR(p->fromNormalized(0.5), 200.0, 1e-9);
        }
    }
}

TEST(Parameters, DiscreteMappings) {
    testutil::ClientHandle client(createCorvaneClient());
    auto* timeDiv = dynamic_cast<mivra::IntegerParameter*>(client->param(param::timeDiv));
    auto* quality = dynamic_cast<mivra::EnumParameter*>(client->param(param::quality));
    auto* engine = dynamic_cast<mivra::EnumParameter*>(client->param(param::engine));
    ASSERT_TRUE(timeDiv && quality && engine);
    EXPECT_EQ(timeDiv->fromNormalized(0.25), 3);
    EXPECT_EQ(timeDiv->min(), 2);
    EXPECT_EQ(timeDiv->max(), 6);
    EXPECT_EQ(textAt(quality, 0.5), "STD");
    EXPECT_EQ(textAt(quality, 0.0), "SOFT");
    EXPECT_EQ(textAt(quality, 1.0), "MAX");
    EXPECT_EQ(textAt(engine, 0.0), "I1");
    EXPECT_EQ(textAt(engine, 1.0), "I2");
}

TEST(FeedbackParameter, GainCurveTopsOutAtMinusOneDecibel) {
    testutil::ClientHandle client(createCorvaneClient());
    auto* fdbk = dynamic_cast<CorvaneFeedbackParameter*>(client->param(param::fdbk));
    ASSERT_NE(fdbk, nullptr);
    EXPECT_EQ(fdbk->maxDb(), -1.0);
    EXPECT_EQ(fdbk->shape(), 1.5);
    EXPECT_EQ(fdbk->fromNormalized(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(fdbk->fromNormalized(1.0), -1.0, 1e-12);
    EXPECT_EQ(float(fdbk->toNormalized(-9.9)), 0.5050488f);
    EXPECT_EQ(fdbk->toNormalized(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(fdbk->toNormalized(5.0), 1.0); // above the top: clamped
    EXPECT_EQ(textAt(fdbk, 0.0), "-inf");
    EXPECT_EQ(textAt(fdbk, 1.0), "-1.0");
    for (double n : {0.1, 0.3, 0.5050488, 0.9}) EXPECT_NEAR(fdbk->toNormalized(fdbk->fromNormalized(n)), n, 1e-12);

    // Host values outside the range never reach the audio thread.
    fdbk->setFromHost(1.7);
    EXPECT_NEAR(fdbk->value(), -1.0, 1e-12);
    fdbk->setFromHost(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(fdbk->value(), -1.0, 1e-12);
    fdbk->setFromHost(0.0);
    EXPECT_EQ(fdbk->value(), -std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace plugin
