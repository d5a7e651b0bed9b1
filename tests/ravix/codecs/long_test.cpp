// Round trips of editor-sized pictures (1152 × 828) for every combination: minutes under the
// sanitizers, so labelled long.

#include "tests/ravix/codecs/round_trip.h"

namespace ravix {
namespace {

TEST(QoixRoundTripLong, EveryCombinationAtEditorSize) {
    testutil::forEachQoixCombination([](int depth, int channels, int colourspace, bool lz4) {
        testutil::checkQoixRoundTrip(testutil::kEditorSize, depth, channels, colourspace, lz4);
    });
}

TEST(SqzRoundTripLong, LosslessModesInEveryScanOrderAtEditorSize) {
    for (int mode : {0, 1})
        for (int scan = 0; scan < 4; ++scan)
            for (bool delay : {false, true}) testutil::checkSqzLosslessRoundTrip(testutil::kEditorSize, mode, scan, delay);
}

} // namespace
} // namespace ravix
