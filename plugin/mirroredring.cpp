/*
 * Sizes, zeroes and fills the doubled delay ring, writing each sample at its slot and again one
 * size later.
 */
#include "plugin/mirroredring.h"

#include <algorithm>
#include <cstring>

#include "mivra/core/fatal.h"

namespace plugin {

void MirroredRing::initialize(int64_t numSamples) {
    // The size is the power of two above the length, and positions up to 2 x size must fit an int32.
    constexpr int64_t kLargest = (int64_t(1) << 30) - 1;
    mivra::fatalUnless(numSamples >= 0 && numSamples <= kLargest, "delay ring length out of range");
    // Smears the top bit downward: 1000 becomes 1023, giving size 1024 and mask 1023; 1024 gives
    // 2047 and size 2048; 0 gives size 1.
    uint32_t bits = static_cast<uint32_t>(numSamples);
    bits |= bits >> 1;
    bits |= bits >> 2;
    bits |= bits >> 4;
    bits |= bits >> 8;
    bits |= bits >> 16;
    numSamples_ = static_cast<int32_t>(numSamples);
    size_ = static_cast<int32_t>(bits + 1);
    mask_ = size_ - 1;
    // The first write then advances to slot 0.
    index_ = mask_;
    data_.resize(2 * size_t(size_));
    clear();
}

void MirroredRing::clear() {
    if (!data_.empty()) std::memset(data_.data(), 0, data_.size() * sizeof(float));
}

void MirroredRing::write(const float* samples, int count) {
    int n = std::min(count, numSamples_);
    // Skips the oldest samples: 1500 samples written into a 1000-sample ring store only the last
    // 1000.
    samples += count - n;
    float* data = data_.data();
    for (int i = 0; i < n; ++i) {
        int32_t at = (index_ + 1 + i) & mask_;
        data[at] = samples[i];
        data[at + size_] = samples[i];
    }
    index_ = (index_ + n) & mask_;
}

} // namespace plugin
