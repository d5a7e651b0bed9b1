// The console's gallery opened in this process as a DAW opens it: the pointer reaches the cell
// under it, and (under ThreadSanitizer) a whole session through the preset browser runs while a
// host thread automates parameters and the editor's workers draw.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin/parameters.h"
#include "tests/mivra/gui/testeditor/editorhost.h"
#include "tests/velmor/os/gallery/consolegallery.h"

namespace velmor::testutil {
namespace {

using mivra::testutil::EditorHost;

constexpr uint16_t kEnter = 36, kDown = 125;

// The host puts a picture pixel at its centre in view coordinates; the editor sees it two pixels
// up and left (the view's offsets under a real host), so editor point (x, y) is pixel (x + 2, y + 2).
void click(EditorHost& h, int x, int y) {
    h.session->down(x + 2, y + 2, 0, 0, false);
    h.session->up(x + 2, y + 2);
}

void openConsole(EditorHost& h) {
    click(h, 7, 7); // the hint
    h.session->tick(126); // 2.1 s: the boot screen gives way to the menu
}

TEST(ConsoleGallerySession, ThePointerReachesTheCellUnderIt) {
    EditorHost h;
    ASSERT_TRUE(h.open()) << h.error;
    openConsole(h);
    UIVelmorConsole& console = h.editorAs<ConsoleGalleryEditor>().console();
    ASSERT_TRUE(console.isOpen());
    h.session->move(100 + 2, 100 + 2);
    h.session->tick(1);
    EXPECT_EQ(console.pointerColumn(), 4);
    EXPECT_EQ(console.pointerRow(), 3);
    click(h, 10, 10);
    h.session->tick(1);
    EXPECT_FALSE(console.isOpen());
}

TEST(ConsoleGallerySession, PresetsWhileTheHostAutomatesAndWorkersDraw) {
    EditorHost h;
    ASSERT_TRUE(h.open(1.25)) << h.error;
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i) {
            h.unit->setParameter(plugin::param::formant, float(i % 101) / 100.0f);
            h.unit->setParameter(plugin::param::wet, float(i % 7) / 6.0f);
            changes.fetch_add(1);
        }
    });
    for (int round = 0; round < 3; ++round) {
        openConsole(h);
        h.session->key(kEnter, "\r", 0); // Presets
        h.session->tick(2);
        for (int k = 0; k <= round; ++k) {
            h.session->key(kDown, "", 0);
            h.session->tick(1);
        }
        h.session->key(kEnter, "\r", 0); // loads the preset
        h.session->move(60 + 40 * round, 120);
        h.session->tick(4);
        click(h, 7, 7); // the hint again: closed
        h.session->tick(70); // past the settling
    }
    // However the threads were scheduled, the host has changed something before it stops.
    while (changes.load() < 1) std::this_thread::yield();
    stop.store(true);
    automation.join();
    h.session->tick(1);
    EXPECT_GE(changes.load(), 1);
    EXPECT_GT(h.client().presetBank().currentPreset(), 0) << "a preset was loaded";
}

} // namespace
} // namespace velmor::testutil
