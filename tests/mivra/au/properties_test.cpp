// The properties a host reads and writes.

#include <cstring>
#include <string>

#include "aufixture.h"
#include "mivra/au/presetarray.h"
#include "platform/standin/audiounit.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coreservices.h"

namespace mivra::testutil {
namespace {

using host::EntryPath;

// Converts through a 512-byte UTF-8 buffer; a string that fails to convert counts as a test
// failure.
std::string textOf(CFStringRef s) {
    char buffer[512];
    EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
    return buffer;
}

// Reads bus 0's format in the given scope and returns its channel count; a failed read is a test
// failure.
UInt32 channelsOf(host::AudioUnitInstance& unit, AudioUnitScope scope) {
    AudioStreamBasicDescription f{};
    EXPECT_EQ(unit.get(kAudioUnitProperty_StreamFormat, scope, 0, f), 0);
    return f.mChannelsPerFrame;
}

// Each refused format must leave the input bus as it was. Bad channel counts, the global scope and
// a non-PCM format ID fail as invalid properties. PCM with the wrong interleaving, sample type,
// width or rate fails as unsupported.
TEST_F(AUTest, StreamFormatsAreCheckedAgainstTheLegalConfigurationsAndTheSampleFormat) {
    auto unit = openInstance();
    EXPECT_EQ(channelsOf(*unit, kAudioUnitScope_Output), 2u) << "an unset stereo bus reports 2";
    struct Case { const char* why; AudioUnitScope scope; AudioStreamBasicDescription format; OSStatus status; };
    AudioStreamBasicDescription interleaved = floatFormat(2);
    // Clearing the non-interleaved flag packs both channels into one buffer: 2 channels × 4 bytes
    // = 8 bytes per frame.
    interleaved.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
    interleaved.mBytesPerFrame = interleaved.mBytesPerPacket = 8;
    AudioStreamBasicDescription integer = floatFormat(2);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    integer.mBitsPerChannel = 16;
    // Non-interleaved, so a frame of one buffer holds a single 16-bit sample: 2 bytes.
    integer.mBytesPerFrame = integer.mBytesPerPacket = 2;
    AudioStreamBasicDescription doubles = floatFormat(2);
    doubles.mBitsPerChannel = 64;
    doubles.mBytesPerFrame = doubles.mBytesPerPacket = 8;
    AudioStreamBasicDescription other = floatFormat(2);
    other.mFormatID = fourCharCode("aac ");
    // A rate of 1e12 samples per second, the absurd-rate case.
    AudioStreamBasicDescription noRate = floatFormat(2, 1e12);
    const Case cases[] = {
        {"three channels fit no configuration", kAudioUnitScope_Input, floatFormat(3), kAudioUnitErr_InvalidProperty},
        {"no channels", kAudioUnitScope_Input, floatFormat(0), kAudioUnitErr_InvalidProperty},
        {"the global scope is never a bus format", kAudioUnitScope_Global, floatFormat(2), kAudioUnitErr_InvalidProperty},
        {"not linear PCM", kAudioUnitScope_Input, other, kAudioUnitErr_InvalidProperty},
        {"interleaved", kAudioUnitScope_Input, interleaved, kAudioUnitErr_FormatNotSupported},
        {"16-bit integers", kAudioUnitScope_Output, integer, kAudioUnitErr_FormatNotSupported},
        {"64-bit floats", kAudioUnitScope_Output, doubles, kAudioUnitErr_FormatNotSupported},
        {"an absurd rate", kAudioUnitScope_Output, noRate, kAudioUnitErr_FormatNotSupported},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, c.scope, 0, c.format), c.status) << c.why;
        EXPECT_EQ(channelsOf(*unit, kAudioUnitScope_Input), 2u) << c.why << ": nothing changed";
    }
    // Only element 0 exists on the input scope, so bus 1 is an invalid element.
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1, floatFormat(2)),
              kAudioUnitErr_InvalidElement);
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, floatFormat(2)), 0);
}

