#include "mivra/fft/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace mivra {
namespace {

// Naive double-precision DFT of a real signal, bins 0..N/2.
std::vector<std::complex<double>> referenceDft(const std::vector<float>& x) {
    size_t n = x.size();
    std::vector<std::complex<double>> out(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> sum = 0;
        for (size_t t = 0; t < n; ++t) sum += double(x[t]) * std::polar(1.0, -2.0 * M_PI * double(k * t % n) / double(n));
        out[k] = sum;
    }
    return out;
}

TEST(RFFT, MatchesNaiveDftAndRoundTrips) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-1, 1);
    for (int n = 2; n <= 1024; n *= 2) {
        std::vector<float> x(n), back(n);
        for (float& v : x) v = dist(rng);
        RFFT fft;
        fft.initialize(n);
        std::vector<Complex> spectrum(n / 2 + 1);
        fft.forwardTransform(x.data(), spectrum.data());
        auto expected = referenceDft(x);
        double err = 0, ref = 0;
        for (int k = 0; k <= n / 2; ++k) {
            err += std::norm(std::complex<double>(spectrum[k].re, spectrum[k].im) - expected[k]);
            ref += std::norm(expected[k]);
        }
        EXPECT_LT(std::sqrt(err / ref), 1e-6 * std::log2(n) + 1e-7) << "N=" << n;
        EXPECT_EQ(spectrum[0].im, 0.0f);
        EXPECT_EQ(spectrum[n / 2].im, 0.0f);
        spectrum[0].im = 123.0f; // ignored by the inverse
        spectrum[n / 2].im = -5.0f;
        fft.reverseTransform(spectrum.data(), back.data());
        for (int i = 0; i < n; ++i) ASSERT_NEAR(back[i], x[i], 1e-5f) << "N=" << n << " i=" << i;
    }
}

} // namespace
} // namespace mivra
