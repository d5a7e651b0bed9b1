/*
 * Checks the real FFT against an independent double-precision spectrum for every power of two from
 * 2 to 65536. It also covers round trips, in-place use, exact spectra of simple signals, the
 * absence of allocation after initialize, and bit agreement between the four- and eight-float
 * vector paths. referenceSpectrum builds bins 0..N/2, and relativeRms scores a result as RMS error
 * over RMS of the reference. Buffers shifts every argument one float off its allocation. The
 * expectations show that forwardTransform is unscaled and reverseTransform divides by N, and
 * initialize precedes every transform.
 */
#include "mivra/fft/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "mivra/core/vec.h"
#include "tests/support/allocationcounter.h"

namespace mivra {
namespace {

using cd = std::complex<double>;

// The spectrum of a real signal, bins 0..N/2, in double: a naive DFT up to 4096 points (nothing
// shared with the code under test), a plain radix-2 FFT above.
std::vector<cd> referenceSpectrum(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<cd> roots(n);
    // roots[m] = e^(-2πi·m/N). Both branches index this one table.
    for (size_t m = 0; m < n; ++m) roots[m] = std::polar(1.0, -2.0 * M_PI * double(m) / double(n));
    std::vector<cd> out(n / 2 + 1);
    if (n <= 4096) {
        for (size_t k = 0; k <= n / 2; ++k) {
            cd sum = 0;
            // (k·t) mod N folds the exponent back into the table. Only bins up to N/2 are needed
            // because a real signal's upper bins mirror them.
            for (size_t t = 0; t < n; ++t) sum += x[t] * roots[(k * t) % n];
            out[k] = sum;
        }
        return out;
    }
    std::vector<cd> a(x.begin(), x.end());
    // Bit-reversal permutation: j tracks the bit-reverse of i by a reversed increment that clears
    // the top set bits, then sets the first clear one. Each pair is swapped once, when i < j.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len *= 2)
        for (size_t b = 0; b < n; b += len)
            for (size_t k = 0; k < len / 2; ++k) {
                // A stage of length len uses every (N/len)-th root; for example N = 8, len = 4
                // uses roots 0 and 2.
                cd t = a[b + k + len / 2] * roots[k * (n / len)];
                a[b + k + len / 2] = a[b + k] - t;
                a[b + k] += t;
            }
    std::copy(a.begin(), a.begin() + long(n / 2 + 1), out.begin());
    return out;
}

double relativeRms(const Complex* got, const std::vector<cd>& expected) {
    double err = 0, ref = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
        err += std::norm(cd(got[k].re, got[k].im) - expected[k]);
        ref += std::norm(expected[k]);
    }
    // The error is relative, so one tolerance fits every size and amplitude.
    return std::sqrt(err / ref);
}

double relativeRms(const float* got, const std::vector<double>& expected) {
    double err = 0, ref = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        err += (got[i] - expected[i]) * (got[i] - expected[i]);
        ref += expected[i] * expected[i];
    }
    return std::sqrt(err / ref);
}

// Buffers one float past an aligned start: the transforms must not assume aligned arguments.
struct Buffers {
    // signal() starts at the second of N + 1 floats. The spectrum starts one float in, so its N/2
    // + 1 entries need one more Complex than that.
    explicit Buffers(int n) : samples(size_t(n) + 1), bins(size_t(n) / 2 + 2) {}
    float* signal() { return samples.data() + 1; }
    Complex* spectrum() { return reinterpret_cast<Complex*>(reinterpret_cast<float*>(bins.data()) + 1); }
    std::vector<float> samples;
    std::vector<Complex> bins;
};

class RFFTSize : public ::testing::TestWithParam<int> {
protected:
    // The parameter is log2 N. The tolerance grows with the number of stages, for example 1e-5 at
    // N = 1024.
    int n() const { return 1 << GetParam(); }
    size_t count() const { return size_t(1) << GetParam(); }
    double tolerance() const { return 1e-6 * GetParam(); } // 1e-6 log2 N
};

TEST_P(RFFTSize, ForwardMatchesDoubleReference) {
    std::mt19937 rng{uint32_t(n())};
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> x(count());
    Buffers buf(n());
    // x keeps each float-rounded sample as a double, so the reference transforms exactly what the
    // FFT sees.
    for (int i = 0; i < n(); ++i) buf.signal()[i] = float(x[size_t(i)] = float(dist(rng)));
    RFFT fft;
    fft.initialize(n());
    fft.forwardTransform(buf.signal(), buf.spectrum());
    EXPECT_LT(relativeRms(buf.spectrum(), referenceSpectrum(x)), tolerance());
    // Bins 0 and N/2 of a real signal are real, and the transform must write an exact zero there.
    EXPECT_EQ(buf.spectrum()[0].im, 0.0f);
    EXPECT_EQ(buf.spectrum()[n() / 2].im, 0.0f);
}