// Before initialize, the two directions are set independently. Initialize checks the pair against
// the legal configurations, by default {1, 1} and {2, 2}. Once it succeeds, a format change that
// would break the pair is refused until uninitialize.
TEST_F(AUTest, AfterInitializeBothDirectionsMustFitTogether) {
    auto unit = openInstance();
    // Before Initialize each direction stands alone.
    ASSERT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, floatFormat(2)), 0);
    ASSERT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(1)), 0);
    EXPECT_EQ(unit->initialize(), kAudioUnitErr_FailedInitialization) << "(2, 1) is no configuration";
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(2)), 0);
    EXPECT_EQ(unit->initialize(), 0);
    // Once initialized, setting either direction alone to mono would break the (2, 2) pair, so it
    // is refused.
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(1)),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, floatFormat(1)),
              kAudioUnitErr_InvalidProperty);
    // Uninitializing lifts the pairing rule, so a mono input is accepted on its own again.
    ASSERT_EQ(unit->uninitialize(), 0);
    ASSERT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, floatFormat(1)), 0);
    // (1 in, 2 out) matches neither default configuration.
    ASSERT_EQ(unit->initialize(), kAudioUnitErr_FailedInitialization);
    // A mono input goes to any symmetric configuration.
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(2)), 0);
}

// The engine must never see (1 in, 2 out): the mono input is fed to both of its inputs.
TEST_F(AUTest, AMonoInputIntoStereoReachesTheEngineAsALegalLayout) {
    auto unit = openInstance();
    setFormats(*unit, 1, 2, 44100);
    // Initialize holds (1, 2) to be no configuration; the host may render all the same.
    EXPECT_EQ(unit->initialize(), kAudioUnitErr_FailedInitialization);
    // Static because the callback is a captureless lambda turned into a plain function pointer; it
    // can reach the signal only through a static.
    static std::vector<float> source;
    source = testSignal(0, 64);
    AURenderCallbackStruct feed{[](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 n,
                                   AudioBufferList* list) -> OSStatus {
                                    EXPECT_EQ(list->mNumberBuffers, 1u);
                                    // Mono input arrives as one buffer: n frames × 4 bytes of
                                    // float.
                                    std::memcpy(list->mBuffers[0].mData, source.data(), n * 4);
                                    return 0;
                                },
                                nullptr};
    // Installs the feed as input bus 0's source before rendering.
    ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, feed), 0);
    std::vector<float> left(64), right(64);
    BufferList out(2);
    out.set(0, left.data(), 64);
    out.set(1, right.data(), 64);
    AudioTimeStamp ts = sampleTime(0);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(unit->render(&flags, &ts, 0, 64, out.list()), 0);
    ProcessingClient& client = clientOf(*unit);
    // The engine was reset with (2, 2): the adapter widened the mono input to both engine inputs.
    EXPECT_EQ(client.lastHostReset.numInputs, 2);
    EXPECT_EQ(client.lastHostReset.numOutputs, 2);
    EXPECT_EQ(std::memcmp(left.data(), right.data(), sizeof(float) * 64), 0);
    // At 0 dB and slice 0 the gain is 1, so y[1] = x[1] + 0.5 × x[0], and both channels carry it.
    EXPECT_EQ(left[1], source[1] + 0.5f * source[0]);
}

TEST_F(AUTest, ALayoutThatFitsNoConfigurationIsRefusedAtRender) {
    // Set before openInstance, since each instance takes its options when it is made; neither (1,
    // 2) nor (2, 1) fits a stereo input with two output buffers.
    processingOptions().legalIOs = {{1, 2}, {2, 1}};
    auto unit = openInstance();
    ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, silentInput()), 0);
    // Filled with 1.0 so that a refused render which wrote nothing would be seen.
    std::vector<float> left(32, 1.0f), right(32, 1.0f);
    BufferList out(2); // two inputs and two outputs: no configuration holds both
    out.set(0, left.data(), 32);
    out.set(1, right.data(), 32);
    AudioTimeStamp ts = sampleTime(0);
    AudioUnitRenderActionFlags flags = 0;
    // Render fails with an unsupported-format status before any engine reset.
    EXPECT_EQ(unit->render(&flags, &ts, 0, 32, out.list()), kAudioUnitErr_FormatNotSupported);
    EXPECT_EQ(right[5], 0.0f) << "the output is silent, not stale";
    EXPECT_EQ(clientOf(*unit).hostResets.load(), 0) << "the engine never saw the layout";
}

