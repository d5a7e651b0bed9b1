#include "mivra/core/cpufeatures.h"

#include <cpuid.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>

#if defined(__APPLE__)
#include "platform/system/sysctl.h"
#endif

namespace mivra::cpu {
namespace {

// Bits of the answers, as the processor manuals number them.
constexpr uint32_t kSSE42 = 1u << 20, kOSXSAVE = 1u << 27, kAVX = 1u << 28; // leaf 1, ECX
constexpr uint32_t kAVX2 = 1u << 5; // leaf 7, EBX
constexpr uint32_t kAVX512 = 1u << 16 | 1u << 17 | 1u << 30 | 1u << 31; // F, DQ, BW, VL
// XCR0: the SSE and upper-YMM state; the opmask, upper-ZMM and high-ZMM state.
constexpr uint64_t kYMMState = 1u << 1 | 1u << 2, kZMMState = 1u << 5 | 1u << 6 | 1u << 7;

bool all(uint64_t value, uint64_t bits) { return (value & bits) == bits; }

// AVX's instructions run and the system saves the YMM registers across switches.
bool hasAVX(const Features& f) { return all(f.leaf1Ecx, kOSXSAVE | kAVX) && all(f.xcr0, kYMMState); }

// -1 until the environment has been read or a test has set it.
std::atomic<int> capBits{-1};

Features readFeatures() {
    Features f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) f.leaf1Ecx = c;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) f.leaf7Ebx = b;
    if (all(f.leaf1Ecx, kOSXSAVE)) { // XGETBV is an illegal instruction without it
        uint32_t low = 0, high = 0;
        asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        f.xcr0 = uint64_t(high) << 32 | low;
    }
#if defined(__APPLE__)
    int32_t avx512 = 0;
    size_t size = sizeof avx512;
    f.avx512StateOnDemand = sysctlbyname("hw.optional.avx512f", &avx512, &size, nullptr, 0) == 0 && avx512 != 0;
#endif
    return f;
}

} // namespace

const Features& processorFeatures() {
    static const Features features = readFeatures();
    return features;
}

bool offersFor(const Features& f, int bits) {
    switch (bits) {
    case kNarrow:
        return all(f.leaf1Ecx, kSSE42);
    case kWide256:
        return hasAVX(f) && all(f.leaf7Ebx, kAVX2);
    case kWide512:
        return hasAVX(f) && all(f.leaf7Ebx, kAVX2 | kAVX512) && (all(f.xcr0, kZMMState) || f.avx512StateOnDemand);
    default:
        return false;
    }
}

bool allowsFor(const Features& f, int bits, int cap) { return offersFor(f, bits) && (cap <= 0 || bits <= cap); }

int widestFor(const Features& f, int cap) {
    return allowsFor(f, kWide512, cap) ? kWide512 : allowsFor(f, kWide256, cap) ? kWide256 : kNarrow;
}

bool allowsFloat256For(const Features& f, int cap) { return hasAVX(f) && (cap <= 0 || kWide256 <= cap); }

bool offers(int bits) { return offersFor(processorFeatures(), bits); }
bool allows(int bits) { return allowsFor(processorFeatures(), bits, cap()); }
int widest() { return widestFor(processorFeatures(), cap()); }
bool allowsFloat256() { return allowsFloat256For(processorFeatures(), cap()); }

int cap() {
    int bits = capBits.load(std::memory_order_relaxed);
    if (bits >= 0) return bits;
    int unset = -1;
    capBits.compare_exchange_strong(unset, parseCap(std::getenv("CORVANE_VECTOR_BITS")), std::memory_order_relaxed);
    return capBits.load(std::memory_order_relaxed);
}

void capWidth(int bits) { capBits.store(bits > 0 ? bits : 0, std::memory_order_relaxed); }

int parseCap(const char* text) {
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    int bits = 0;
    const auto [last, error] = std::from_chars(text, end, bits);
    return error == std::errc() && last == end && bits > 0 ? bits : 0;
}

} // namespace mivra::cpu
