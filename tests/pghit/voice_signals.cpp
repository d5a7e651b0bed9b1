/*
 * Generates the shifter tests' input signals from fixed formulas and fixed seeds, so each one
 * comes out the same on every run. The generators work in double precision on one channel. Tones,
 * a sung vowel, clicks and music are computed, faded with fadeEnds or scaled with scaledToPeak,
 * converted to float, and made stereo by stereoImage. Speech runs espeak-ng into a temporary WAV,
 * which readMonoWav parses; the samples are resampled with a polyphase windowed sinc, padded,
 * scaled and returned mono. hashSamples chains a 64-bit FNV-1a over the sample bits so that
 * outputs can be compared exactly.
 */
#include "voice_signals.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

// The process environment, passed on unchanged to espeak-ng by posix_spawnp.
extern char** environ;

namespace pghit::testutil {

namespace {

constexpr double kRightGain = 0.70794578438413791; // -3 dB
// At 48 kHz the 0.25 ms delay rounds to 12 samples.
constexpr double kRightDelaySeconds = 0.00025;
constexpr double kFadeSeconds = 0.01;
constexpr double kPeak = 0.5;

// Uniform and normal deviates from a 32-bit linear congruential generator: the same on every
// machine and library.
struct Random {
    // The state wraps modulo 2^32 through unsigned overflow. Adding 0.5 before scaling by 2^-32
    // keeps uniform strictly inside (0, 1), so the logarithm in normal stays finite. Each normal
    // call uses two uniforms and keeps one Box–Muller output.
    uint32_t state;
    double uniform() { // (0, 1)
        state = state * 1664525u + 1013904223u;
        return (double(state) + 0.5) * 0x1p-32;
    }
    double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform()); }
};

// A raised-cosine fade of n samples, applied mirrored at both ends. n is capped at half the length
// so the two fades never overlap. For n = 4 the gains are 0, 0.146, 0.5 and 0.854, which leaves
// the first and last samples at 0.
void fadeEnds(std::vector<double>& x, size_t n) {
    n = std::min(n, x.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        double ramp = 0.5 - 0.5 * std::cos(M_PI * double(i) / double(n));
        x[i] *= ramp;
        x[x.size() - 1 - i] *= ramp;
    }
}

std::vector<double> scaledToPeak(std::vector<double> x, double peak) {
    double largest = 0.0;
    for (double v : x) largest = std::max(largest, std::fabs(v));
    // An all-zero signal is returned as it is instead of being divided by zero.
    if (largest > 0.0)
        for (double& v : x) v *= peak / largest;
    return x;
}

std::vector<float> toFloat(const std::vector<double>& x) { return {x.begin(), x.end()}; }

// Sung "ah": formant centre (Hz), bandwidth (Hz) and level.
struct Formant {
    double centre, bandwidth, level;
};
constexpr Formant kVowelFormants[] = {{700, 110, 1.0}, {1220, 120, 0.45}, {2600, 160, 0.25}, {3300, 250, 0.1}};
constexpr double kVowelNotes[] = {196.0, 220.0, 261.63, 246.94, 220.0};
constexpr double kNoteSeconds = 0.8, kGapSeconds = 0.12;
constexpr double kVibratoHz = 5.5, kVibratoCents = 35.0;
constexpr double kHighestHarmonicHz = 10000.0;

// Each formant adds level / √(1 + x²), where x is the distance from the centre in half-bandwidths.
// That gives the full level at the centre and level/√2 one half-bandwidth away.
double vowelLevel(double f) {
    double level = 0.0;
    for (const Formant& formant : kVowelFormants) {
        double x = (f - formant.centre) / (0.5 * formant.bandwidth);
        level += formant.level / std::sqrt(1.0 + x * x);
    }
    return level;
}

// The layout is gap, note, gap, note, …, gap, with notes clamped to 1 to 5. The phase accumulates
// per sample so that the vibrato bends the pitch without jumps. The vibrato depth ramps in over
// the first 0.3 s, offset by n radians per note, and the whole result is scaled to a peak of 0.5.
std::vector<double> sungVowelMono(double sampleRate, int notes) {
    notes = std::clamp(notes, 1, int(std::size(kVowelNotes)));
    const size_t noteFrames = size_t(kNoteSeconds * sampleRate), gap = size_t(kGapSeconds * sampleRate);
    std::vector<double> x(gap + size_t(notes) * (noteFrames + gap), 0.0);
    size_t at = gap;
    for (int n = 0; n < notes; ++n) {
        double phase = 0.0;
        std::vector<double> note(noteFrames, 0.0);
        for (size_t i = 0; i < noteFrames; ++i) {
            double t = double(i) / sampleRate;
            double cents = kVibratoCents * std::min(1.0, t / 0.3) * std::sin(2.0 * M_PI * kVibratoHz * t + n);
            double f0 = kVowelNotes[n] * std::exp2(cents / 1200.0);
            phase += 2.0 * M_PI * f0 / sampleRate;
            // The harmonic count follows f0: at 196 Hz, 51 harmonics stay below 10 kHz (51 · 196 =
            // 9996). Each is weighted by the vowel envelope over k².
            for (int k = 1; k * f0 < kHighestHarmonicHz; ++k)
                note[i] += vowelLevel(k * f0) / double(k * k) * std::sin(k * phase);
        }
        fadeEnds(note, size_t(0.02 * sampleRate)); // a singer's onset and release
        std::copy(note.begin(), note.end(), x.begin() + long(at));
        at += noteFrames + gap;
    }
    return scaledToPeak(std::move(x), kPeak);
}

