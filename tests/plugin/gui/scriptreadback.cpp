/*
 * Reads a widget's exported properties by name and checks them against a fixed table of expected
 * values per widget id. readScriptProperty finds the ScriptExportClass whose concrete type is the
 * element's exact dynamic type, then decodes the matching field according to its kind. The table
 * is built once by makeSettings through addStyle, which repeats a group of property values for
 * several ids, and is cached in a function-local static. expectLayoutScriptSettings walks that
 * table in order, looks each id up under the given root, reads the value back, and compares it as
 * a colour or as a number depending on which alternative the row expects.
 */
#include "tests/plugin/gui/scriptreadback.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <typeinfo>

#include "mivra/wren/scriptproperty.h"

namespace plugin::testutil {

using mivra::RGBA;
using mivra::ScriptExportClass;
using mivra::ScriptPropertyKind;
using mivra::UIElement;

// zOrder and visibility are answered from the element's own accessors before any registry lookup,
// so they work even for elements whose class is not exported. Every other name requires an
// exported class and property.
ScriptValue readScriptProperty(const mivra::ScriptExportRegistry& registry, UIElement& element, const std::string& name) {
    if (name == "zOrder") return double(element.zOrder());
    // The boolean becomes 1.0 or 0.0 so it compares against number rows such as the ones the table
    // writes as 1.0.
    if (name == "visibility") return element.visibility() ? 1.0 : 0.0;
    const ScriptExportClass* exported = nullptr;
    // The match uses typeid of the dynamic type, so a subclass is not found through an exported
    // base class. The loop has no break, so if two classes report the same type, the later one is
    // used.
    for (const ScriptExportClass* c : registry.classes())
        if (c->concreteClassInfo() == typeid(element)) exported = c;
    // The 0.0 returned here is the double alternative. A row that expects a colour will therefore
    // also fail the colour check in expectLayoutScriptSettings.
    if (exported == nullptr) {
        ADD_FAILURE() << element.id() << ": class not exported";
        return 0.0;
    }
    // Properties are searched in declaration order, and the first one whose name matches decides
    // the result.
    for (const mivra::ScriptPropertyDesc& p : exported->properties()) {
        if (p.name != name) continue;
        // field gives the address of the stored value inside this element; how that address is
        // read depends on p.kind below.
        const void* field = p.field(&element);
        // A colour is read one channel at a time, with indices 0 to 3 giving r, g, b and a, each
        // narrowed to uint8_t.
        if (p.kind == ScriptPropertyKind::rgba) {
            RGBA c;
            c.r = uint8_t(mivra::readScriptRGBAChannel(field, 0));
            c.g = uint8_t(mivra::readScriptRGBAChannel(field, 1));
            c.b = uint8_t(mivra::readScriptRGBAChannel(field, 2));
            c.a = uint8_t(mivra::readScriptRGBAChannel(field, 3));
            return c;
        }
        if (p.kind == ScriptPropertyKind::boolean) return mivra::readScriptBool(field) ? 1.0 : 0.0;
        // Every kind other than rgba and boolean reaches this line, and readScriptNumber uses the
        // kind to decide how to read the field.
        return mivra::readScriptNumber(p.kind, field);
    }
    // Reached only when the class is exported but has no property with this name.
    ADD_FAILURE() << element.id() << ": no property " << name;
    return 0.0;
}

namespace {

// A property name and its expected value. addStyle stamps one Named onto every id it is given.
struct Named {
    const char* property;
    ScriptValue expected;
};

// Returning RGBA selects the colour alternative of ScriptValue. For the same reason, numbers in
// the table are written with a decimal point so they select the double alternative.
constexpr RGBA rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return RGBA{r, g, b, a}; }

// Produces the cross product of ids and settings, grouped by id. For example, two ids with two
// settings add four rows: id1/setting1, id1/setting2, id2/setting1, id2/setting2.
void addStyle(std::vector<ScriptSetting>& rows, std::initializer_list<const char*> ids, std::initializer_list<Named> settings) {
    for (const char* id : ids)
        for (const Named& s : settings) rows.push_back({id, s.property, s.expected});
}

// An id may appear in several calls: first the group it shares with other ids, then the values
// only it has. Each such call adds separate rows, so one widget is covered across several entries.
std::vector<ScriptSetting> makeSettings() {
    std::vector<ScriptSetting> rows;
    addStyle(rows, {"_resizer"},
             {{"color", rgba(102, 45, 57, 255)}, {"colorHovered", rgba(171, 75, 95, 255)},
              {"colorDragged", rgba(246, 237, 239, 255)}, {"colorCannotResize", rgba(0, 0, 0, 255)}, {"zOrder", 1.0}});
    addStyle(rows, {"_knobPitch"},
             {{"diffuseInterpolation", 1.0}, {"depthInterpolation", 0.0}, {"materialInterpolation", 1.0},
              {"oversampleTexture", 1.5}, {"numLEDs", 17.0}, {"LEDDepth", 30000.0}, {"knobRadius", 0.75}, {"style", 0.0},
              {"LEDRadiusMax", 0.05}, {"LEDRadiusMin", 0.02}, {"LEDDistanceFromCenter", 0.78},
              {"LEDDistanceFromCenterDragged", 0.78}, {"LEDDiffuseLit", rgba(96, 96, 96, 255)},
              {"LEDDiffuseUnlit", rgba(96, 96, 96, 0)}, {"knobMaterial", rgba(200, 160, 255, 0)},
              {"knobDiffuse", rgba(180, 180, 180, 0)}, {"hasTrail", 0.0}, {"litTrailDiffuse", rgba(171, 75, 95, 0)},
              {"unlitTrailDiffuse", rgba(0, 0, 0, 0)}, {"trailRadiusMin", 0.99}, {"trailRadiusMax", 1.0},
              {"trailOffsetX", 0.0}, {"trailOffsetY", 0.0}, {"trailMinAngle", -2.4}, {"trailBaseAngle", 0.0},
              {"trailMaxAngle", 2.4}, {"hasAlternateTrail", 0.0}, {"animationTimeConstant", 20.0}, {"emissive", 0.0},
              {"emissiveHovered", 10.0}, {"emissiveDragged", 20.0}});
    addStyle(rows, {"_knobFormant", "_knobTransient", "_knobStereoLink"},
             {{"diffuseInterpolation", 1.0}, {"depthInterpolation", 0.0}, {"materialInterpolation", 1.0},
              {"oversampleTexture", 1.3}, {"knobDiffuse", rgba(250, 250, 250, 0)},
              {"knobMaterial", rgba(100, 255, 192, 255)}, {"style", 1.0}, {"hasTrail", 0.0}, {"knobRadius", 0.85},
              {"numLEDs", 1.0}, {"LEDRadiusMin", -0.1}, {"LEDRadiusMax", 0.1}, {"LEDDiffuseLit", rgba(50, 50, 50, 0)},
              {"LEDDiffuseUnlit", rgba(50, 50, 50, 0)}, {"LEDMaterial", rgba(128, 255, 128, 255)},
              {"LEDDistanceFromCenter", 0.91}, {"LEDDistanceFromCenterDragged", 0.91}, {"LEDDepth", 30000.0},
              {"animationTimeConstant", 20.0}, {"emissive", 0.0}, {"emissiveHovered", 25.0}, {"emissiveDragged", 50.0},
              {"trailBaseAngle", 0.0}});
    // Formant gets its own trail angles here because Transient and StereoLink share the ±2.22 pair
    // on the next line, while the shared group above sets neither.
    addStyle(rows, {"_knobFormant"}, {{"trailMinAngle", -1.995}, {"trailMaxAngle", 1.995}});
    addStyle(rows, {"_knobTransient", "_knobStereoLink"}, {{"trailMinAngle", -2.22}, {"trailMaxAngle", 2.22}});
    addStyle(rows, {"_knobLRShift"},
             {{"style", 2.0}, {"knobDiffuse", rgba(180, 180, 180, 0)}, {"knobMaterial", rgba(200, 128, 255, 255)},
              {"knobRadius", 0.58}, {"numLEDs", 25.0}, {"LEDRadiusMin", 0.2}, {"LEDRadiusMax", 0.13},
              {"LEDDiffuseLit", rgba(0, 0, 0, 0)}, {"LEDDiffuseUnlit", rgba(0, 0, 0, 0)},
              {"LEDMaterial", rgba(128, 128, 255, 255)}, {"LEDDistanceFromCenter", 0.75},
              {"LEDDistanceFromCenterDragged", 0.73}, {"LEDDepth", 65000.0}, {"litTrailDiffuse", rgba(51, 22, 28, 0)},
              {"unlitTrailDiffuse", rgba(255, 255, 255, 0)}, {"trailRadiusMin", 0.5}, {"trailRadiusMax", 0.97},
              {"trailMinAngle", -2.356125}, {"trailMaxAngle", 2.356125}, {"trailBaseAngle", 0.0},
              {"animationTimeConstant", 10.0}, {"emissiveHovered", 60.0}, {"emissiveDragged", 120.0}});
    addStyle(rows, {"_knobRotate", "_knobDiffusion"},
             {{"style", 2.0}, {"zOrder", 2.0}, {"knobDiffuse", rgba(190, 156, 169, 0)},
              {"knobMaterial", rgba(255, 40, 255, 255)}, {"knobRadius", 0.45}, {"numLEDs", 0.0},
              {"litTrailDiffuse", rgba(183, 159, 168, 255)}, {"unlitTrailDiffuse", rgba(154, 126, 136, 0)},
              {"trailMinAngle", -1.57}, {"trailMaxAngle", 1.57}, {"trailRadiusMin", 0.59}, {"trailRadiusMax", 1.12},
              {"emissiveHovered", 100.0}, {"emissiveDragged", 200.0}, {"enableSectionOnUse", 1.0}});
    addStyle(rows, {"_knobRotate"}, {{"trailBaseAngle", 0.0}});
    addStyle(rows, {"_knobDiffusion"}, {{"trailBaseAngle", -1.57}});
    addStyle(rows, {"_sliderDryWet", "_sliderOutGain"},
             {{"type", 1.0}, {"vertical", 1.0}, {"colorOff", rgba(29, 30, 37, 255)}, {"colorTrail", rgba(190, 156, 169, 255)},
              {"colorDragged", rgba(246, 243, 244, 255)}, {"colorHovered", rgba(241, 156, 169, 255)},
              {"colorDisabled", rgba(108, 110, 119, 255)}, {"colorPotentialHandle", rgba(0, 0, 0, 0)},
              {"handleMarkWidth", 0.13}, {"colorHandleMark", rgba(13, 14, 18, 100)},
              {"colorHandleMarkDragged", rgba(13, 14, 18, 100)}, {"trailWidth", 0.14}, {"handleRectRatio", 0.62},
              {"marginPotentialHandle", 0.6}, {"handleRadius", 0.32}, {"handleRadiusHighlighted", 0.32},
              {"animationSpeed", 30.0}, {"zOrder", 1.0}, {"sensivity", 0.35}});
    addStyle(rows, {"_sliderDryWet"}, {{"trailBase", 0.0}});
    addStyle(rows, {"_sliderOutGain"}, {{"trailBase", 0.5}});
    addStyle(rows, {"_switchEnabled"},
             {{"material", rgba(192, 10, 128, 255)}, {"animationTimeConstant", 20.0}, {"depthLow", 60000.0},
              {"depthHigh", 60000.0}, {"holeDepth", 24158.0}, {"diffuseOff", rgba(171, 75, 95, 10)},
              {"diffuseOn", rgba(171, 75, 95, 240)}, {"borderHorz", 0.0}, {"borderVert", 0.0}});
    addStyle(rows, {"_switchEnabled2"},
             {{"material", rgba(192, 100, 255, 255)}, {"animationTimeConstant", 100.0}, {"depthLow", 60000.0},
              {"depthHigh", 60000.0}, {"holeDepth", 0.0}, {"diffuseOff", rgba(171, 75, 95, 50)},
              {"diffuseOn", rgba(171, 75, 95, 240)}, {"borderHorz", 0.0}, {"borderVert", 0.0}});
    addStyle(rows, {"_switchRate", "_switchGame", "_switchTube", "_switchRobot"},
             {{"material", rgba(192, 10, 128, 255)}, {"animationTimeConstant", 50.0}, {"depthLow", 31000.0},
              {"depthHigh", 60000.0}, {"holeDepth", 30000.0}, {"diffuseOff", rgba(192, 183, 190, 0)},
              {"diffuseOn", rgba(156, 152, 160, 165)}, {"borderHorz", 0.0}, {"borderVert", 0.0}, {"drawDiffuse", 0.0},
              {"drawEmissive", 1.0}, {"drawHole", 0.0}, {"drawDepth", 0.0}, {"drawMaterial", 1.0},
              {"diffuseDisabledOn", rgba(0, 0, 0, 80)}, {"diffuseDisabledOff", rgba(192, 183, 190, 0)},
              {"enableSectionOnUse", 1.0}});
    addStyle(rows, {"_switchDelay", "_switchDisplay", "_switchOutput"},
             {{"material", rgba(192, 10, 128, 255)}, {"depthLow", 31000.0}, {"depthHigh", 60000.0}, {"holeDepth", 30000.0},
              {"diffuseOff", rgba(192, 183, 190, 0)}, {"drawDiffuse", 0.0}, {"drawEmissive", 1.0}, {"drawHole", 0.0},
              {"drawDepth", 0.0}, {"drawMaterial", 1.0}, {"animationTimeConstant", 100.0},
              {"diffuseOn", rgba(156, 152, 160, 255)}, {"borderHorz", 0.26}, {"borderVert", 0.26}});
    // These two colours are the same kRest and kLit values that the RevSelector test fixture
    // assigns directly to the selector.
    addStyle(rows, {"_revSelector"},
             {{"diffuse", rgba(217, 217, 217, 0)}, {"diffuseHovered", rgba(217, 217, 217, 150)}});
    addStyle(rows, {"_globalHint"},
             {{"textColor", rgba(255, 250, 255, 255)}, {"textColorError", rgba(255, 200, 220, 255)}});
    addStyle(rows, {"_link0", "_link100"},
             {{"style", 1.0}, {"diffuseOver", rgba(254, 228, 244, 100)}, {"diffuseOff", rgba(87, 42, 70, 0)}});
    addStyle(rows, {"_formant0"}, {{"diffuseOver", rgba(254, 228, 244, 100)}, {"diffuseOff", rgba(112, 53, 89, 0)}});
    addStyle(rows, {"_pitch0", "_pitch12", "_pitchm12", "_pitch24", "_pitchm24"},
             {{"diffuseOver", rgba(255, 255, 255, 100)}, {"diffuseOff", rgba(60, 60, 60, 0)}});
    addStyle(rows, {"_pitch19", "_pitchm19", "_pitch7", "_pitchm7"},
             {{"diffuseOver", rgba(255, 255, 255, 100)}, {"diffuseOff", rgba(130, 130, 130, 0)}});
    addStyle(rows,
             {"_pitch10", "_pitchm10", "_pitch3", "_pitchm3", "_pitch4", "_pitchm4", "_pitch5", "_pitchm5", "_pitch17",
              "_pitchm17"},
             {{"diffuseOver", rgba(255, 255, 255, 100)}, {"diffuseOff", rgba(100, 100, 100, 0)}});
    addStyle(rows, {"_eqView"},
             {{"colorSpectrumPeaks", rgba(83, 68, 73, 255)}, {"colorSpectrumRMS", rgba(166, 136, 147, 255)},
              {"rmsDecayTime", 0.12}, {"peakDecayTime", 0.12}, {"minimumAnimationDelta", 0.03},
              {"colorEQPoint", rgba(132, 108, 117, 255)}, {"colorEQPointHovered", rgba(241, 156, 169, 255)},
              {"colorEQPointDragged", rgba(246, 243, 244, 255)}, {"colorEQPointDisabled", rgba(116, 95, 102, 160)},
              {"colorEQLine", rgba(83, 68, 73, 255)}, {"colorEQLineHovered", rgba(241, 156, 169, 255)},
              {"colorEQLineDragged", rgba(210, 195, 201, 255)}, {"colorEQLineDisabled", rgba(83, 68, 73, 160)},
              {"eqLineWidth", 0.02}, {"eqPointRadius", 0.06}, {"disabledAreaColor", rgba(241, 156, 169, 12)}});
    addStyle(rows, {"_xyController"},
             {{"pointColor", rgba(221, 183, 191, 255)}, {"pointAlpha", 1.0}, {"showHighlight", 1.0},
              {"singleAxisDrag", 1.0}, {"singleAxisLineColor", rgba(242, 166, 177, 10)}, {"singleAxisLineAlpha", 1.0},
              {"singleAxisLineWidth", 0.015}, {"singleAxisLineMargin", 0.13}});
    addStyle(rows, {"_pingpongControl"},
             {{"colorOn", rgba(181, 148, 160, 255)}, {"colorOff", rgba(114, 93, 101, 255)},
              {"colorDragged", rgba(255, 255, 255, 255)}, {"colorHovered", rgba(241, 156, 169, 255)}});
    addStyle(rows, {"_tapTempo"},
             {{"linesColor", rgba(166, 136, 147, 255)}, {"linesColorDragged", rgba(246, 243, 244, 255)},
              {"color", rgba(166, 136, 147, 30)}, {"colorDragged", rgba(192, 171, 179, 160)},
              {"colorDisabled", rgba(89, 89, 89, 80)}, {"colorHovered", rgba(241, 156, 169, 140)}, {"borderWidth", 0.07}});
    addStyle(rows, {"_logo"},
             {{"animationTimeConstant", 20.0}, {"defaultEmissive", 0.0}, {"emissiveOn", 250.0}, {"emissiveOff", 0.0}});
    addStyle(rows, {"_consoleHint"},
             {{"color", rgba(235, 210, 219, 255)}, {"colorBorder", rgba(47, 39, 42, 255)},
              {"colorBackground", rgba(47, 39, 42, 255)}, {"colorHighlight", rgba(181, 148, 160, 255)}});
    return rows;
}

} // namespace

