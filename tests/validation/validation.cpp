/*
 * Implements the host-side helpers: a seeded generator and a round runner that takes its seeds
 * from the environment, signal builders and sample checks, and Instance, which drives one plug-in
 * instance only through Audio Unit properties and calls. renderBlock points the input callback
 * feed at the caller's signal and offset for one render call, and feed copies those same frames
 * into the plug-in's pull buffers; input_ is cleared afterwards, so any pull outside a render gets
 * silence. process chains renderBlock over a whole signal, and measureDryDelay combines process,
 * parameterNamed and the latency property to time an impulse through the switched-off path. State
 * travels as the class-info dictionary, whose "data" entry chunkOf reads.
 */
#include "tests/validation/validation.h"

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/standin/corefoundation.h"
#include "tests/support/allocationcounter.h"

namespace validation {

// ---- Rounds and seeds -----------------------------------------------------------------------------

uint64_t Rng::next() {
    // Advances the state by a fixed odd step, then mixes it with two xor-shift-multiply rounds, so
    // the same seed always replays the same sequence.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and scales them by 2^-53, so every result lies in [0, 1); all bits set
// gives 1 - 2^-53, never 1.
double Rng::uniform() { return double(next() >> 11) * 0x1.0p-53; }

// An n of 1 or less answers 0 without drawing a value, so picking from a one-item vector leaves
// the rest of the sequence unchanged.
int Rng::below(int n) { return n <= 1 ? 0 : int(next() % uint64_t(n)); }

// Maps [0, 1) linearly onto [-1, 1): 0 gives -1, 0.5 gives 0.
float Rng::sample() { return float(2.0 * uniform() - 1.0); }

bool isLongRun() {
    // Read once and cached for the process, so changing the variable after the first call has no
    // effect.
    static const bool longRun = [] {
        const char* text = std::getenv("CORVANE_VALIDATION_LONG");
        // Unset, empty or exactly "0" means short; any other text, even "false" or "00", selects
        // the long configuration.
        return text != nullptr && *text != '\0' && std::strcmp(text, "0") != 0;
    }();
    return longRun;
}

namespace {

// The fixed seed of a check in the short configuration: a hash of its name, so that checks do
// not share their random choices.
uint64_t seedOfName(const std::string& name) {
    // Xors each byte in and then multiplies by a fixed constant, so the seed depends on every
    // character and its order, and the same name gives the same seed on every run.
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : name) h = (h ^ uint8_t(c)) * 0x100000001B3ull;
    return h;
}

double secondsPerCheck() {
    const char* text = std::getenv("CORVANE_VALIDATION_SECONDS");
    // atof answers 0 for text it cannot parse, so garbage, 0 and negative values all fall back to
    // 50 seconds.
    double seconds = text ? std::atof(text) : 50.0;
    return seconds > 0.0 ? seconds : 50.0;
}

} // namespace

void runRounds(const std::function<void(Rng&)>& round) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Built as Suite.Test, the form --gtest_filter takes, so the printed replay command selects
    // this check alone.
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const char* fixed = std::getenv("CORVANE_VALIDATION_SEED");
    auto play = [&](uint64_t seed) {
        // Printed and flushed before the round starts, so the seed is already in the log if the
        // round crashes.
        std::printf("[   SEED   ] %s %llu\n", name.c_str(), static_cast<unsigned long long>(seed));
        std::fflush(stdout);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with " +
                     (isLongRun() ? "CORVANE_VALIDATION_LONG=1 " : "") + "CORVANE_VALIDATION_SEED=" +
                     std::to_string(seed) + " --gtest_filter=" + name + ")");
        Rng rng(seed);
        round(rng);
    };
    if (fixed != nullptr) {
        // A fixed seed overrides both configurations and plays exactly one round; strtoull answers
        // 0 for text that is not a number.
        play(std::strtoull(fixed, nullptr, 10));
        return;
    }
    if (!isLongRun()) {
        // Short configuration: one round with the name's seed, so every run of a check makes the
        // same random choices.
        play(seedOfName(name));
        return;
    }
    std::random_device device;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondsPerCheck());
    int rounds = 0;
    do {
        // Two draws fill the high and low 32 bits of one 64-bit seed.
        play(uint64_t(device()) << 32 | device());
        ++rounds;
    } while (!::testing::Test::HasFailure() && std::chrono::steady_clock::now() < end);
    std::printf("[  ROUNDS  ] %s %d\n", name.c_str(), rounds);
}

// ---- Signals --------------------------------------------------------------------------------------

