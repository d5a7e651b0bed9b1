// ThreadSanitizer: a host thread automates parameters, their listeners dirtying the editor's
// elements from that thread, while the main thread ticks the editor's window and the pool's
// workers draw.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/mivra/gui/testeditor/editorhost.h"

namespace mivra::testutil {
namespace {

TEST(EditorThreads, HostAutomationWhileTheWindowTicksAndWorkersDraw) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Values as the Audio Unit host sends them: normalised.
            h.unit->setParameter(kLevel, float(i % 101) / 100.0f);
            h.unit->setParameter(kTint, float(i % 3) / 2.0f);
            h.unit->setParameter(kOutline, float(i % 2));
            changes.fetch_add(1);
        }
    });
    for (int frame = 0; frame < 40 || changes.load() < 20; ++frame) {
        h.session->move(20 + frame % 500, 30 + frame % 300);
        h.session->tick(1);
    }
    stop.store(true);
    automation.join();
    h.session->tick(1); // the last changes are shown
    EXPECT_GE(changes.load(), 20);
}

} // namespace
} // namespace mivra::testutil
