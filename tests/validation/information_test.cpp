// Information a host reads before it plays anything: identity and version, latency and tail,
// channel configurations, and every parameter's description and texts.

#include <cmath>
#include <limits>
#include <set>

#include "platform/standin/corefoundation.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

SInt32 numberIn(const CFHolder& state, const char* key) {
    CFHolder name(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state.get()), name.get()));
    SInt32 value = -1;
    EXPECT_NE(number, nullptr) << key;
    if (number) CFNumberGetValue(number, kCFNumberSInt32Type, &value);
    return value;
}

TEST(Information, IdentityVersionAndBuses) {
    // Nothing random: the same in both configurations.
    Instance unit;
    CFHolder state = unit.saveState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(UInt32(numberIn(state, "type")), kAudioUnitType_Effect);
    EXPECT_EQ(UInt32(numberIn(state, "subtype")), 0x40733632u) << "@s62";
    EXPECT_EQ(UInt32(numberIn(state, "manufacturer")), 0x4B776F78u) << "Kwox";

    // The Component Manager's Version selector agrees with the version saved in state.
    Instance old(host::EntryPath::componentManager);
    EXPECT_EQ(old->callComponent(kComponentVersionSelect, nullptr, 0), numberIn(state, "version"));
    long render = kAudioUnitRenderSelect;
    EXPECT_EQ(old->callComponent(kComponentCanDoSelect, &render, 1), 1);

    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        UInt32 count = 0;
        ASSERT_EQ(unit->get(kAudioUnitProperty_ElementCount, scope, 0, count), 0);
        EXPECT_EQ(count, 1u) << "one stereo bus each way";
        CFStringRef name = nullptr;
        ASSERT_EQ(unit->get(kAudioUnitProperty_ElementName, scope, 0, name), 0);
        CFHolder owned(name);
        EXPECT_FALSE(textOf(name).empty());
    }
}

// The latency a host compensates is the delay the plug-in really has, at every rate.
TEST(Information, LatencyIsTheDelayOfTheSoundAtEveryRate) {
    runRounds([](Rng& rng) {
        for (double rate : kSampleRates) {
            if (isLongRun() && !rng.chance(0.3)) continue;
            SCOPED_TRACE(std::to_string(int(rate)) + " Hz");
            Instance unit;
            const int channels = rng.below(2) + 1;
            ASSERT_EQ(unit.setFormat(channels, rate), 0);
            ASSERT_EQ(unit->initialize(), 0);
            const double seconds = unit.latencySeconds();
            ASSERT_TRUE(std::isfinite(seconds) && seconds >= 0.0) << seconds;
            EXPECT_NEAR(seconds * rate, double(unit.latencySamples()), 1e-6) << "a whole number of samples";
            EXPECT_EQ(unit.measureDryDelay(), unit.latencySamples());
        }
    });
}

TEST(Information, TailTime) {
    // Nothing random: the same in both configurations.
    Instance unit;
    double tail = -1.0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail), 0);
    // The delay loop may ring for as long as its feedback allows: the tail is reported endless.
    EXPECT_FALSE(std::isnan(tail));
    EXPECT_GE(tail, 0.0);
}

// Every configuration listed is accepted and renders; any other is refused by the format or
// by Initialize, and rendering it anyway stays safe.
TEST(Information, ChannelConfigurations) {
    runRounds([](Rng& rng) {
        Instance probe;
        UInt32 size = 0;
        ASSERT_EQ(probe->getPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, &size,
                                         nullptr),
                  0);
        std::vector<AUChannelInfo> listed(size / sizeof(AUChannelInfo));
        ASSERT_FALSE(listed.empty());
        ASSERT_EQ(probe->getProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, listed.data(),
                                     &size),
                  0);
        std::set<std::pair<int, int>> legal;
        for (const AUChannelInfo& c : listed) legal.insert({c.inChannels, c.outChannels});
        EXPECT_EQ(legal, (std::set<std::pair<int, int>>{{1, 1}, {2, 2}}));

        for (int in = 0; in <= 3; ++in) {
            for (int out = 0; out <= 3; ++out) {
                SCOPED_TRACE(std::to_string(in) + " in, " + std::to_string(out) + " out");
                Instance unit;
                const double rate = rng.pick(kSampleRates);
                OSStatus inStatus =
                    unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, host::floatFormat(UInt32(in), rate));
                OSStatus outStatus = unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                               host::floatFormat(UInt32(out), rate));
                const bool accepted = inStatus == 0 && outStatus == 0 && unit->initialize() == 0;
                EXPECT_EQ(accepted, legal.count({in, out}) == 1);
                if (in == 0 || out == 0 || inStatus != 0 || outStatus != 0) continue;
                // A host that renders a refused configuration anyway gets clean output.
                Signal output = makeSignal(out, 512);
                Signal input = noise(rng, in, 512);
                OSStatus status = unit.renderBlock(input, output, 0, 512);
                EXPECT_TRUE(status == 0 || status == -10868) << status;
                EXPECT_TRUE(isClean(output));
            }
        }
    });
}

