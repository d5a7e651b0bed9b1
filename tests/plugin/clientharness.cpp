/*
 * Helpers for driving a client as a host would. Seeded noise, sweeps and noise bursts make
 * repeatable input, and setValue takes plain units. render feeds the input in host-chosen block
 * sizes, and peak measures the result. expectStable chains noiseBursts, render and peak for a
 * given setup.
 */
#include "clientharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mivra/client/params.h"

namespace plugin::testutil {

std::vector<float> noise(size_t frames, float amplitude, uint32_t seed) {
    std::vector<float> out(frames);
    uint32_t s = seed;
    for (float& x : out) {
        // Linear congruential step that wraps mod 2^32. The top 24 bits divided by 2^23 lie in [0,
        // 2), and the shift puts them in [-1, 1). The same seed always gives the same sequence.
        s = s * 1103515245u + 12345u;
        x = amplitude * (float(s >> 8) / float(1 << 23) * 2.0f - 1.0f);
    }
    return out;
}

std::vector<float> sweep(size_t frames, double sampleRate, double f0, double f1, float amplitude) {
    std::vector<float> out(frames);
    const double duration = double(frames) / sampleRate;
    const double k = std::log(f1 / f0);
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / sampleRate;
        // Exponential sweep whose frequency runs from f0 to f1 over the duration. f0 and f1 must
        // be positive and different, because equal ones give k = 0 and a division by zero.
        double phase = 2.0 * M_PI * f0 * duration / k * (std::exp(t / duration * k) - 1.0);
        out[i] = amplitude * float(std::sin(phase));
    }
    return out;
}

void setValue(mivra::Client& client, int index, double value) {
    mivra::Parameter* p = client.param(index);
    double normalized;
    // Float and integer parameters convert plain units themselves. Any other parameter is a
    // switch: non-zero gives 1 and zero gives 0.
    if (auto* f = dynamic_cast<mivra::FloatParameter*>(p))
        normalized = f->toNormalized(value);
    else if (auto* i = dynamic_cast<mivra::IntegerParameter*>(p))
        normalized = i->toNormalized(int(value));
    else
        normalized = value != 0.0 ? 1.0 : 0.0;
    p->setFromHost(normalized);
}

Channels render(mivra::Client& client, const Channels& input, double sampleRate, int maxBlock,
                const std::function<int()>& nextBlock, bool resetFirst) {
    // Takes at most 2 channels (the pointer arrays), and input must be non-empty. nextBlock must
    // return positive sizes, or the loop never advances.
    const int channels = int(input.size());
    const int total = int(input[0].size());
    if (resetFirst) client.resetFromHost(sampleRate, maxBlock, channels, channels);
    Channels out(size_t(channels), std::vector<float>(size_t(total), 0.0f));
    Channels in = input; // the host's buffers are its own
    for (int done = 0; done < total;) {
        // The last block is cut to what remains. For example, 1000 frames in 300-frame blocks end
        // with a block of 100.
        int n = std::min(nextBlock(), total - done);
        float* inPtrs[2];
        float* outPtrs[2];
        for (int c = 0; c < channels; ++c) {
            inPtrs[c] = in[size_t(c)].data() + done;
            outPtrs[c] = out[size_t(c)].data() + done;
        }
        mivra::TimeInfo info;
        info.timeInSamples = done;
        client.processAudioFromHost(inPtrs, channels, outPtrs, channels, n, info, false);
        done += n;
    }
    return out;
}

float peak(const Channels& channels) {
    float p = 0.0f;
    for (const auto& ch : channels)
        for (float x : ch) {
            // Returns at once on a non-finite sample, because std::max with a NaN keeps the old
            // value and would hide it.
            if (!std::isfinite(x)) return std::numeric_limits<float>::infinity();
            p = std::max(p, std::fabs(x));
        }
    return p;
}

Channels noiseBursts(double sampleRate, double seconds) {
    const size_t frames = size_t(sampleRate * seconds);
    Channels in = {noise(frames, 1.0f, 1), noise(frames, 1.0f, 2)};
    const size_t period = size_t(sampleRate * 0.75);
    for (auto& ch : in)
        for (size_t i = 0; i < ch.size(); ++i)
            if (i % period > period / 3) ch[i] = 0.0f;
    return in;
}

void expectStable(double seconds, const std::function<void(mivra::Client&)>& setUp) {
    const double sr = 44100;
    ClientHandle client(createCorvaneClient());
    setUp(*client);
    const Channels out = render(*client, noiseBursts(sr, seconds), sr, 512, fixedBlocks(512));
    const float p = peak(out);
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_LT(p, 3.98f); // +12 dBFS
}

} // namespace plugin::testutil