TEST_P(RFFTSize, InverseMatchesDoubleReference) {
    // The spectrum of a known real signal, rounded to float, must come back as that signal.
    std::mt19937 rng{uint32_t(n()) + 7};
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> x(count());
    for (double& v : x) v = dist(rng);
    const std::vector<cd> spectrum = referenceSpectrum(x);
    Buffers buf(n());
    // The reference spectrum is unscaled, so recovering x shows that reverseTransform applies the
    // 1/N factor.
    for (size_t k = 0; k < spectrum.size(); ++k) buf.spectrum()[k] = {float(spectrum[k].real()), float(spectrum[k].imag())};
    RFFT fft;
    fft.initialize(n());
    fft.reverseTransform(buf.spectrum(), buf.signal());
    EXPECT_LT(relativeRms(buf.signal(), x), tolerance());
}

TEST_P(RFFTSize, RoundTripReturnsTheInput) {
    std::mt19937 rng{uint32_t(n()) + 13};
    std::uniform_real_distribution<float> dist(-1, 1);
    Buffers buf(n());
    std::vector<double> x(count());
    for (int i = 0; i < n(); ++i) buf.signal()[i] = float(x[size_t(i)] = dist(rng));
    RFFT fft;
    fft.initialize(n());
    fft.forwardTransform(buf.signal(), buf.spectrum());
    std::vector<float> back(count());
    fft.reverseTransform(buf.spectrum(), back.data());
    EXPECT_LT(relativeRms(back.data(), x), tolerance());
}

TEST_P(RFFTSize, TransformsInPlaceGiveTheSameBits) {
    std::mt19937 rng{uint32_t(n()) + 17};
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> signal(count());
    for (float& v : signal) v = dist(rng);
    RFFT fft;
    fft.initialize(n());
    std::vector<Complex> spectrum(count() / 2 + 1);
    std::vector<float> back(count());
    fft.forwardTransform(signal.data(), spectrum.data());
    fft.reverseTransform(spectrum.data(), back.data());
    // N/2 + 1 Complex hold N + 2 floats: the N samples fit, and so does the spectrum with its
    // extra bin.
    std::vector<Complex> buffer(count() / 2 + 1); // N + 2 floats, first holding the signal
    std::memcpy(buffer.data(), signal.data(), count() * sizeof(float));
    fft.forwardTransform(reinterpret_cast<float*>(buffer.data()), buffer.data());
    // In-place results must match out-of-place ones bit for bit, not just within tolerance.
    EXPECT_EQ(0, std::memcmp(buffer.data(), spectrum.data(), spectrum.size() * sizeof(Complex)));
    fft.reverseTransform(buffer.data(), reinterpret_cast<float*>(buffer.data()));
    EXPECT_EQ(0, std::memcmp(buffer.data(), back.data(), back.size() * sizeof(float)));
}

TEST_P(RFFTSize, ImpulseConstantAndAlternatingGiveTheirExactSpectra) {
    const int size = n(), half = size / 2;
    struct Case {
        const char* name;
        float (*sample)(int i);
        Complex (*bin)(int k, int size); // expected, exactly
    };
    // The expected bins are 0, 1 or N, all exact in float up to 65536, so the checks are exact. An
    // impulse gives all ones, a constant gives N at bin 0, and alternating signs give N at bin
    // N/2.
    const Case cases[] = {
        {"unit impulse at 0", [](int i) { return i == 0 ? 1.0f : 0.0f; }, [](int, int) { return Complex{1, 0}; }},
        {"constant 1", [](int) { return 1.0f; }, [](int k, int n) { return Complex{k == 0 ? float(n) : 0.0f, 0}; }},
        {"(-1)^n", [](int i) { return i % 2 ? -1.0f : 1.0f; },
         [](int k, int n) { return Complex{k == n / 2 ? float(n) : 0.0f, 0}; }},
    };
    RFFT fft;
    fft.initialize(size);
    Buffers buf(size);
    std::vector<float> back(count());
    for (const Case& c : cases) {
        for (int i = 0; i < size; ++i) buf.signal()[i] = c.sample(i);
        fft.forwardTransform(buf.signal(), buf.spectrum());
        for (int k = 0; k <= half; ++k) {
            ASSERT_EQ(buf.spectrum()[k].re, c.bin(k, size).re) << c.name << ", bin " << k;
            ASSERT_EQ(buf.spectrum()[k].im, c.bin(k, size).im) << c.name << ", bin " << k;
        }
        fft.reverseTransform(buf.spectrum(), back.data());
        for (int i = 0; i < size; ++i) ASSERT_EQ(back[size_t(i)], c.sample(i)) << c.name << ", sample " << i;
    }
}

