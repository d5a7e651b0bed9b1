// The script export tables of the knobs and switches: full names, property names and kinds, in
// the orders scripts see (own properties first, then the bases', a shadowed name left out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/pbrwidgets/imageknob.h"
#include "mivra/pbrwidgets/knob.h"
#include "mivra/pbrwidgets/onoffswitch.h"
#include "mivra/wren/scriptexport.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"

namespace velmor {
namespace {

using mivra::ScriptPropertyKind;

// Every base-knob property name, in the order the table lists them. The condknob and image knob
// tables end with this same list, so a change here changes both derived expectations.
const std::vector<std::string> kKnob = {
    "knobRadius", "knobDiffuse", "knobMaterial", "style", "emissive", "emissiveHovered", "emissiveDragged",
    "numLEDs", "LEDRadiusMin", "LEDRadiusMax", "LEDDiffuseLit", "LEDDiffuseUnlit", "LEDMaterial",
    "LEDDistanceFromCenter", "LEDDistanceFromCenterDragged", "LEDDepth", "hasTrail", "litTrailDiffuse",
    "unlitTrailDiffuse", "trailRadiusMin", "trailRadiusMax", "trailOffsetX", "trailOffsetY", "trailMinAngle",
    "trailBaseAngle", "trailMaxAngle", "litTrailDiffuseAlt", "hasAlternateTrail", "animationTimeConstant", "sensivity"};
// emissive, emissiveHovered and emissiveDragged are also in kKnob, so concat keeps them only at
// their position here.
const std::vector<std::string> kImageKnobOwn = {
    "drawToDiffuse", "drawToDepth", "drawToMaterial", "emissive", "emissiveHovered", "emissiveDragged",
    "oversampleTexture", "diffuseInterpolation", "depthInterpolation", "materialInterpolation"};
const std::vector<std::string> kCondKnobOwn = {
    "legacy", "enableSectionOnUse", "trailDisabled", "LEDDiffuseDisabled", "litTrailDiffuseDisabled",
    "unlitTrailDiffuseDisabled", "litTrailDiffuseAltDisabled", "knobDiffuseDisabled"};
const std::vector<std::string> kSwitch = {
    "diffuseOff", "diffuseOn", "material", "animationTimeConstant", "depthLow", "depthHigh", "holeDepth",
    "orientation", "drawDepth", "drawDiffuse", "drawMaterial", "drawHole", "drawEmissive", "borderHorz", "borderVert"};
const std::vector<std::string> kCondSwitchOwn = {"enableSectionOnUse", "diffuseDisabledOn", "diffuseDisabledOff"};

// Keeps `a` in its order and appends each name of `b` that is not yet present, checking against
// the growing `a`. For the image knob, kKnob's three emissive names are dropped and its other 27
// follow the 10 own names.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    for (const std::string& n : b) {
        bool listed = false;
        for (const std::string& m : a) listed = listed || m == n;
        if (!listed) a.push_back(n);
    }
    return a;
}

// Copies the property names out in the registry's own order, so comparing the vectors checks both
// membership and order.
std::vector<std::string> names(const mivra::ScriptExportClass& c) {
    std::vector<std::string> out;
    for (const mivra::ScriptPropertyDesc& d : c.properties()) out.emplace_back(d.name);
    return out;
}

// Registration order decides the registry's indices, so the rows of `expected` and `counts` must
// stay in the same order as the five registerClass calls. The counts are checked apart from the
// lists: the image knob's 37 is 10 own names plus 30 base names, less the three emissive names it
// shadows.
TEST(ScriptExports, FullNamesAndPropertyOrders) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<mivra::UIKnob>();
    registry.registerClass<UICondKnob>();
    registry.registerClass<mivra::UIImageKnob>();
    registry.registerClass<mivra::UIOnOffSwitch>();
    registry.registerClass<UICondSwitch>();
    const struct {
        const char* fullName;
        std::vector<std::string> properties;
    } expected[] = {
        {"mivra.pbrwidgets.knob.UIKnob", kKnob},
        {"velmor.gui.condknob.UICondKnob", concat(kCondKnobOwn, kKnob)},
        {"mivra.pbrwidgets.imageknob.UIImageKnob", concat(kImageKnobOwn, kKnob)},
        {"mivra.pbrwidgets.onoffswitch.UIOnOffSwitch", kSwitch},
        {"velmor.gui.condswitch.UICondSwitch", concat(kCondSwitchOwn, kSwitch)},
    };
    ASSERT_EQ(registry.size(), 5u);
    const size_t counts[] = {30, 38, 37, 15, 18};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(registry[i].fullClassName(), expected[i].fullName);
        EXPECT_EQ(names(registry[i]), expected[i].properties) << expected[i].fullName;
        EXPECT_EQ(registry[i].properties().size(), counts[i]) << expected[i].fullName;
        // Each property's stored index must equal its position in the list.
        for (size_t k = 0; k < registry[i].properties().size(); ++k)
            EXPECT_EQ(registry[i].properties()[k].index, int32_t(k));
    }
}

// Each name is found by a linear scan. A name that is missing fails through `found`. A name listed
// twice would have each copy's kind checked.
TEST(ScriptExports, KindsFollowTheFieldTypes) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<mivra::UIImageKnob>();
    const struct {
        const char* name;
        ScriptPropertyKind kind;
    } cases[] = {
        {"drawToDiffuse", ScriptPropertyKind::boolean},   {"emissive", ScriptPropertyKind::uint8},
        {"oversampleTexture", ScriptPropertyKind::float32}, {"diffuseInterpolation", ScriptPropertyKind::int32},
        {"knobDiffuse", ScriptPropertyKind::rgba},     {"LEDDepth", ScriptPropertyKind::uint16},
        {"style", ScriptPropertyKind::int32},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const mivra::ScriptPropertyDesc& d : registry[0].properties()) {
            if (d.name != c.name) continue;
            found = true;
            EXPECT_EQ(d.kind, c.kind) << c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

} // namespace
} // namespace velmor
