#pragma once
// The host side of the validation suite: the plug-in library opened as a DAW opens it (dlopen,
// then `mivraAUComponentFactoryFunction`), driven only through the Audio Unit calls: formats,
// host blocks fed through an input callback, parameters, presets and saved state.
//
// Every check runs in rounds, each with a seed that decides everything random in it. The short
// configuration (what CI runs) plays one round per check with a fixed seed; the long one
// (CORVANE_VALIDATION_LONG=1, the ctest tests labelled `long`) plays rounds with random seeds until
// the check's time is up (CORVANE_VALIDATION_SECONDS, 50 by default: about ten minutes for the
// twelve random checks). Each
// round prints its seed before it starts and every failure inside it names the seed, so a crash
// or a failed expectation is replayed alone with CORVANE_VALIDATION_SEED=<seed>.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/auhost.h"

namespace validation {

// A deterministic generator (splitmix64): one seed replays a round exactly.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();          // [0, 1)
    int below(int n);          // [0, n)
    float sample();            // [-1, 1)
    bool chance(double p) { return uniform() < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[size_t(below(int(items.size())))];
    }

private:
    uint64_t state_;
};

// Whether this is the long configuration (CORVANE_VALIDATION_LONG set, and not 0).
bool isLongRun();

// Runs `round` once per seed of the configuration (see the top of this file); stops at the first
// round that failed.
void runRounds(const std::function<void(Rng&)>& round);

// ---- Signals ------------------------------------------------------------------------------------

// One vector of samples per channel.
using Signal = std::vector<std::vector<float>>;

Signal makeSignal(int channels, size_t frames, float value = 0.0f);
// Uniform white noise of the given peak.
Signal noise(Rng& rng, int channels, size_t frames, float peak = 0.5f);
float peakOf(const Signal& signal);
double rmsOf(const Signal& signal, size_t from = 0);

// No not-a-number, no infinity and no subnormal anywhere; a failure names the first offender.
::testing::AssertionResult isClean(const Signal& output);
// The same for frames [from, from + frames) only.
::testing::AssertionResult isClean(const Signal& output, size_t from, size_t frames);
// Finite everywhere and every sample's magnitude below `ceiling`.
::testing::AssertionResult isFiniteBelow(const Signal& output, float ceiling);

// ---- The plug-in --------------------------------------------------------------------------------

// The library, loaded once per process.
const host::PluginEntryPoints& corvane();

// A CoreFoundation object owned by the test.
struct CFReleaser {
    void operator()(const void* object) const;
};
using CFHolder = std::unique_ptr<const void, CFReleaser>;

std::string textOf(CFStringRef string);

// One instance of the plug-in with its host: an input callback that hands out the signal being
// processed, time stamps that advance with every block, and host buffers per block.
class Instance {
public:
    explicit Instance(host::EntryPath path = host::EntryPath::audioComponent);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    host::AudioUnitInstance& unit() { return unit_; }
    host::AudioUnitInstance* operator->() { return &unit_; }

    // Input and output bus 0 at `channels` and `rate`; the first refusal's status, else 0.
    OSStatus setFormat(int channels, double rate);
    OSStatus setMaxFrames(UInt32 frames);
    int channels() const { return channels_; }
    // How often the plug-in pulled its input.
    int pulls() const { return pulls_; }
    double sampleRate() const { return sampleRate_; }

    // One host block: frames [at, at + frames) of `input` in, the same frames of `output` out
    // (one host buffer per channel of `output`, written in place, so a refused block can be seen
    // to leave them alone). With `allocations`, the allocations of the render call itself.
    OSStatus renderBlock(const Signal& input, Signal& output, size_t at, UInt32 frames,
                         size_t* allocations = nullptr);
    // The whole signal in host blocks of `block` frames (the last one shorter). Any status but 0
    // fails the test.
    Signal process(const Signal& input, UInt32 block);

    // ---- Parameters, through the host's calls ---------------------------------------------------
    int numParameters();
    // The parameter with this name; fails the test and answers 0 when there is none.
    UInt32 parameterNamed(const char* name);
    float parameter(UInt32 id);
    void setParameter(UInt32 id, float value);
    std::vector<float> parameterValues();
    // The plug-in's text of `value` (of the current value when null), and back.
    OSStatus textOfValue(UInt32 id, const float* value, std::string& text);
    OSStatus valueOfText(UInt32 id, const std::string& text, float& value);

    // ---- Presets and state ----------------------------------------------------------------------
    struct Preset {
        int number;
        std::string name;
    };
    std::vector<Preset> factoryPresets();
    Preset presentPreset();
    // The class-info dictionary; null (and a failed test) when the plug-in refuses.
    CFHolder saveState();
    OSStatus restoreState(const CFHolder& state);

    // ---- Latency --------------------------------------------------------------------------------
    double latencySeconds();
    // The latency in samples at the current rate.
    long latencySamples();
    // The delay of the dry path, measured with an impulse while "Enabled" is off (the plug-in then
    // plays its input delayed by the reported latency); -1 when no impulse came out or it was not
    // exactly the input's.
    long measureDryDelay();

private:
    static OSStatus feed(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                         AudioBufferList* list);

    host::AudioUnitInstance unit_;
    const Signal* input_ = nullptr;
    size_t inputAt_ = 0;
    double sampleTime_ = 0.0;
    int pulls_ = 0;
    int channels_ = 2;
    double sampleRate_ = 44100.0;
};

// The bytes of the state chunk inside a saved state ("data"); empty when it has none.
std::vector<uint8_t> chunkOf(const CFHolder& state);

// The sample rates and host block sizes a DAW uses.
inline const std::vector<double> kSampleRates = {22050, 44100, 48000, 88200, 96000, 176400, 192000};
inline const std::vector<UInt32> kHostBlocks = {1, 31, 64, 128, 256, 512, 1023, 4096};

} // namespace validation