TEST_P(RFFTSize, InverseIgnoresImaginaryPartsOfBinsZeroAndHalf) {
    std::mt19937 rng{uint32_t(n()) + 21};
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<Complex> spectrum(count() / 2 + 1);
    for (Complex& c : spectrum) c = {dist(rng), dist(rng)};
    spectrum[0].im = 0;
    spectrum[count() / 2].im = 0;
    RFFT fft;
    fft.initialize(n());
    std::vector<float> clean(count()), noisy(count());
    fft.reverseTransform(spectrum.data(), clean.data());
    // Arbitrary values in these two imaginary parts must leave the output unchanged bit for bit,
    // so only their real parts are read.
    spectrum[0].im = 123.0f;
    spectrum[count() / 2].im = -7.5e5f;
    fft.reverseTransform(spectrum.data(), noisy.data());
    EXPECT_EQ(0, std::memcmp(clean.data(), noisy.data(), clean.size() * sizeof(float)));
}

TEST_P(RFFTSize, TransformsDoNotAllocate) {
    RFFT fft;
    // initialize must allocate at least once. A zero count means the counter is not hooked up, and
    // the zero check below would then prove nothing.
    ASSERT_GT(testsupport::allocationsOf([&] { fft.initialize(n()); }), 0u) << "the allocation counter is not hooked up";
    std::vector<float> signal(count(), 0.5f), back(count());
    std::vector<Complex> spectrum(count() / 2 + 1);
    const size_t transforms = testsupport::allocationsOf([&] {
        fft.forwardTransform(signal.data(), spectrum.data());
        fft.reverseTransform(spectrum.data(), back.data());
        fft.initialize(n()); // the same size keeps every block
    });
    EXPECT_EQ(transforms, 0u);
}

TEST_P(RFFTSize, FourAndEightFloatVectorsGiveTheSameBits) {
    Rfft plan;
    // Rfft takes a caller-owned scratch of N floats, here 64-byte aligned. wideVectors picks the
    // eight-float passes and can be cleared between calls.
    plan.initialize(count());
    if (!plan.wideVectors) GTEST_SKIP() << "this processor runs only the four-float passes";
    std::mt19937 rng{uint32_t(n()) + 29};
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> signal(count());
    for (float& v : signal) v = dist(rng);
    float* scratch = static_cast<float*>(alignedReallocImpl(nullptr, count() * sizeof(float), 64));
    std::vector<Complex> wide(count() / 2 + 1), narrow(count() / 2 + 1);
    std::vector<float> wideBack(count()), narrowBack(count());
    plan.forward(signal.data(), scratch, wide.data());
    plan.inverse(wide.data(), scratch, wideBack.data());
    // The same plan and scratch run again with four-float passes. The inverse is fed the same wide
    // spectrum, so both inverse paths see identical input.
    plan.wideVectors = false;
    plan.forward(signal.data(), scratch, narrow.data());
    plan.inverse(wide.data(), scratch, narrowBack.data());
    alignedFree(scratch, 64);
    // Both vector widths must perform the same arithmetic in the same order to agree bit for bit.
    EXPECT_EQ(0, std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(Complex)));
    EXPECT_EQ(0, std::memcmp(wideBack.data(), narrowBack.data(), wideBack.size() * sizeof(float)));
}

// The range is half-open: exponents 1..16, named N2 through N65536.
INSTANTIATE_TEST_SUITE_P(EveryPowerOfTwo, RFFTSize, ::testing::Range(1, 17),
                         [](const ::testing::TestParamInfo<int>& info) { return "N" + std::to_string(1 << info.param); });

TEST(RFFT, ReinitializingWithAnotherSizeGivesThatSize) {
    RFFT fft;
    // Buffers sized for the largest N (65536 samples, 32769 bins) serve every size in the loop.
    std::vector<float> signal(65536), back(65536);
    std::vector<Complex> spectrum(32769);
    // Sizes go up and down, so both growing and shrinking reinitialization are covered.
    for (int n : {64, 65536, 8, 4096, 2}) {
        fft.initialize(n);
        ASSERT_EQ(fft.size(), n);
        for (int i = 0; i < n; ++i) signal[size_t(i)] = float(i % 5) - 2.0f + (i == 3 ? 1.0f : 0.0f);
        fft.forwardTransform(signal.data(), spectrum.data());
        fft.reverseTransform(spectrum.data(), back.data());
        for (int i = 0; i < n; ++i) ASSERT_NEAR(back[size_t(i)], signal[size_t(i)], 1e-5f) << "N=" << n << " i=" << i;
    }
}

TEST(RFFTDeathTest, SizesOtherThanPowersOfTwoUpTo65536StopTheProcess) {
    // 1 = 2^0 is rejected along with 0, negatives, non-powers and 131072, so the accepted sizes
    // are 2..65536.
    for (int bad : {0, 1, 3, 96, 131072, -4}) {
        RFFT fft;
        EXPECT_DEATH(fft.initialize(bad), "power of two") << bad;
    }
}

} // namespace
} // namespace mivra