TEST_F(AUTest, AnOutputBufferShortOfTheConfigurationIsFilledInForTheEngine) {
    auto unit = openInstance();
    std::vector<float> only(32, 1.0f);
    BufferList out(1);
    out.set(0, only.data(), 32);
    AudioTimeStamp ts = sampleTime(0);
    AudioUnitRenderActionFlags flags = 0;
    // No render callback is set, and only one output buffer is given.
    ASSERT_EQ(unit->render(&flags, &ts, 0, 32, out.list()), 0);
    EXPECT_EQ(clientOf(*unit).lastHostReset.numInputs, 1) << "nothing feeds the input: (0, 1) becomes (1, 1)";
    EXPECT_EQ(clientOf(*unit).lastHostReset.numOutputs, 1);
    // Silence in gives silence out, overwriting the 1.0 fill.
    EXPECT_EQ(only[5], 0.0f);
}

TEST_F(AUTest, DescriptionPropertiesAnswerFromTheClient) {
    auto unit = openInstance();
    UInt32 size = 0;
    // Starts true so the check shows the call wrote false.
    Boolean writable = true;
    ASSERT_EQ(unit->getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable), 0);
    // Four bytes per parameter ID: 4 × 6 = 24, and the list is read-only.
    EXPECT_EQ(size, 4u * kNumProcessingParams);
    EXPECT_FALSE(writable);
    UInt32 ids[kNumProcessingParams];
    size = sizeof ids;
    ASSERT_EQ(unit->getProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids, &size), 0);
    // IDs equal the parameters' indices in build order, so the sixth is 5.
    EXPECT_EQ(ids[5], 5u);
    // Parameters live in the global scope only; the input scope lists none.
    ASSERT_EQ(unit->getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Input, 0, &size, nullptr), 0);
    EXPECT_EQ(size, 0u);

    AUChannelInfo channels[2];
    // Answered from the default legal configurations {1, 1} and {2, 2}.
    ASSERT_EQ(unit->get(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, channels), 0);
    EXPECT_EQ(channels[0].inChannels, 1);
    EXPECT_EQ(channels[1].outChannels, 2);

    Float64 latency = 0, tail = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), 0);
    // latencySamples gives int(44100 / 1000) = 44 samples, reported in seconds as 44 / 44100.
    EXPECT_DOUBLE_EQ(latency, 44.0 / 44100.0);
    EXPECT_EQ(unit->get(kAudioUnitProperty_Latency, kAudioUnitScope_Input, 0, latency), kAudioUnitErr_InvalidScope);
    ASSERT_EQ(unit->get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail), 0);
    EXPECT_EQ(tail, 2.5);

    UInt32 count = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, count), 0);
    EXPECT_EQ(count, 1u);
    CFStringRef name = nullptr;
    ASSERT_EQ(unit->get(kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, name), 0);
    // The caller owns the returned name and releases it; element 1 does not exist on the output
    // scope.
    EXPECT_EQ(textOf(name), "output #0");
    CFRelease(name);
    EXPECT_EQ(unit->get(kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 1, name), kAudioUnitErr_InvalidElement);

    UInt32 tag = 0;
    // Compared as a raw tag value; asking in the input scope is refused.
    ASSERT_EQ(unit->get(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Global, 0, tag), 0);
    EXPECT_EQ(tag, 0x650002u);
    EXPECT_EQ(unit->get(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Input, 0, tag),
              kAudioUnitErr_InvalidScope);

    // Properties the unit does not answer, including an unknown ID, all return an invalid-property
    // status.
    EXPECT_EQ(unit->get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, tag), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(unit->get(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, count),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(unit->get(999, kAudioUnitScope_Global, 0, count), kAudioUnitErr_InvalidProperty);
}

// The sample rate is an 8-byte Float64, so a 4-byte buffer is too small. The get fails, and the
// sentinel pattern shows nothing was written. A short or null input to set also fails, and the
// rate stays at 44100.
TEST_F(AUTest, APropertyLargerThanTheHostsBufferIsRefusedWithoutWriting) {
    auto unit = openInstance();
    UInt32 small[2] = {0xAAAAAAAA, 0xAAAAAAAA};
    UInt32 size = 4;
    EXPECT_EQ(unit->getProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, small, &size),
              kAudio_ParamError);
    EXPECT_EQ(small[0], 0xAAAAAAAA);
    EXPECT_EQ(unit->setProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, small, 4), kAudio_ParamError);
    EXPECT_EQ(unit->setProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, nullptr, 8),
              kAudio_ParamError);
    double rate = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), 0);
    EXPECT_EQ(rate, 44100.0);
}