// The static is initialised on the first call, and that initialisation is thread-safe under C++11.
// Every later call and every test receives the same vector, which lives until the program exits.
const std::vector<ScriptSetting>& layoutScriptSettings() {
    static const std::vector<ScriptSetting> rows = makeSettings();
    return rows;
}

void expectLayoutScriptSettings(const mivra::ScriptExportRegistry& registry, UIElement& root) {
    // Rows are checked in table order. Each ASSERT below returns from this function, so the first
    // missing widget or mismatched kind leaves all later rows unchecked.
    for (const ScriptSetting& row : layoutScriptSettings()) {
        UIElement* widget = root.getElementById(row.id);
        ASSERT_NE(widget, nullptr) << row.id;
        ScriptValue got = readScriptProperty(registry, *widget, row.property);
        // The expected alternative decides the comparison. A colour row needs a colour back, and
        // any other row needs a number back.
        if (const RGBA* want = std::get_if<RGBA>(&row.expected)) {
            const RGBA* have = std::get_if<RGBA>(&got);
            ASSERT_NE(have, nullptr) << row.id << "." << row.property << " is not a colour";
            // Channels are cast to int because a uint8_t written to a stream prints as a character
            // rather than a number.
            EXPECT_EQ(*have, *want) << row.id << "." << row.property << ": (" << int(have->r) << ", " << int(have->g)
                                    << ", " << int(have->b) << ", " << int(have->a) << ")";
        } else {
            const double* have = std::get_if<double>(&got);
            ASSERT_NE(have, nullptr) << row.id << "." << row.property << " is a colour";
            // The comparison uses a tolerance instead of exact equality. If a field holds a float,
            // 0.78 reads back as about 0.7799999714, which is still within 1e-6.
            EXPECT_NEAR(*have, std::get<double>(row.expected), 1e-6) << row.id << "." << row.property;
        }
    }
}

} // namespace plugin::testutil
