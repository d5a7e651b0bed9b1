/*
 * Checks MirroredRing's sizing, its writes and its reads back. initialize rounds the length up to
 * a power of two, zeroes the storage and sets the index to the last slot, so the first write lands
 * in slot 0. Block writes and single-sample writes both advance the index. newest() points at the
 * latest sample, and earlier samples are readable at negative offsets even across the wrap.
 * sampleBefore(k) reads the sample k writes back.
 */
#include "plugin/mirroredring.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace plugin {
namespace {

TEST(MirroredRing, SizeIsThePowerOfTwoAboveTheLength) {
    struct Row {
        int64_t length;
        int32_t size;
    };
    // The size is the power of two strictly above the length: 128 gives 256, not 128, and 0 gives
    // 1.
    for (Row r : {Row{0, 1}, Row{1, 2}, Row{100, 128}, Row{127, 128}, Row{128, 256}, Row{4429, 8192}}) {
        MirroredRing ring;
        ring.initialize(r.length);
        EXPECT_EQ(ring.size(), r.size) << r.length;
        EXPECT_EQ(ring.mask(), r.size - 1) << r.length;
        EXPECT_EQ(ring.index(), r.size - 1) << r.length;
        EXPECT_EQ(ring.numSamples(), r.length);
    }
}

TEST(MirroredRing, NewestSamplesReadBackContiguously) {
    MirroredRing ring;
    ring.initialize(100);
    const float samples[] = {1, 2, 3};
    ring.write(samples, 3);
    const float* end = ring.newest();
    EXPECT_EQ(end[-2], 1.0f);
    EXPECT_EQ(end[-1], 2.0f);
    EXPECT_EQ(end[0], 3.0f);
    // Slot 0 holds the first sample, so end[-3] lies before the buffer's start in ring order. It
    // still reads a zero, which shows the mirrored read.
    EXPECT_EQ(end[-3], 0.0f); // zeroed before
    EXPECT_EQ(ring.index(), 2);
}

TEST(MirroredRing, OnlyTheNewestNumSamplesOfALongWriteAreWritten) {
    MirroredRing ring;
    ring.initialize(100);
    std::vector<float> x(300);
    std::iota(x.begin(), x.end(), 1.0f);
    ring.write(x.data(), 300);
    // Only 100 samples land, so the index moves from 127 by 100 to 227 & 127, which is 99.
    EXPECT_EQ(ring.index(), (127 + 100) & 127);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(ring.sampleBefore(k), 300.0f - k) << k;
    for (int k = 100; k < 128; ++k) EXPECT_EQ(ring.sampleBefore(k), 0.0f) << k; // older ones never landed
}

// Whatever the mix of block and single-sample writes, the last `size` samples read back in order.
TEST(MirroredRing, AnyRecentRunReadsBackAcrossTheWrap) {
    MirroredRing ring;
    ring.initialize(50);
    std::vector<float> history;
    float next = 1;
    for (int round = 0; round < 40; ++round) {
        // Counts run from 0 to 22, so empty block writes are exercised along with runs longer than
        // the ring's 64 slots.
        int count = (round * 7) % 23;
        std::vector<float> block(count);
        for (float& v : block) v = next++;
        ring.write(block.data(), count);
        history.insert(history.end(), block.begin(), block.end());
        ring.write(next);
        history.push_back(next++);
        for (int k = 0; k < ring.size() && k < int(history.size()); ++k)
            ASSERT_EQ(ring.sampleBefore(k), history[history.size() - 1 - k]) << "round " << round << " k " << k;
    }
}

TEST(MirroredRing, ReinitializeZeroes) {
    MirroredRing ring;
    ring.initialize(10);
    ring.write(5.0f);
    ring.initialize(10);
    for (int k = 0; k < ring.size(); ++k) EXPECT_EQ(ring.sampleBefore(k), 0.0f);
}

TEST(MirroredRingDeathTest, LengthsThatDoNotFitAreFatal) {
    MirroredRing ring;
    EXPECT_DEATH(ring.initialize(-1), "delay ring length");
    EXPECT_DEATH(ring.initialize(int64_t(1) << 31), "delay ring length");
    // With a length of 2^30 the size would be 2^31, which does not fit int32_t.
    EXPECT_DEATH(ring.initialize(int64_t(1) << 30), "delay ring length");
}

} // namespace
} // namespace plugin