// Each of these is refused: zero, negative, NaN, infinite and very large rates, and frame counts
// of zero or above kMaxFramesLimit. The maximum stays at 1024.
TEST_F(AUTest, SettingsOutsideWhatTheUnitCanRenderAreRefused) {
    auto unit = openInstance();
    struct Case { AudioUnitPropertyID id; double rate; UInt32 frames; };
    const double rates[] = {0.0, -44100.0, __builtin_nan(""), __builtin_inf(), 1e9};
    for (double rate : rates)
        EXPECT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate),
                  kAudioUnitErr_InvalidPropertyValue)
            << rate;
    for (UInt32 frames : {0u, AUClient::kMaxFramesLimit + 1, 0xFFFFFFFFu})
        EXPECT_EQ(unit->set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
                  kAudioUnitErr_InvalidPropertyValue)
            << frames;
    UInt32 frames = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames), 0);
    EXPECT_EQ(frames, 1024u);
}

TEST_F(AUTest, ParameterInformationAndTexts) {
    auto unit = openInstance();
    AudioUnitParameterInfo info{};
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kLongName, info), 0);
    // The fixed C name field keeps 51 characters plus its terminator; the CF string carries all
    // 52.
    EXPECT_EQ(std::string(info.name), std::string(kLongParameterName, 51));
    EXPECT_EQ(textOf(info.cfNameString), kLongParameterName);
    // Each ParameterInfo read hands over a CF name that the caller must release.
    CFRelease(info.cfNameString);
    EXPECT_EQ(info.flags, 0xC8800010u);
    EXPECT_EQ(info.maxValue, 1.0f);
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kSmoothing, info), 0);
    // The expected flags differ from the long-name parameter's in one bit, which the message ties
    // to automation.
    EXPECT_EQ(info.flags, 0xC9800010u) << "not automatable";
    EXPECT_EQ(info.defaultValue, 0.5f);
    CFRelease(info.cfNameString);
    // ID 99 is past the six parameters.
    EXPECT_EQ(unit->get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 99, info), kAudioUnitErr_InvalidElement);

    CFArrayRef strings = nullptr;
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, kMode, strings), 0);
    // Enum and integer parameters list one string per value: Clean, Warm and Hot for Mode, and 1
    // to 4 for Steps.
    ASSERT_EQ(CFArrayGetCount(strings), 3);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 2))), "Hot");
    CFRelease(strings);
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, kSteps, strings), 0);
    ASSERT_EQ(CFArrayGetCount(strings), 4);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 0))), "1");
    CFRelease(strings);
    UInt32 size = 99;
    // A continuous float has no value strings; the refusal also sets the reported size to 0.
    EXPECT_EQ(unit->getPropertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, kGain, &size,
                                    nullptr),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(size, 0u);

    AudioUnitParameterIDName idName{kGain, 3, nullptr};
    // The name is cut to the requested length of 3 characters; -1 asks for the whole name.
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, idName), 0);
    EXPECT_EQ(textOf(idName.outName), "Gai");
    CFRelease(idName.outName);
    idName = {kGain, -1, nullptr};
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, idName), 0);
    EXPECT_EQ(textOf(idName.outName), "Gain");
    CFRelease(idName.outName);

    float value = 0.75f;
    AudioUnitParameterStringFromValue fromValue{kGain, &value, nullptr};
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, fromValue), 0);
    // Parameter values cross the interface normalized: 0.75 on -24..24 dB is -24 + 0.75 × 48 =
    // 12.0.
    EXPECT_EQ(textOf(fromValue.outString), "12.0");
    CFRelease(fromValue.outString);
    fromValue = {kGain, nullptr, nullptr};
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, fromValue), 0);
    EXPECT_EQ(textOf(fromValue.outString), "0.0") << "a null value asks for the current one";
    CFRelease(fromValue.outString);
    fromValue = {77, &value, nullptr};
    EXPECT_EQ(unit->get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, fromValue),
              kAudioUnitErr_InvalidParameter);

    CFStringRef yes = CFStringCreateWithCString(nullptr, "yes", kCFStringEncodingUTF8);
    AudioUnitParameterValueFromString fromString{kEnabled, yes, -1.0f};
    // The bool parameter reads yes as 1; the -1 starting value shows that outValue was written.
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, fromString), 0);
    EXPECT_EQ(fromString.outValue, 1.0f);
    CFStringRef nonsense = CFStringCreateWithCString(nullptr, "Lukewarm", kCFStringEncodingUTF8);
    fromString = {kMode, nonsense, -1.0f};
    // Text that matches none of Clean, Warm or Hot is refused.
    EXPECT_EQ(unit->get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, fromString),
              kAudioUnitErr_InvalidProperty);
    CFRelease(yes);
    CFRelease(nonsense);

    AudioUnitParameterNameInfo clump{0, -1, nullptr};
    // Clump 0 is not in use, while clump 1 answers with the name All params.
    EXPECT_EQ(unit->get(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, clump),
              kAudioUnitErr_PropertyNotInUse);
    clump.inID = 1;
    ASSERT_EQ(unit->get(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, clump), 0);
    EXPECT_EQ(textOf(clump.outName), "All params");
    CFRelease(clump.outName);
}