Signal makeSignal(int channels, size_t frames, float value) {
    // Every channel gets its own vector of `frames` samples, all set to `value`.
    return Signal(size_t(channels), std::vector<float>(frames, value));
}

Signal noise(Rng& rng, int channels, size_t frames, float peak) {
    Signal s = makeSignal(channels, frames);
    for (auto& channel : s)
        for (float& x : channel) x = peak * rng.sample();
    return s;
}

float peakOf(const Signal& signal) {
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (float x : channel) peak = std::max(peak, std::fabs(x));
    return peak;
}

double rmsOf(const Signal& signal, size_t from) {
    double sum = 0.0;
    size_t n = 0;
    for (const auto& channel : signal) {
        for (size_t i = from; i < channel.size(); ++i) sum += double(channel[i]) * channel[i];
        // Only frames from `from` on count: a channel no longer than `from` adds nothing, and when
        // nothing counts at all the answer is 0 instead of a division by zero.
        n += channel.size() > from ? channel.size() - from : 0;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

namespace {

std::string where(size_t channel, size_t frame, float value) {
    char text[96];
    std::snprintf(text, sizeof text, "channel %zu, frame %zu: %g (bits 0x%08x)", channel, frame, double(value),
                  [&] {
                      uint32_t bits;
                      std::memcpy(&bits, &value, 4);
                      return bits;
                  }());
    return text;
}

} // namespace

::testing::AssertionResult isClean(const Signal& output) {
    // An empty signal checks zero frames; otherwise the length of channel 0 is used, and the
    // ranged check clips each channel to its own size.
    return isClean(output, 0, output.empty() ? 0 : output[0].size());
}

::testing::AssertionResult isClean(const Signal& output, size_t from, size_t frames) {
    for (size_t c = 0; c < output.size(); ++c) {
        // The end is clipped to each channel's length, so a range past the end checks only the
        // frames that exist.
        for (size_t i = from; i < std::min(from + frames, output[c].size()); ++i) {
            float x = output[c][i];
            // Zero and normal values pass; the first offender, in channel then frame order, ends
            // the scan.
            switch (std::fpclassify(x)) {
            case FP_NAN:
                return ::testing::AssertionFailure() << "not a number at " << where(c, i, x);
            case FP_INFINITE:
                return ::testing::AssertionFailure() << "infinity at " << where(c, i, x);
            case FP_SUBNORMAL:
                return ::testing::AssertionFailure() << "subnormal at " << where(c, i, x);
            default:
                break;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isFiniteBelow(const Signal& output, float ceiling) {
    for (size_t c = 0; c < output.size(); ++c) {
        for (size_t i = 0; i < output[c].size(); ++i) {
            float x = output[c][i];
            if (!std::isfinite(x)) return ::testing::AssertionFailure() << "not finite at " << where(c, i, x);
            // isfinite has already caught NaN, so this compares only finite values; a magnitude
            // equal to the ceiling already fails.
            if (std::fabs(x) >= ceiling)
                return ::testing::AssertionFailure() << "at or above the ceiling " << ceiling << " at " << where(c, i, x);
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- The plug-in ----------------------------------------------------------------------------------

const host::PluginEntryPoints& corvane() {
    // Loaded on first use and kept for the process; a failed load prints the error and aborts,
    // because no check can run without the library.
    static const host::PluginEntryPoints plugin = [] {
        host::PluginEntryPoints p;
        std::string error;
        if (!host::loadPluginLibrary(CORVANE_PLUGIN_PATH, p, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return p;
    }();
    return plugin;
}

void CFReleaser::operator()(const void* object) const {
    // An empty holder destructs without a release call.
    if (object != nullptr) CFRelease(object);
}

std::string textOf(CFStringRef string) {
    if (string == nullptr) return "";
    char text[512];
    // A failed conversion, including text whose UTF-8 form does not fit in 512 bytes, answers the
    // empty string, the same as a null string.
    if (!CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8)) return "";
    return text;
}

namespace {

// A buffer list as the platform lays it out, on the stack: building one allocates nothing.
struct HostBuffers {
    static constexpr int kMaxBuffers = 8;
    UInt32 count;
    AudioBuffer buffers[kMaxBuffers];
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};
// The buffers must start where AudioBufferList's mBuffers do, so list() can reinterpret the whole
// struct as a list of up to eight buffers.
static_assert(offsetof(HostBuffers, buffers) == offsetof(AudioBufferList, mBuffers));

} // namespace

Instance::Instance(host::EntryPath path) : unit_(corvane(), path) {
    // feed finds this instance through refCon, so the Instance must keep its address while the
    // unit can still pull.
    AURenderCallbackStruct callback{feed, this};
    EXPECT_EQ(unit_.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback), 0);
}

OSStatus Instance::feed(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                        AudioBufferList* list) {
    auto* self = static_cast<Instance*>(refCon);
    // Counts every pull, including any made outside renderBlock.
    ++self->pulls_;
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        auto* out = static_cast<float*>(list->mBuffers[c].mData);
        // Silence when no render is in progress or the plug-in asks for more channels than the
        // input has; otherwise the frames from inputAt_, 4 bytes per float sample.
        if (self->input_ == nullptr || c >= self->input_->size()) {
            std::memset(out, 0, frames * 4);
        } else {
            std::memcpy(out, (*self->input_)[c].data() + self->inputAt_, frames * 4);
        }
    }
    return 0;
}

OSStatus Instance::setFormat(int channels, double rate) {
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        // The same format is set on input and then output bus 0; if input refuses, output is not
        // tried, and channels_ and sampleRate_ keep their old values.
        OSStatus status = unit_.set(kAudioUnitProperty_StreamFormat, scope, 0, host::floatFormat(UInt32(channels), rate));
        if (status != 0) return status;
    }
    channels_ = channels;
    sampleRate_ = rate;
    return 0;
}

OSStatus Instance::setMaxFrames(UInt32 frames) {
    return unit_.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames);
}

OSStatus Instance::renderBlock(const Signal& input, Signal& output, size_t at, UInt32 frames, size_t* allocations) {
    HostBuffers buffers;
    // Channels beyond eight get no host buffer.
    buffers.count = UInt32(std::min<size_t>(output.size(), HostBuffers::kMaxBuffers));
    // One non-interleaved channel per buffer, pointing straight into output at `at`; 32 frames
    // make 128 bytes.
    for (UInt32 c = 0; c < buffers.count; ++c) buffers.buffers[c] = {1, frames * 4, output[c].data() + at};
    input_ = &input;
    // feed reads from these during the render call; they are cleared right after it.
    inputAt_ = at;
    AudioTimeStamp ts{};
    ts.mSampleTime = sampleTime_;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    // The counter covers only the render call, not the buffer and time-stamp setup before it.
    const testsupport::AllocationCounter counter;
    OSStatus status = unit_.render(&flags, &ts, 0, frames, buffers.list());
    if (allocations) *allocations = counter.count();
    input_ = nullptr;
    // The sample time advances only after a successful render, so a refused block is offered again
    // at the same time.
    if (status == 0) sampleTime_ += frames;
    return status;
}

Signal Instance::process(const Signal& input, UInt32 block) {
    const size_t frames = input.empty() ? 0 : input[0].size();
    Signal output = makeSignal(channels_, frames);
    for (size_t at = 0; at < frames; at += block) {
        // The last block takes whatever remains: 1000 frames in blocks of 256 give 256, 256, 256
        // and 232.
        UInt32 n = UInt32(std::min<size_t>(block, frames - at));
        OSStatus status = renderBlock(input, output, at, n);
        if (status != 0) {
            ADD_FAILURE() << "render of " << n << " frames at frame " << at << " answered " << status;
            break;
        }
    }
    return output;
}

int Instance::numParameters() {
    UInt32 size = 0;
    Boolean writable = false;
    EXPECT_EQ(unit_.getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable), 0);
    // The list holds one 4-byte id per parameter, so its size divided by 4 is the count.
    return int(size / 4);
}

UInt32 Instance::parameterNamed(const char* name) {
    // Tries ids 0 up to count - 1, skips any whose info cannot be read, and answers the first id
    // whose C name matches.
    for (int id = 0; id < numParameters(); ++id) {
        AudioUnitParameterInfo info{};
        if (unit_.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, UInt32(id), info) != 0) continue;
        // The returned CF name is released at the end of each pass, whether or not the name
        // matches.
        CFHolder owned(info.cfNameString);
        if (std::strcmp(info.name, name) == 0) return UInt32(id);
    }
    ADD_FAILURE() << "no parameter named " << name;
    return 0;
}

float Instance::parameter(UInt32 id) {
    // Stays -1 if the call does not write a value.
    float value = -1.0f;
    EXPECT_EQ(unit_.getParameter(id, &value), 0) << "parameter " << id;
    return value;
}

void Instance::setParameter(UInt32 id, float value) {
    EXPECT_EQ(unit_.setParameter(id, value), 0) << "parameter " << id;
}

std::vector<float> Instance::parameterValues() {
    std::vector<float> values(static_cast<size_t>(numParameters()));
    for (size_t id = 0; id < values.size(); ++id) values[id] = parameter(UInt32(id));
    return values;
}

OSStatus Instance::textOfValue(UInt32 id, const float* value, std::string& text) {
    AudioUnitParameterStringFromValue record{id, value, nullptr};
    OSStatus status = unit_.get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, record);
    // outString is released after its text has been copied, even when the call failed.
    CFHolder owned(record.outString);
    text = textOf(record.outString);
    return status;
}

OSStatus Instance::valueOfText(UInt32 id, const std::string& text, float& value) {
    CFHolder string(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
    // outValue starts at -1, so a refused conversion that does not write it hands -1 back.
    AudioUnitParameterValueFromString record{id, static_cast<CFStringRef>(string.get()), -1.0f};
    OSStatus status = unit_.get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, record);
    value = record.outValue;
    return status;
}

std::vector<Instance::Preset> Instance::factoryPresets() {
    std::vector<Preset> presets;
    CFArrayRef array = nullptr;
    EXPECT_EQ(unit_.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, array), 0);
    if (array == nullptr) return presets;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(array, i));
        presets.push_back({int(preset->presetNumber), textOf(preset->presetName)});
    }
    // The array is released only after every preset's number and name have been copied out.
    CFRelease(array);
    return presets;
}

