/*
 * Runs the stability check over a minute of noise bursts with Endless Fall loaded.
 */
#include <gtest/gtest.h>

#include "clientharness.h"

namespace plugin {
namespace {

TEST(StabilityLong, EndlessFallOnAMinuteOfNoiseBursts) {
    testutil::expectStable(60, [](mivra::Client& c) {
        ASSERT_TRUE(c.presetBank().loadPresetFromHost(testutil::kEndlessFall));
    });
}

} // namespace
} // namespace plugin