// Tone k starts at 0.7·k radians. The tones are summed without normalising, so m tones can peak at
// m·level.
std::vector<double> toneMix(const std::vector<double>& frequencies, double sampleRate, double seconds,
                            double level) {
    std::vector<double> x(size_t(seconds * sampleRate), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t k = 0; k < frequencies.size(); ++k)
            x[i] += level * std::sin(2.0 * M_PI * frequencies[k] * double(i) / sampleRate + 0.7 * double(k));
    fadeEnds(x, size_t(kFadeSeconds * sampleRate));
    return x;
}

// Band-limited resampling by a windowed sinc (48 taps, Blackman window), one table of taps
// per phase of the exact rational ratio.
std::vector<double> resample(const std::vector<double>& x, int sourceRate, int rate) {
    // Example: 22050 to 48000 Hz gives gcd 150, up = 320, down = 147, so output n reads input
    // position n·147/320. The cutoff is 0.95 of the lower Nyquist frequency.
    const int common = std::gcd(sourceRate, rate);
    const int up = rate / common, down = sourceRate / common; // output n sits at input n down / up
    constexpr int kHalfTaps = 24;
    const double cutoff = 0.95 * std::min(1.0, double(rate) / double(sourceRate));
    std::vector<double> taps(size_t(up) * 2 * kHalfTaps);
    for (int phase = 0; phase < up; ++phase) {
        const double fraction = double(phase) / double(up);
        for (int k = 0; k < 2 * kHalfTaps; ++k) {
            double d = double(k - kHalfTaps + 1) - fraction; // tap position relative to the output time
            double u = d / (kHalfTaps + 1);
            // d stays within ±25 over the 48 taps, so |u| < 1. The Blackman window is 1 at u = 0
            // and falls to 0 at u = ±1. Scaling by cutoff keeps the passband gain near 1.
            double window = 0.42 + 0.5 * std::cos(M_PI * u) + 0.08 * std::cos(2.0 * M_PI * u);
            double sinc = d == 0.0 ? 1.0 : std::sin(M_PI * cutoff * d) / (M_PI * cutoff * d);
            taps[size_t(phase) * 2 * kHalfTaps + size_t(k)] = cutoff * sinc * window;
        }
    }
    // The product is taken in 64 bits: 6 s at 22050 Hz is 132300 samples, and times 48000 that is
    // about 6.35e9, past the 32-bit range.
    const size_t outCount = size_t(int64_t(x.size()) * rate / sourceRate);
    std::vector<double> out(outCount, 0.0);
    for (size_t n = 0; n < outCount; ++n) {
        // position counts in 1/up input samples. base is its whole part and position % up selects
        // the phase's tap table. Taps reaching before the start or past the end of x count as
        // zero.
        const int64_t position = int64_t(n) * down;
        const int64_t base = position / up;
        const double* tap = &taps[size_t(position % up) * 2 * kHalfTaps];
        double sum = 0.0;
        for (int k = 0; k < 2 * kHalfTaps; ++k) {
            int64_t j = base + k - kHalfTaps + 1;
            if (j >= 0 && j < int64_t(x.size())) sum += x[size_t(j)] * tap[k];
        }
        out[n] = sum;
    }
    return out;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "voice signals: %s\n", message.c_str());
    std::exit(1);
}

// Each char is cast to uint8_t first so that bytes above 127 are not sign-extended.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// 16-bit mono PCM WAV: the samples (scaled to [-1, 1)) and the rate.
std::vector<double> readMonoWav(const std::string& path, int& rate) {
    // Walks the RIFF chunks from byte 12 on and returns the samples of the first data chunk after
    // a format chunk. The format must be PCM (tag 1), one channel and 16 bits. A data chunk met
    // before any format chunk is skipped.
    std::ifstream file(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        fail("espeak-ng wrote no WAV file");
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        // The size is clamped to the bytes that remain, so a truncated file cannot be read past
        // its end. Odd-sized chunks are followed by one pad byte.
        const size_t size = std::min<size_t>(le32(b, at + 4), b.size() - at - 8);
        if (id == "fmt " && size >= 16) {
            if (le16(b, at + 8) != 1 || le16(b, at + 10) != 1 || le16(b, at + 22) != 16)
                fail("espeak-ng wrote a WAV that is not 16-bit mono PCM");
            rate = int(le32(b, at + 12));
            format = true;
        } else if (id == "data" && format) {
            std::vector<double> x(size / 2);
            for (size_t i = 0; i < x.size(); ++i) x[i] = int16_t(le16(b, at + 8 + 2 * i)) / 32768.0;
            return x;
        }
        at += 8 + size + (size & 1);
    }
    fail("espeak-ng wrote a WAV without samples");
}

} // namespace

