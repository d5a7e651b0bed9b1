#pragma once
// A second of stereo music-like test signal (a few partials and a little noise) for the DSP
// benchmarks, deinterleaved.

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane_bench {

inline std::vector<std::vector<float>> musicLikeStereo(int frames, float sampleRate = 44100.0f) {
    std::vector<std::vector<float>> x(2, std::vector<float>(size_t(frames)));
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        double t = i / double(sampleRate);
        seed = seed * 1664525u + 1013904223u;
        float noise = float(int32_t(seed) * 0x1p-31) * 0.02f;
        x[0][size_t(i)] = float(0.4 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 661 * t)) + noise;
        x[1][size_t(i)] = float(0.3 * std::sin(2 * M_PI * 330 * t + 1) + 0.2 * std::sin(2 * M_PI * 1487 * t)) - noise;
    }
    return x;
}

} // namespace corvane_bench