Instance::Preset Instance::presentPreset() {
    AUPreset preset{-1, nullptr};
    EXPECT_EQ(unit_.get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
    CFHolder name(preset.presetName);
    return {int(preset.presetNumber), textOf(preset.presetName)};
}

CFHolder Instance::saveState() {
    CFTypeRef state = nullptr;
    // A refusal fails the test and still returns whatever `state` holds: null unless the call
    // wrote it.
    EXPECT_EQ(unit_.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    return CFHolder(state);
}

OSStatus Instance::restoreState(const CFHolder& state) {
    CFTypeRef dict = state.get();
    return unit_.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, dict);
}

std::vector<uint8_t> chunkOf(const CFHolder& state) {
    if (state == nullptr) return {};
    // The chunk sits under the "data" key of the class-info dictionary; a missing key gives empty
    // bytes, the same as a null state.
    CFHolder key(CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8));
    auto data = static_cast<CFDataRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(state.get()), key.get()));
    if (data == nullptr) return {};
    const UInt8* bytes = CFDataGetBytePtr(data);
    return std::vector<uint8_t>(bytes, bytes + CFDataGetLength(data));
}

double Instance::latencySeconds() {
    double seconds = -1.0;
    EXPECT_EQ(unit_.get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, seconds), 0);
    return seconds;
}

