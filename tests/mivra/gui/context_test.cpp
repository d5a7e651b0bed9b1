// The UI context: lookups, focus, user pointers and the size questions it forwards to the root.

#include "mivra/gui/context.h"

#include <gtest/gtest.h>

#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;
using testutil::RecordingElement;

TEST(UIContext, RootIdFindsTheRootWhateverTheElementsAreCalled) {
    FakeRoot f;
    // An element named "__ROOT__" does not shadow the root: a lookup of that id still returns the
    // root. A null id and an unknown id both give nullptr.
    RecordingElement* impostor = f.add("__ROOT__", box2i());
    RecordingElement* knob = f.add("knob", box2i());
    EXPECT_EQ(f.context.getElementById("__ROOT__"), f.root);
    EXPECT_EQ(f.context.getElementById("knob"), knob);
    EXPECT_EQ(f.context.getElementById(nullptr), nullptr);
    EXPECT_EQ(f.context.getElementById("nothing"), nullptr);
    EXPECT_NE(impostor, nullptr);
    EXPECT_EQ(f.context.getRootElement(), f.root);
}

TEST(UIContext, LooseFocusClearsTheFieldFirst) {
    FakeRoot f;
    f.context.looseFocus(); // nothing focused: nothing happens
    EXPECT_TRUE(f.log.lines.empty());
    RecordingElement* e = f.add("e", box2i());
    f.context.focused = e;
    UIElement* focusedDuringExit = e;
    // The probe runs as each line is logged, so it sees `focused` at the moment focusExit is
    // handled.
    f.log.probe = [&](const std::string&) { focusedDuringExit = f.context.focused; };
    f.context.looseFocus();
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"e:focusExit"}));
    // The focus field is already null by the time the old element hears that it lost focus.
    EXPECT_EQ(focusedDuringExit, nullptr);
}

TEST(UIContext, SizesComeFromTheRoot) {
    // The default size is 576 by 414, with allowed scales 0.75, 1 and 1.5.
    FakeRoot f(SizeConstraints::makeScaleList(576, 414, {0.75f, 1.0f, 1.5f}));
    EXPECT_EQ(f.context.getUIScale(), 1.0f);
    EXPECT_EQ(f.context.getUserScale(), 1.0f);
    EXPECT_EQ(f.context.getDefaultUISizeInPixels(), vec2i(576, 414));
    EXPECT_EQ(f.context.getDefaultUIWidth(), 576);
    EXPECT_EQ(f.context.getDefaultUIHeight(), 414);
    EXPECT_EQ(f.context.getUISizeInPixelsUser(), f.layoutSize);
    EXPECT_EQ(f.context.getUISizeInPixelsLogical(), f.windowSize);
    EXPECT_EQ(f.context.getUISizeInPixelsPhysical(), f.windowSize);
    EXPECT_TRUE(f.context.isUIResizable());
    int w = 800, h = 600;
    f.context.getUINearestValidSize(&w, &h);
    // 800 by 600 snaps to scale 1.5: 576 * 1.5 = 864 and 414 * 1.5 = 621.
    EXPECT_EQ(w, 864);
    EXPECT_EQ(h, 621);
}

TEST(UIContext, RequestsGoToTheRoot) {
    FakeRoot f;
    f.resizeAnswer = false;
    // The request reaches the root once, with its size, and the root's answer, false here, is
    // returned unchanged.
    EXPECT_FALSE(f.context.requestUIResize(700, 500));
    ASSERT_EQ(f.resizeRequests.size(), 1u);
    EXPECT_EQ(f.resizeRequests[0], vec2i(700, 500));
    f.context.requestUIScreenshot();
    EXPECT_EQ(f.screenshotRequests, 1);
    EXPECT_NE(f.context.globalImageResizer(), nullptr);
    EXPECT_EQ(f.context.profiler(), nullptr);
}

TEST(UIContext, SixteenUserPointers) {
    FakeRoot f;
    int a = 0, b = 0;
    // Slots 0 to 15 are valid; a slot never set reads as nullptr.
    f.context.setUserPointer(0, &a);
    f.context.setUserPointer(15, &b);
    EXPECT_EQ(f.context.getUserPointer(0), &a);
    EXPECT_EQ(f.context.getUserPointer(15), &b);
    EXPECT_EQ(f.context.getUserPointer(7), nullptr);
}

TEST(UIContextDeath, AUserPointerIndexOutOfRangeStops) {
    FakeRoot f;
    // Index 16, one past the last slot, and -1 must both abort.
    EXPECT_DEATH(f.context.getUserPointer(16), "out of range");
    EXPECT_DEATH(f.context.setUserPointer(-1, nullptr), "out of range");
}

TEST(UIContext, OwnsItsProfiler) {
    FakeRoot f;
    // The profiler is handed over as a mallocNew allocation.
    f.context.setProfiler(mallocNew<NullProfiler>());
    IProfiler* p = f.context.profiler();
    ASSERT_NE(p, nullptr);
    // category, begin and end each return the profiler, so calls can be chained.
    EXPECT_EQ(&p->category("draw").begin("frame").end(), p) << "calls chain";
    EXPECT_TRUE(p->toBytes().empty());
}

} // namespace
} // namespace mivra