const char* const kSpokenPhrase =
    "Shift the voice a little higher, then bring it back down again; every word should keep its place.";

Stereo stereoImage(const std::vector<float>& mono, double sampleRate) {
    // The right channel has the left's length: its first `delay` samples are 0, and the last
    // `delay` mono samples never reach it.
    const size_t delay = size_t(std::lround(kRightDelaySeconds * sampleRate));
    Stereo out(2, std::vector<float>(mono.size(), 0.0f));
    for (size_t i = 0; i < mono.size(); ++i) {
        out[0][i] = mono[i];
        if (i >= delay) out[1][i] = float(double(mono[i - delay]) * kRightGain);
    }
    return out;
}

Stereo tones(const std::vector<double>& frequencies, double sampleRate, double seconds, double level) {
    return stereoImage(toFloat(toneMix(frequencies, sampleRate, seconds, level)), sampleRate);
}

Stereo sungVowel(double sampleRate, int notes) {
    return stereoImage(toFloat(sungVowelMono(sampleRate, notes)), sampleRate);
}

Stereo clickTrain(double sampleRate, double seconds) {
    // 2 ms of seeded noise with a 0.3 ms decay, scaled to a peak of 0.8. Bursts fall every 0.25 s
    // while t + 0.25 ≤ seconds, so 1 s gives bursts at 0.25, 0.5 and 0.75.
    Random random{7};
    const size_t n = size_t(0.002 * sampleRate);
    std::vector<double> burst(n);
    for (size_t i = 0; i < n; ++i) burst[i] = random.normal() * std::exp(-double(i) / (0.0003 * sampleRate));
    burst = scaledToPeak(std::move(burst), 0.8);
    std::vector<double> x(size_t(seconds * sampleRate), 0.0);
    for (double t = 0.25; t + 0.25 <= seconds; t += 0.25) {
        const size_t at = size_t(std::lround(t * sampleRate));
        for (size_t i = 0; i < n && at + i < x.size(); ++i) x[at + i] += burst[i];
    }
    return stereoImage(toFloat(x), sampleRate);
}

Stereo music(double sampleRate, double seconds) {
    // The vowel is looped by index modulo its length and added over a three-note chord and
    // Gaussian noise of deviation 0.003. The sum is not rescaled.
    Random random{11};
    const std::vector<double> voice = sungVowelMono(sampleRate, int(std::size(kVowelNotes)));
    std::vector<double> x = toneMix({110.0, 164.81, 220.0}, sampleRate, seconds, 0.08);
    for (size_t i = 0; i < x.size(); ++i) x[i] += 0.6 * voice[i % voice.size()] + 0.003 * random.normal();
    return stereoImage(toFloat(x), sampleRate);
}

std::vector<float> speech(const std::string& text, double sampleRate) {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/corvane-speech-XXXXXX";
    if (mkdtemp(folder) == nullptr) fail("cannot make a temporary folder");
    const std::string path = std::string(folder) + "/speech.wav";
    // A fixed program and arguments, no shell: the text is one argument.
    std::vector<std::string> args = {"espeak-ng", "-v", "en", "-s", "150", "-w", path, text};
    std::vector<char*> argv;
    // data() gives writable pointers into args, which must outlive the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0)
        fail("cannot run espeak-ng (tools/setup installs it)");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("espeak-ng failed");
    int sourceRate = 0;
    std::vector<double> spoken = readMonoWav(path, sourceRate);
    // The WAV and its folder are removed once read.
    std::remove(path.c_str());
    rmdir(folder);
    if (sourceRate <= 0 || spoken.empty()) fail("espeak-ng spoke nothing");

    // The target rate is truncated to an integer for the rational ratio.
    std::vector<double> x = resample(spoken, sourceRate, int(sampleRate));
    const size_t pad = size_t(0.1 * sampleRate);
    x.insert(x.begin(), pad, 0.0);
    x.insert(x.end(), pad, 0.0);
    return toFloat(scaledToPeak(std::move(x), kPeak));
}

// FNV-1a over each float's four bytes, lowest first. Hashing bit patterns tells apart values that
// compare equal, such as 0 and -0. Passing the hash in chains channels into one value.
uint64_t hashSamples(const float* x, size_t count, uint64_t hash) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

uint64_t hashSamples(const Stereo& x) {
    // The FNV-1a 64-bit offset basis. The channels are hashed in order, so swapping them changes
    // the result.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::vector<float>& channel : x) hash = hashSamples(channel.data(), channel.size(), hash);
    return hash;
}

} // namespace pghit::testutil
