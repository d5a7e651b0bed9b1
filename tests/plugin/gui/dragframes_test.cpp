// Every frame of a drag of the pitch knob is the picture the drawing rules give for its value: once
// the frame is shown, relighting the knob's whole square (with the update margin) from the same
// layers changes no pixel of the window. A frame that redrew or relit less than the change reaches
// (the disc alone, the rest of the square left for later) would leave pixels that this changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/client/params.h"
#include "plugin/gui/corvanegui.h"
#include "plugin/gui/widgets.h"
#include "plugin/parameters.h"
#include "tools/host/auhost.h"
#include "tools/host/editorsession.h"

namespace {

using namespace mivra;

// At the default size and the largest, where the lighting reaches least and most past the knob's
// picture (in pixels of its square).
class DragFrames : public ::testing::TestWithParam<double> {};

TEST_P(DragFrames, EachFrameOfAPitchDragIsLitAsAWholeChangeOfTheKnobLightsIt) {
    host::AudioUnitInstance unit({mivraAUComponentFactoryFunction, mivraAUEntryPoint}, host::EntryPath::audioComponent);
    ASSERT_EQ(unit.initialize(), 0);
    AUClient* adapter = nullptr;
    unit.get(kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
    Client& client = adapter->client();
    client.resetFromHost(48000, 256, 2, 2);
    auto session = std::make_unique<host::EditorSession>(unit);
    std::string error;
    ASSERT_TRUE(session->open(GetParam(), error)) << error;
    session->tick(4);

    auto& editor = *static_cast<plugin::CorvaneGUI*>(client.graphics());
    UIElement* knob = editor.getElementById(plugin::ids::knobPitch);
    ASSERT_NE(knob, nullptr);
    const box2i place = knob->position();
    const int x = editor.uiArea().minX + (place.minX + place.maxX) / 2;
    const int y = editor.uiArea().minY + (place.minY + place.maxY) / 2;
    Parameter* pitch = client.param(plugin::param::pitch);
    session->move(x, y);
    session->down(x, y, 0, 0, false);
    session->drag(x, y);
    session->tick(30); // the hover and press animations settled
    for (int step = 1; step <= 3; ++step) {
        const float before = pitch->getNormalized();
        session->drag(x, y - step * place.height() / 8);
        session->tick(1);
        ASSERT_NE(pitch->getNormalized(), before) << "step " << step << ": the drag does not turn the knob";
        const host::Picture shown = session->picture();
        knob->setDirtyWhole(UILayer::byFlags);
        session->tick(1);
        const host::Picture relit = session->picture();
        ASSERT_EQ(shown.rgba.size(), relit.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < shown.rgba.size(); ++i) differing += shown.rgba[i] != relit.rgba[i];
        EXPECT_EQ(differing, 0u) << "step " << step;
    }
    session->up(x, y);
}

// The largest size opens slowly under the sanitizers (12 s): it runs only when asked for (-L long).
#if defined(DRAG_FRAMES_LARGEST)
INSTANTIATE_TEST_SUITE_P(Scales, DragFrames, ::testing::Values(3.5));
#else
INSTANTIATE_TEST_SUITE_P(Scales, DragFrames, ::testing::Values(1.0));
#endif

} // namespace