long Instance::latencySamples() { return std::lround(latencySeconds() * sampleRate_); }

long Instance::measureDryDelay() {
    const UInt32 enabled = parameterNamed("Enabled");
    const float was = parameter(enabled);
    setParameter(enabled, 0.0f);
    // The gains glide to the switch's setting first, and what the wet path held dies away.
    process(makeSignal(channels_, size_t(0.25 * sampleRate_)), 512);
    // Long enough for an impulse delayed by the reported latency, plus 64 spare frames.
    const size_t frames = size_t(latencySamples()) + 64;
    Signal impulse = makeSignal(channels_, frames);
    for (auto& channel : impulse) channel[0] = 1.0f;
    Signal out = process(impulse, 256);
    // The switch is put back before any checking, so every return below leaves "Enabled" as it
    // was.
    setParameter(enabled, was);
    // Every channel holds exactly one sample, 1.0, at the same frame. The wet gain glides towards 0
    // for ever, so what the wet path still holds may leave a residue near the smallest normal
    // float: below -400 dBFS counts as silence.
    auto sounds = [](float x) { return std::fabs(x) > 1e-20f; };
    long delay = -1;
    for (const auto& channel : out) {
        auto first = std::find_if(channel.begin(), channel.end(), sounds);
        // The first sounding sample must be exactly 1.0 and nothing after it may sound; with a
        // latency of 128, each channel shows 1.0 at frame 128 and silence everywhere else.
        if (first == channel.end() || *first != 1.0f) return -1;
        if (std::any_of(first + 1, channel.end(), sounds)) return -1;
        long at = long(first - channel.begin());
        // Every channel must agree with the first one's frame; with no channels at all, the loop
        // never runs and the answer stays -1.
        if (delay >= 0 && at != delay) return -1;
        delay = at;
    }
    return delay;
}

} // namespace validation
