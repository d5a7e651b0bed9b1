// What the layout script sees of the editor's own widgets: each class's full name and its
// properties in order, registered in the editor's order (the mouth picture's class has no properties).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"

namespace plugin {
namespace {

// One class as a script should see it: the full name the registry reports, and its property names
// in the order the registry lists them.
struct Exported {
    std::string fullName;
    std::vector<std::string> properties;
};

// The five classes are registered in a fixed order, and the expected table repeats that order, so
// the test also checks that the registry keeps insertion order; UIBirdMouth is reported under the
// revselector prefix and lists no properties.
TEST(EditorWidgetExports, ScriptsSeeEachClassWithItsPropertiesInOrder) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIRevSelector>();
    registry.registerClass<UIEQView>();
    registry.registerClass<UIPingPongPictoControl>();
    registry.registerClass<UITapTempo>();
    registry.registerClass<UIBirdMouth>();
    const std::vector<Exported> expected = {
        {"revselector.UIRevSelector", {"diffuse", "diffuseHovered"}},
        {"eqview.UIEQView",
         {"colorSpectrumPeaks", "colorSpectrumRMS", "rmsDecayTime", "peakDecayTime", "dataValidity",
          "minimumAnimationDelta", "colorEQPoint", "colorEQPointHovered", "colorEQPointDragged", "colorEQPointDisabled",
          "colorEQLine", "colorEQLineHovered", "colorEQLineDragged", "colorEQLineDisabled", "eqLineWidth",
          "eqPointRadius", "sensivity", "disabledAreaColor"}},
        {"pingpongcontrol.UIPingPongPictoControl",
         {"colorOn", "colorOff", "colorDragged", "colorHovered", "animationDuration"}},
        {"taptempo.UITapTempo",
         {"linesColor", "linesColorDragged", "color", "colorDragged", "colorDisabled", "colorHovered", "borderWidth"}},
        {"revselector.UIBirdMouth", {}},
    };
    // An assertion rather than an expectation, so the loop below never indexes past the registry
    // when a class is missing or registered twice.
    ASSERT_EQ(registry.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each failure inside the loop is tagged with the class it concerns.
        SCOPED_TRACE(expected[i].fullName);
        EXPECT_EQ(registry[i].fullClassName(), expected[i].fullName);
        std::vector<std::string> names;
        // Only property names are collected and compared; any other data a property carries goes
        // unchecked here.
        for (const auto& p : registry[i].properties()) names.emplace_back(p.name);
        EXPECT_EQ(names, expected[i].properties);
    }
}

} // namespace
} // namespace plugin
