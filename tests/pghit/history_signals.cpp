#include "history_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "signal_tools.h"

namespace pghit::testutil {

namespace {

constexpr double kAt = 0.5;           // the disturbance starts here (s); the tone has settled
constexpr double kLaterStart = 0.37;  // a tone that starts this late (s)
// The level is compared from this long after the end (s). Without a formant shift the shifter
// keeps nothing that follows the level for more than a few frames. With one, its envelope follows
// at about 54 dB a second, and a passage at 1e7 stands 146 dB over the tone: 3 s leave 0.4 dB.
constexpr double kForget = 1.0, kForgetEnvelope = 3.5;
constexpr double kMeasured = 0.5; // over this long (s)
constexpr double kToneLevel = 0.5;    // the sum of the two tones' amplitudes

// When the disturbance is over, in seconds from the start.
double endOf(Disturbance d) {
    switch (d) {
    case Disturbance::gap5ms: return kAt + 0.005;
    case Disturbance::gap100ms: return kAt + 0.1;
    case Disturbance::laterStart: return kLaterStart;
    case Disturbance::samplePair: return kAt;
    case Disturbance::burst: return kAt + 0.02;
    case Disturbance::none:
    case Disturbance::passage: break;
    }
    return kAt + 1.0; // the longest: the passage
}

// Silences samples [begin, end) of x.
void zero(std::vector<float>& x, size_t begin, size_t end) { std::fill(x.begin() + long(begin), x.begin() + long(end), 0.0f); }

} // namespace

void disturb(std::vector<float>& x, Disturbance d, double sampleRate) {
    const size_t at = size_t(kAt * sampleRate);
    auto samples = [&](double seconds) { return size_t(seconds * sampleRate); };
    switch (d) {
    case Disturbance::none: break;
    case Disturbance::gap5ms: zero(x, at, at + samples(0.005)); break;
    case Disturbance::gap100ms: zero(x, at, at + samples(0.1)); break;
    case Disturbance::laterStart: zero(x, 0, samples(kLaterStart)); break;
    case Disturbance::samplePair:
        x[at] = 1e6f;
        x[at + 1] = -1e6f;
        break;
    case Disturbance::burst: {
        // White noise at 1e5 (uniform, from a fixed linear congruential sequence) over the tone.
        uint32_t state = 1;
        for (size_t i = at; i < at + samples(0.02); ++i) {
            state = state * 1664525u + 1013904223u;
            x[i] += float(1e5 * (2.0 * (double(state) + 0.5) * 0x1p-32 - 1.0));
        }
        break;
    }
    case Disturbance::passage:
        // The tone itself, 1e7 at its peaks, for a second.
        for (size_t i = at; i < at + samples(1.0); ++i) x[i] *= float(1e7 / kToneLevel);
        break;
    }
}

const Disturbance kDisturbances[6] = {Disturbance::gap5ms,     Disturbance::gap100ms, Disturbance::laterStart,
                                      Disturbance::samplePair, Disturbance::burst,    Disturbance::passage};

const char* nameOf(Disturbance d) {
    switch (d) {
    case Disturbance::none: return "none";
    case Disturbance::gap5ms: return "gap 5 ms";
    case Disturbance::gap100ms: return "gap 100 ms";
    case Disturbance::laterStart: return "later start";
    case Disturbance::samplePair: return "pair +-1e6";
    case Disturbance::burst: return "burst 1e5";
    case Disturbance::passage: return "passage 1e7";
    }
    return "?";
}

const char* nameOf(Disturbed d) {
    switch (d) {
    case Disturbed::left: return "left";
    case Disturbed::right: return "right";
    case Disturbed::both: return "both";
    }
    return "?";
}

std::string nameOf(const HistoryCase& c) {
    auto signedText = [](float v) { return (v < 0 ? "-" : "+") + std::to_string(int(std::fabs(v))); };
    return std::to_string(c.sampleRate) + " Hz " + (c.channels == 1 ? "mono" : "stereo") + ", pitch " +
           signedText(c.semitones) + ", formant " + signedText(c.formantSemitones);
}

Span measuredSpan(const HistoryCase& c, Disturbance d) {
    const double from = endOf(d) + (c.formantSemitones != 0.0f ? kForgetEnvelope : kForget);
    return {size_t(from * c.sampleRate), size_t((from + kMeasured) * c.sampleRate)};
}

Stereo historyInput(const HistoryCase& c, Disturbance d, Disturbed where, double tailSeconds) {
    const double sr = c.sampleRate;
    const size_t frames = measuredSpan(c, d).to + size_t(tailSeconds * sr);
    Stereo x(size_t(c.channels), std::vector<float>(frames));
    for (size_t ch = 0; ch < x.size(); ++ch) {
        const double low = ch == 0 ? 0.3 : 0.2, high = kToneLevel - low;
        for (size_t i = 0; i < frames; ++i)
            x[ch][i] = float(low * std::sin(2.0 * M_PI * 220.0 * double(i) / sr) +
                             high * std::sin(2.0 * M_PI * 347.0 * double(i) / sr));
        if ((int(where) >> ch) & 1) disturb(x[ch], d, sr);
    }
    return x;
}

double levelDb(const std::vector<float>& x, Span span) {
    double sum = 0.0;
    for (size_t i = span.from; i < span.to; ++i) sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / double(span.to - span.from) + 1e-30);
}

Stereo shiftHistory(const HistoryCase& c, const Stereo& input, float stereoLink) {
    constexpr int kSlice = 128;
    const PitchShifter::VoiceInfo voice = voiceFor(c.semitones, c.formantSemitones);
    const PitchShifter::QualitySettings quality = chainQuality(1);
    PitchShifter shifter;
    shifter.initialize(float(c.sampleRate), c.channels, kSlice);
    shifter.prepare(quality);
    const size_t frames = input[0].size();
    Stereo out(input.size(), std::vector<float>(frames));
    bool ready = false;
    for (size_t pos = 0; pos < frames; pos += kSlice) {
        const int n = int(std::min(frames - pos, size_t(kSlice)));
        const float* in[2] = {input[0].data() + pos, input.back().data() + pos};
        shifter.nextBuffer(in, n, {&voice, 1}, stereoLink, quality, false, ready, 0, 0, nullptr, 0, 20.0f, 20000.0f);
        for (size_t ch = 0; ch < out.size(); ++ch)
            std::copy_n(shifter.voiceOutput(0, int(ch)), n, out[ch].begin() + long(pos));
    }
    return out;
}

} // namespace pghit::testutil
