// Dirtying from host threads while the window's thread moves elements and pulls the lists: no
// race, no torn rectangle, and the lists stay disjoint.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/mivra/gui/boxcover.h"
#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;
using testutil::RecordingElement;

TEST(GuiThreads, HostThreadsDirtyWhileTheWindowThreadMovesAndPulls) {
    FakeRoot f;
    // Each element jumps between two places; a dirtying reads one of them whole, never a mix.
    const box2i placeA(0, 0, 10, 10), placeB(100, 100, 120, 130);
    const box2i hostBox(40, 40, 60, 60);
    RecordingElement* pbr = f.add("pbr", placeA, UIElement::drawsPBR);
    RecordingElement* raw = f.add("raw", placeA, UIElement::drawsRaw);
    std::atomic<bool> stop{false};

    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t)
        hosts.emplace_back([&, t] {
            int i = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                pbr->setDirtyWhole(UILayer::byFlags);
                raw->setDirty(box2i(2, 2, 5, 5), UILayer::byFlags);
                f.context.dirtyListPBR.addRect(hostBox.translate(i % 7, t));
                ++i;
            }
        });

    auto insideAKnownPlace = [&](const box2i& r) {
        const box2i hosts(40, 40, 67, 63);
        return placeA.contains(r) || placeB.contains(r) || hosts.contains(r);
    };
    bool torn = false, overlapping = false;
    for (int frame = 0; frame < 2000; ++frame) {
        const box2i place = frame % 2 ? placeB : placeA;
        pbr->setPosition(place);
        raw->setPosition(place);
        Vec<box2i> pulledPBR, pulledRaw;
        f.pullDirty(&pulledPBR, &pulledRaw);
        for (const Vec<box2i>* list : {&pulledPBR, &pulledRaw}) {
            std::vector<box2i> v(list->begin(), list->end());
            overlapping |= !testutil::pairwiseDisjoint(v);
            for (const box2i& r : v) torn |= !insideAKnownPlace(r);
        }
    }
    stop = true;
    for (std::thread& t : hosts) t.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(overlapping);
}

} // namespace
} // namespace mivra