// Rates beyond the usual 22.05 to 192 kHz: 8 and 384 kHz run cleanly, with the latency still the
// delay of the sound; rates no converter runs at are refused, and the unit keeps its rate.
TEST(Information, UnusualRatesWorkAndAbsurdOnesAreRefused) {
    runRounds([](Rng& rng) {
        for (double rate : {8000.0, 384000.0}) {
            SCOPED_TRACE(std::to_string(int(rate)) + " Hz");
            Instance unit;
            const int channels = rng.below(2) + 1;
            ASSERT_EQ(unit.setFormat(channels, rate), 0);
            ASSERT_EQ(unit->initialize(), 0);
            EXPECT_EQ(unit.measureDryDelay(), unit.latencySamples());
            Signal out = unit.process(noise(rng, channels, size_t(rate / 20)), 512);
            EXPECT_TRUE(isClean(out));
        }
        const double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
        for (double absurd : {0.0, -44100.0, kNaN, kInf, -kInf, 2e6, 1e12}) {
            SCOPED_TRACE(absurd);
            Instance unit;
            ASSERT_EQ(unit.setFormat(2, 48000), 0);
            EXPECT_NE(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, absurd), 0);
            // A stream format may leave its rate unset (0 or below): refused or not, the rate stays.
            const OSStatus format = unit.setFormat(2, absurd);
            if (absurd > 0.0) {
                EXPECT_NE(format, 0);
            }
            double now = 0.0;
            ASSERT_EQ(unit->get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, now), 0);
            EXPECT_EQ(now, 48000.0);
            EXPECT_EQ(std::lround(unit.latencySeconds() * 48000.0), 853) << "the latency at 48 kHz";
        }
    });
}

// The host's bypass plays the input as it is, undelayed, and does not change the latency the unit
// reports; off again, the sound lags by that latency as before. (The plug-in's own "Enabled"
// switch instead plays the input delayed by the latency.)
TEST(Information, BypassPlaysTheInputAsItIsAndTheReportedLatencyStays) {
    runRounds([](Rng& rng) {
        const double rate = rng.pick(kSampleRates);
        const int channels = rng.below(2) + 1;
        SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(channels) + " channels");
        Instance unit;
        ASSERT_EQ(unit.setFormat(channels, rate), 0);
        ASSERT_EQ(unit.setMaxFrames(4096), 0); // as a host that may render any of its blocks
        ASSERT_EQ(unit->initialize(), 0);
        const long latency = unit.latencySamples();
        ASSERT_GT(latency, 0);
        unit.process(noise(rng, channels, 4096), 512);
        ASSERT_EQ(unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(1)), 0);
        EXPECT_EQ(unit.latencySamples(), latency);
        const Signal in = noise(rng, channels, 4096);
        EXPECT_EQ(unit.process(in, rng.pick(kHostBlocks)), in);
        ASSERT_EQ(unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(0)), 0);
        EXPECT_EQ(unit.latencySamples(), latency);
        EXPECT_EQ(unit.measureDryDelay(), latency);
    });
}

