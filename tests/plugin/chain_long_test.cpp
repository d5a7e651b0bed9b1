#include <gtest/gtest.h>

#include "clientharness.h"

namespace plugin {
namespace {

TEST(StabilityLong, EndlessFallOnAMinuteOfNoiseBursts) {
    testing::expectStable(60, [](mivra::Client& c) {
        ASSERT_TRUE(c.presetBank().loadPresetFromHost(testing::kEndlessFall));
    });
}

} // namespace
} // namespace plugin
