#pragma once
// Which register widths the drawing, glow and FFT loops may run at. The program is built for
// plain x86-64 (128-bit SSE registers); loops that have a wider form compile it with one of the
// target sets below and enter it only where allows() says the processor has that set and no test
// holds the width narrower. Every width gives the same bits, so the cap changes speed only.
//
// The processor is asked on first use, never at load.

#include <cstdint>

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

// What the processor and the system answer about the instruction sets: the decisions below are
// functions of these alone, so that they can be checked for processors other than the one running.
struct Features {
    uint32_t leaf1Ecx = 0; // CPUID leaf 1, ECX
    uint32_t leaf7Ebx = 0; // CPUID leaf 7 subleaf 0, EBX; 0 when the processor has no leaf 7
    uint64_t xcr0 = 0;     // the register state the system saves (XGETBV 0); 0 without OSXSAVE
    // The system saves the 512-bit state from a thread's first use of it, though XCR0 does not show
    // it yet (macOS, which answers "hw.optional.avx512f").
    bool avx512StateOnDemand = false;
};

// This processor's answers, asked on first use.
const Features& processorFeatures();

// Whether code built for `bits` (128: the build's baseline, up to SSE4.2; 256: MIVRA_TARGET_256;
// 512: MIVRA_TARGET_512, which also holds the 256-bit set) runs with `features`: the processor has
// every instruction set of the target and the system saves the registers it uses. False for any
// other width.
bool offersFor(const Features& features, int bits);
// Whether loops may run at `bits` under `cap` (0: none): offered and not above the cap.
bool allowsFor(const Features& features, int bits, int cap);
// The widest width allowsFor admits (128 when none is).
int widestFor(const Features& features, int cap);
// Whether loops built for 256-bit float arithmetic alone (AVX, as the FFT's eight-float path, built
// with -mavx) may run: AVX with its register state saved, and the cap admits 256 bits. Processors
// with AVX but not AVX2 (Macs of 2011 to 2013) run them too.
bool allowsFloat256For(const Features& features, int cap);

// The same for this processor under the current cap.
bool offers(int bits);
bool allows(int bits);
int widest();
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