// Each listed preset is one CF block, counted from before the instance opens. The array's
// description shows each record, and releasing the array frees all three records with it.
TEST_F(AUTest, FactoryPresetsAreListedAndSelectable) {
    CFIndex blocks = StandinCFLiveBlockCount();
    auto unit = openInstance();
    CFArrayRef presets = nullptr;
    ASSERT_EQ(unit->get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), 0);
    ASSERT_EQ(CFArrayGetCount(presets), 3);
    const char* names[] = {"Default", "Quiet", "Loud"};
    for (CFIndex i = 0; i < 3; ++i) {
        // Array values are AUPreset records numbered in build order.
        auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        EXPECT_EQ(preset->presetNumber, i);
        EXPECT_EQ(textOf(preset->presetName), names[i]);
    }
    CFStringRef description = CFCopyDescription(presets);
    EXPECT_NE(textOf(description).find("AUPreset:\npreset number = 2\npreset name = Loud"), std::string::npos);
    CFRelease(description);
    EXPECT_EQ(StandinCFLiveBlockCount(), blocks + 3);
    CFRelease(presets);
    EXPECT_EQ(StandinCFLiveBlockCount(), blocks) << "the records go with the array";

    AUPreset loud{2, nullptr};
    // PresentPreset 2 loads Loud, whose normalized gain is 0.75, so the parameter reads 0.75.
    ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, loud), 0);
    float value = 0;
    ASSERT_EQ(unit->getParameter(kGain, &value), 0);
    EXPECT_EQ(value, 0.75f);
    AUPreset current{};
    ASSERT_EQ(unit->get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, current), 0);
    EXPECT_EQ(current.presetNumber, 2);
    EXPECT_EQ(textOf(current.presetName), "Loud");
    // The current preset's name comes back owned by the caller.
    CFRelease(current.presetName);
    AUPreset outside{3, nullptr};
    // Setting a number outside 0..2 returns success yet keeps preset 2 current.
    EXPECT_EQ(unit->set(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, outside), 0);
    ASSERT_EQ(unit->get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, current), 0);
    EXPECT_EQ(current.presetNumber, 2) << "a number outside the bank changes nothing";
    CFRelease(current.presetName);
}

