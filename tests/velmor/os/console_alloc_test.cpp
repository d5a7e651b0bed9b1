// Steady redraws of the console widget allocate nothing: its buffers, the console's post
// buffers and the program's scratch are sized once, at the first frame of a given size.

#include <gtest/gtest.h>

#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/support/allocationcounter.h"
#include "tests/velmor/os/consoleclient.h"
#include "velmor/os/console.h"

namespace velmor {
namespace {

using mivra::box2i;

TEST(ConsoleAllocations, SteadyRedrawsAllocateNothing) {
    mivra::testutil::FakeRoot root;
    testutil::ClientPtr client(mivra::createClient<testutil::ConsoleClient>(testutil::numberedPresets(11)));
    root.root->setPosition(box2i(0, 0, 576, 414));
    auto* widget = mivra::mallocNew<UIVelmorConsole>(&root.context, *client);
    root.root->attachChild(widget);
    widget->repositionSelf(1.0f);
    root.context.focused = widget;
    widget->onFocusEnter();
    mivra::OwnedImage<mivra::RGBA> raw;
    raw.size(576, 414);
    const box2i whole(0, 0, 576, 414);
    // The editor's part of a frame: the program moves on, the widget redraws through its buffers.
    auto frame = [&] {
        widget->onAnimate(0.1, 0.0);
        widget->onDrawRaw(raw.toRef(), std::span<const box2i>(&whole, 1));
    };
    for (int i = 0; i < 30; ++i) frame(); // the boot runs into the main menu
    ASSERT_EQ(widget->logic().scene(), VelmorOSLogic::Scene::mainMenu);
    for (int i = 0; i < 20; ++i) {
        widget->onKeyDown(i % 2 ? mivra::Key::upArrow : mivra::Key::downArrow);
        EXPECT_EQ(testsupport::allocationsOf(frame), 0u) << "frame " << i;
        EXPECT_EQ(testsupport::allocationsOf(frame), 0u) << "idle frame " << i;
    }
}

} // namespace
} // namespace velmor
