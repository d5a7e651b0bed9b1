/*
 * Implements the shared measurements and setup for the pitch-shifting tests. logSpectrum turns a
 * signal into a Hann-windowed log power spectrum, and peakFrequency picks its strongest bin in a
 * range and refines it by a parabola through the log levels. voiceFor and chainQuality build the
 * voice and the quality settings, and shiftMono feeds a mono signal through a fresh shifter slice
 * by slice.
 */
#include "signal_tools.h"

#include <algorithm>

#include "mivra/fft/fft.h"

namespace pghit::testutil {

LogSpectrum logSpectrum(const std::vector<float>& x, double sampleRate) {
    int n = 1;
    while (n < int(x.size()) && n < 65536) n *= 2;
    // Longer input is cut to n samples; shorter input is zero-padded.
    const size_t used = std::min(x.size(), size_t(n));
    std::vector<float> windowed(size_t(n), 0.0f);
    for (size_t i = 0; i < used; ++i)
        windowed[i] = x[i] * float(0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(used)));
    mivra::RFFT fft;
    fft.initialize(n);
    std::vector<mivra::Complex> spectrum(size_t(n / 2 + 1));
    fft.forwardTransform(windowed.data(), spectrum.data());
    LogSpectrum out{std::vector<double>(spectrum.size()), sampleRate / n};
    for (size_t k = 0; k < spectrum.size(); ++k)
        out.level[k] = std::log(double(spectrum[k].re) * spectrum[k].re + double(spectrum[k].im) * spectrum[k].im + 1e-30);
    return out;
}

double peakFrequency(const LogSpectrum& spectrum, double lowHz, double highHz) {
    const std::vector<double>& level = spectrum.level;
    // Needs at least three bins; low and high are clamped into 1 .. last so best − 1 and best + 1
    // exist.
    const int last = int(level.size()) - 2; // the interpolation needs a bin on either side
    const int low = std::clamp(int(std::ceil(lowHz / spectrum.hzPerBin)), 1, last);
    const int high = std::clamp(int(highHz / spectrum.hzPerBin), low, last);
    int best = low;
    for (int k = low; k <= high; ++k)
        if (level[size_t(k)] > level[size_t(best)]) best = k;
    double a = level[size_t(best - 1)], b = level[size_t(best)], c = level[size_t(best + 1)];
    // Vertex of the parabola through the three log levels: a = c gives offset 0, and the offset
    // stays within ±0.5 while b is the maximum.
    double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (best + offset) * spectrum.hzPerBin;
}

double peakFrequency(const std::vector<float>& x, double sampleRate) {
    LogSpectrum spectrum = logSpectrum(x, sampleRate);
    return peakFrequency(spectrum, 0.0, sampleRate / 2);
}

PitchShifter::VoiceInfo voiceFor(float semitones, float formantSemitones) {
    PitchShifter::VoiceInfo voice;
    // long double keeps the ratio exact where it can be: 12 semitones gives exactly 2.
    float ratio = float(std::exp2((long double)semitones / 12.0L));
    voice.pitchRatio[0] = ratio;
    voice.pitchRatio[1] = ratio;
    voice.formantRatio = float(std::exp2((long double)formantSemitones / 12.0L));
    voice.formantAmount = 1.0f;
    return voice;
}

PitchShifter::QualitySettings chainQuality(int engine) {
    PitchShifter::QualitySettings q;
    q.overlap = 3;
    q.tolerance = 0.00012f;
    q.synthesisSeconds = 0.017278f;
    q.fftSizeFactor = 1.0f;
    q.octaveGainDb = -6.0f;
    q.tonalBoostDb = 15.0f; // the chain's value for "Tonal Boost" 0
    q.horizontalGainDb = engine == 1 ? -14.233334f : -24.2f;
    q.maxFrequencyHz = engine == 1 ? 21000.0f : 20000.0f;
    q.engine = engine;
    return q;
}

std::vector<float> shiftMono(const std::vector<float>& input, float sampleRate, const PitchShifter::VoiceInfo& voice,
                             const PitchShifter::QualitySettings& quality, int slice) {
    PitchShifter shifter;
    shifter.initialize(sampleRate, 1, slice);
    std::vector<float> out(input.size());
    bool ready = false;
    for (size_t pos = 0; pos < input.size(); pos += size_t(slice)) {
        // The last slice takes whatever is left, so input need not be a multiple of slice.
        int frames = int(std::min(input.size() - pos, size_t(slice)));
        const float* in[1] = {input.data() + pos};
        // No display spectrum is wanted, so `ready` is not used.
        shifter.nextBuffer(in, frames, {&voice, 1}, 0.0f, quality, false, ready, 0, 0, nullptr, 0, 20.0f, 20000.0f);
        std::copy_n(shifter.voiceOutput(0, 0), frames, out.begin() + long(pos));
    }
    return out;
}

} // namespace pghit::testutil