// Two records are the same preset when both the number and the name agree: {0, "A"} is not {1, "A"}.
// (An instance is open, as whenever a host holds the records: it has bound the platform's calls.)
TEST_F(AUTest, PresetRecordsAreEqualWhenNumberAndNameAgree) {
    auto unit = openInstance();
    CFStringRef a1 = CFStringCreateWithCString(nullptr, "A", kCFStringEncodingUTF8);
    CFStringRef a2 = CFStringCreateWithCString(nullptr, "A", kCFStringEncodingUTF8); // another object, same text
    CFStringRef b = CFStringCreateWithCString(nullptr, "B", kCFStringEncodingUTF8);
    // Wraps a number and a name into a record; only those two fields differ between rows.
    auto record = [](SInt32 number, CFStringRef name) { return CFAUPreset{{number, name}, 0, nullptr, 1}; };
    struct Row {
        CFAUPreset x, y;
        bool equal;
    };
    const Row rows[] = {
        {record(0, a1), record(1, a2), false},
        {record(1, a1), record(1, a2), true},
        {record(1, a1), record(1, a1), true},
        {record(1, a1), record(1, b), false},
        {record(0, a1), record(1, b), false},
    };
    // Each pair is checked both ways round, and names are compared by text, as the second row
    // shows with two objects holding the same text.
    for (const Row& r : rows) {
        EXPECT_EQ(bool(CFAUPresetArrayEqualCallBack(&r.x, &r.y)), r.equal)
            << "{" << r.x.preset.presetNumber << ", " << textOf(r.x.preset.presetName) << "} and {"
            << r.y.preset.presetNumber << ", " << textOf(r.y.preset.presetName) << "}";
        EXPECT_EQ(bool(CFAUPresetArrayEqualCallBack(&r.y, &r.x)), r.equal) << "either way round";
    }
    for (CFStringRef s : {a1, a2, b}) CFRelease(s);
}

TEST_F(AUTest, TheHostIdentifierNamesTheDAW) {
    auto unit = openInstance();
    CFStringRef name = CFStringCreateWithCString(nullptr, "Logic Pro X", kCFStringEncodingUTF8);
    AUHostVersionIdentifier identifier{name, 0x0A000000};
    // The host name given here is matched to DAW::logic.
    ASSERT_EQ(unit->set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, identifier), 0);
    EXPECT_EQ(clientOf(*unit).getDAW(), DAW::logic);
    CFRelease(name);
    AUHostVersionIdentifier bad{nullptr, 0};
    // A record with no name is refused, and the DAW found before is kept.
    EXPECT_EQ(unit->set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, bad),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(clientOf(*unit).getDAW(), DAW::logic);
}

// Fast dispatch hands out direct procs for get parameter, set parameter and render only to
// component-manager instances. The procs take the instance storage, not the unit handle.
TEST_F(AUTest, FastDispatchIsOfferedToComponentManagerInstancesOnly) {
    auto component = openInstance(EntryPath::audioComponent);
    void* proc = nullptr;
    EXPECT_EQ(component->get(kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, kAudioUnitRenderSelect, proc),
              kAudioUnitErr_InvalidElement);

    auto unit = openInstance(EntryPath::componentManager);
    AudioUnitGetParameterProc get = nullptr;
    AudioUnitSetParameterProc set = nullptr;
    AudioUnitRenderProc render = nullptr;
    ASSERT_EQ(unit->get(kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, kAudioUnitGetParameterSelect, get), 0);
    ASSERT_EQ(unit->get(kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, kAudioUnitSetParameterSelect, set), 0);
    ASSERT_EQ(unit->get(kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, kAudioUnitRenderSelect, render), 0);
    // A selector other than the three offered is an invalid element.
    EXPECT_EQ(unit->get(kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, 3, proc), kAudioUnitErr_InvalidElement);
    void* storage = GetComponentInstanceStorage(unit->unit());
    ASSERT_EQ(set(storage, kGain, 0, 0, 0.25f, 0), 0);
    float value = 0;
    ASSERT_EQ(get(storage, kGain, 0, 0, &value), 0);
    // Written through the fast set proc and read back through the fast get proc.
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(get(storage, 42, 0, 0, &value), kAudioUnitErr_InvalidParameter);

    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    BufferList out(2);
    out.set(0, left.data(), 64);
    out.set(1, right.data(), 64);
    AudioTimeStamp ts = sampleTime(0);
    AudioUnitRenderActionFlags flags = 0;
    // One render through the fast proc runs one engine slice; with no callback the input is
    // silent.
    ASSERT_EQ(render(storage, &flags, &ts, 0, 64, out.list()), 0);
    EXPECT_EQ(clientOf(*unit).processCalls.load(), 1);
    EXPECT_EQ(left[10], 0.0f) << "nothing feeds the input: the engine hears silence";
    // Two inputs reach the engine, matching the unset stereo input bus.
    EXPECT_EQ(clientOf(*unit).lastHostReset.numInputs, 2);
}

} // namespace
} // namespace mivra::testutil
