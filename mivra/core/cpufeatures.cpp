#include "mivra/core/cpufeatures.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace mivra::cpu {
namespace {

// -1 until the environment has been read or a test has set it.
std::atomic<int> capBits{-1};

bool has512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}

} // namespace

bool offers(int bits) {
    static const bool wide256 = __builtin_cpu_supports("avx2");
    static const bool wide512 = has512();
    switch (bits) {
    case kNarrow:
        return true;
    case kWide256:
        return wide256;
    case kWide512:
        return wide512;
    default:
        return false;
    }
}

int cap() {
    int bits = capBits.load(std::memory_order_relaxed);
    if (bits >= 0) return bits;
    int unset = -1;
    capBits.compare_exchange_strong(unset, parseCap(std::getenv("CORVANE_VECTOR_BITS")), std::memory_order_relaxed);
    return capBits.load(std::memory_order_relaxed);
}

void capWidth(int bits) { capBits.store(bits > 0 ? bits : 0, std::memory_order_relaxed); }

bool allows(int bits) {
    const int limit = cap();
    return offers(bits) && (limit == 0 || bits <= limit);
}

bool allowsFloat256() {
    static const bool avx = __builtin_cpu_supports("avx");
    const int limit = cap();
    return avx && (limit == 0 || kWide256 <= limit);
}

int widest() { return allows(kWide512) ? kWide512 : allows(kWide256) ? kWide256 : kNarrow; }

int parseCap(const char* text) {
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    int bits = 0;
    const auto [last, error] = std::from_chars(text, end, bits);
    return error == std::errc() && last == end && bits > 0 ? bits : 0;
}

} // namespace mivra::cpu