TEST(Information, EveryParameterDescribesItselfAndItsText) {
    runRounds([](Rng& rng) {
        Instance unit;
        const int n = unit.numParameters();
        ASSERT_GT(n, 0);
        std::set<std::string> names;
        for (UInt32 id = 0; id < UInt32(n); ++id) {
            AudioUnitParameterInfo info{};
            ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info), 0);
            CFHolder cfName(info.cfNameString);
            const std::string name = info.name;
            SCOPED_TRACE("parameter " + std::to_string(id) + " \"" + name + "\"");
            EXPECT_FALSE(name.empty());
            EXPECT_TRUE(names.insert(name).second) << "names are unique";
            EXPECT_EQ(textOf(info.cfNameString), name);
            // Hosts see every parameter normalised: the unit and its label are in the value's text.
            EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Generic);
            EXPECT_EQ(info.minValue, 0.0f);
            EXPECT_EQ(info.maxValue, 1.0f);
            EXPECT_TRUE(info.defaultValue >= 0.0f && info.defaultValue <= 1.0f) << info.defaultValue;
            EXPECT_EQ(info.flags & kAudioUnitParameterFlag_IsReadable, kAudioUnitParameterFlag_IsReadable);
            EXPECT_EQ(info.flags & kAudioUnitParameterFlag_IsWritable, kAudioUnitParameterFlag_IsWritable);
            EXPECT_EQ(unit.parameter(id), info.defaultValue) << "a new instance holds the defaults";

            // The text of the current value reads back as a value that the text stands for: read
            // back from its own text, it gives itself again. Texts are compared by the values they
            // give, not letter by letter: a value just below zero prints "-0.0", and 0 prints "0.0".
            for (int trial = 0; trial < 4; ++trial) {
                float value = trial == 0 ? info.defaultValue : trial == 1 ? 0.0f : trial == 2 ? 1.0f : float(rng.uniform());
                unit.setParameter(id, value);
                const float current = unit.parameter(id);
                ASSERT_TRUE(current >= 0.0f && current <= 1.0f) << current;
                std::string text;
                ASSERT_EQ(unit.textOfValue(id, nullptr, text), 0);
                SCOPED_TRACE("value " + std::to_string(current) + " \"" + text + "\"");
                ASSERT_FALSE(text.empty());
                float back = -1.0f;
                ASSERT_EQ(unit.valueOfText(id, text, back), 0);
                EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << back;
                std::string again;
                ASSERT_EQ(unit.textOfValue(id, &back, again), 0);
                float backAgain = -1.0f;
                ASSERT_EQ(unit.valueOfText(id, again, backAgain), 0) << again;
                EXPECT_EQ(backAgain, back) << "\"" << again << "\"";
            }

            // A discrete parameter lists its values, and each one's text reads back as itself.
            UInt32 size = 0;
            if (unit->getPropertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, &size,
                                      nullptr) != 0)
                continue;
            CFArrayRef strings = nullptr;
            ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, strings), 0);
            CFHolder owned(strings);
            const CFIndex count = CFArrayGetCount(strings);
            ASSERT_GE(count, 2);
            for (CFIndex i = 0; i < count; ++i) {
                std::string text = textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i)));
                float value = -1.0f;
                ASSERT_EQ(unit.valueOfText(id, text, value), 0) << text;
                EXPECT_NEAR(value, double(i) / double(count - 1), 1e-6) << text;
                std::string again;
                ASSERT_EQ(unit.textOfValue(id, &value, again), 0);
                EXPECT_EQ(again, text);
            }
        }
        float ignored = 0.0f;
        // Values and texts no host should send: a clear refusal, or an answer within the range.
        const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
        for (UInt32 id = 0; id < UInt32(n); ++id) {
            for (float value : {kNaN, kInf, -kInf, -1.0f, 2.0f, 1e30f}) {
                std::string text;
                if (unit.textOfValue(id, &value, text) != 0) continue;
                EXPECT_FALSE(text.empty()) << "parameter " << id << ", value " << value;
                float back = -1.0f;
                if (unit.valueOfText(id, text, back) == 0) {
                    EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << "parameter " << id << ", \"" << text << "\": " << back;
                }
            }
            for (const char* text : {"", "x", "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "  ", "0x1p3", "99999999999"}) {
                float value = -1.0f;
                if (unit.valueOfText(id, text, value) != 0) continue;
                EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << id << ", \"" << text << "\": " << value;
            }
        }
        for (UInt32 bad : {UInt32(n), UInt32(n + 100), 0xFFFFFFFFu}) {
            EXPECT_EQ(unit->getParameter(bad, &ignored), kAudioUnitErr_InvalidParameter);
            EXPECT_EQ(unit->setParameter(bad, 0.5f), kAudioUnitErr_InvalidParameter);
            AudioUnitParameterInfo info{};
            EXPECT_EQ(unit->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, bad, info),
                      kAudioUnitErr_InvalidElement);
        }
    });
}

} // namespace
} // namespace validation
