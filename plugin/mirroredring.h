#pragma once
// The engine's delay line. Every sample is written twice, at i and at i + size, so the newest
// `size` samples always lie contiguously in memory ending at `data + index + size`: readers take
// any recent run with plain pointer arithmetic and never wrap.

#include <cstdint>

#include "mivra/core/vec.h"

namespace plugin {

class MirroredRing {
public:
    // (Re)allocates for `numSamples` samples and zeroes; `size` becomes the smallest power of two
    // above `numSamples`. A length that does not fit a signed 32-bit ring is a fatal stop.
    void initialize(int64_t numSamples);

    // Zeroes every sample; the length is kept.
    void clear();

    // Appends `count` samples, oldest first. Only the newest `numSamples` of them are written.
    void write(const float* samples, int count);

    void write(float sample) {
        index_ = (index_ + 1) & mask_;
        data_[index_] = sample;
        data_[index_ + size_] = sample;
    }

    // The newest sample; newest()[-k] is the sample k places before it, for 0 <= k < size().
    const float* newest() const { return data_.data() + index_ + size_; }

    // The sample k places before the newest, 0 <= k < size().
    float sampleBefore(int k) const { return newest()[-k]; }

    int32_t index() const { return index_; }
    int32_t size() const { return size_; }
    int32_t mask() const { return mask_; }
    int32_t numSamples() const { return numSamples_; }

private:
    static constexpr size_t kAlignment = 32;

    mivra::Vec<float> data_{kAlignment}; // 2 x size
    int32_t index_ = 0;                  // position of the newest sample
    int32_t size_ = 0;
    int32_t mask_ = 0;
    int32_t numSamples_ = 0;
};

} // namespace plugin
