// The editor whose layout script fails in `Plugin.createUI()`: construction goes on and leaves
// every widget in place with its id and the styles of its constructor; the script's reflow and
// the editor's own placements still lay it out, and the feedback queue works.
//
// This program gives the editor its layout script itself: it defines `plugin::layoutScript`, so
// the linker takes this definition and not the library's. The text is the editor's own, with a
// createUI that stops at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mivra/core/nogc.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "plugin/gui/layoutscript.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/widgets.h"
#include "velmor/gui/rawslider.h"

namespace plugin {

extern const unsigned char kLayoutScript[];

namespace {

constexpr const char* kCreateUI = "static createUI() {";

const std::string& brokenLayoutScript() {
    static const std::string text = [] {
        std::string source = reinterpret_cast<const char*>(kLayoutScript);
        const size_t found = source.find(kCreateUI);
        if (found != std::string::npos)
            source.insert(found + std::string(kCreateUI).size(), "\n    Fiber.abort(\"createUI broke\")");
        return source;
    }();
    return text;
}

} // namespace

const char* layoutScript() { return brokenLayoutScript().c_str(); }

namespace {

using mivra::box2i;

TEST(UnstyledEditor, AFailingCreateUILeavesACompleteUnstyledEditor) {
    ASSERT_NE(brokenLayoutScript().find("createUI broke"), std::string::npos);
    mivra::Client* client = createCorvaneClient();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto* editor = mivra::mallocNew<CorvaneGUI>(*client);
    std::fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("createUI broke"), std::string::npos) << printed;

    // All 55 widgets, every one made after the script broke among them, with their ids.
    EXPECT_EQ(editor->children().length(), 55u);
    for (const plugin::WidgetRow& row : plugin::kWidgetRows) {
        if (row.id == nullptr) continue;
        EXPECT_NE(editor->getElementById(row.id), nullptr) << row.id;
    }
    // Their constructors' styles, not the script's.
    auto* slider = dynamic_cast<velmor::UIRawSlider*>(editor->getElementById(plugin::ids::sliderDryWet));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->type, 0);
    EXPECT_EQ(slider->sensivity, 1.0f);
    auto* knob = dynamic_cast<mivra::UIImageKnob*>(editor->getElementById(plugin::ids::knobPitch));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->oversampleTexture, 1.0f);
    EXPECT_EQ(knob->numLEDs, 7);

    // Laid out by the script's reflow and by the editor.
    editor->doResize(576, 414);
    EXPECT_EQ(editor->getElementById(plugin::ids::knobPitch)->position(), box2i(67, 71, 231, 235));
    EXPECT_EQ(editor->getElementById(plugin::ids::pushOverlap)->position(), box2i(469, 31, 543, 45));

    // The feedback queue takes records.
    FeedbackData record;
    record.confidence = 0.75f;
    editor->sendFeedback(record);
    editor->onAnimate(1.0 / 40, 0);
    EXPECT_EQ(editor->birdMouth().receivedLevel(), 0.75f);

    mivra::destroyFree(editor);
    mivra::destroyClient(client);
}

} // namespace
} // namespace plugin
