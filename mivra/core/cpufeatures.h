#pragma once
// Which register widths the drawing, glow and FFT loops may run at. The program is built for
// plain x86-64 (128-bit SSE registers); loops that have a wider form compile it with one of the
// target sets below and enter it only where allows() says the processor has that set and no test
// holds the width narrower. Every width gives the same bits, so the cap changes speed only.
//
// The processor is asked on first use, never at load.

// The instructions of the 256- and 512-bit forms. On GCC the 512-bit set also asks for 512-bit
// vectors in the loops it vectorises itself, which it otherwise splits into 256-bit halves; clang
// knows no such target option and would drop the whole attribute over it.
#define MIVRA_TARGET_256 "avx2"
#if defined(__clang__)
#define MIVRA_TARGET_512 "avx512f,avx512bw,avx512dq,avx512vl"
#else
#define MIVRA_TARGET_512 "avx512f,avx512bw,avx512dq,avx512vl,prefer-vector-width=512"
#endif

namespace mivra::cpu {

// Register widths in bits.
inline constexpr int kNarrow = 128, kWide256 = 256, kWide512 = 512;

// Whether this processor runs code built for `bits` (128, 256: MIVRA_TARGET_256, 512:
// MIVRA_TARGET_512), whatever the cap; false for any other width.
bool offers(int bits);

// Whether loops may run at `bits`: the processor offers it and it is not above the cap.
bool allows(int bits);

// The widest width allows() admits (at least 128).
int widest();

// Whether loops built for 256-bit float arithmetic alone (AVX, as the FFT's eight-float path, built
// with -mavx) may run: the processor has AVX and the cap admits 256 bits. Processors with AVX but
// not AVX2 (Macs of 2011 to 2013) run them too.
bool allowsFloat256();

// The test switch: loops choose no width above `bits`; 0 lifts the cap. Until it is called the
// cap is read from the environment variable CORVANE_VECTOR_BITS (see parseCap), so that a whole
// test run can be held at one width.
void capWidth(int bits);
int cap(); // 0: none

// Holds the cap at `bits` (0: none) for a scope, then puts back the one before.
class CapScope {
public:
    explicit CapScope(int bits) : saved_(cap()) { capWidth(bits); }
    ~CapScope() { capWidth(saved_); }
    CapScope(const CapScope&) = delete;
    CapScope& operator=(const CapScope&) = delete;

private:
    int saved_;
};

// CORVANE_VECTOR_BITS's text as a cap: a positive whole number of bits, anything else none (0).
int parseCap(const char* text);

} // namespace mivra::cpu
