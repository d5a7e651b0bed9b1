/*
 * Declares the stub widget classes that the scripting bridge exports. Each exported class nests a
 * ScriptExports struct that names the class, its exported Base and its script-visible full name.
 * The struct's declare() adds each property through STUB_PROPERTY, and the fields' types and
 * initializers give the stored types and starting values. StubWidget only forwards the context and
 * layer flags to UIElement, so classes built directly on it name UIElement as their Base.
 * registerStubEditorFields walks the editor's exported fields in order, registering a class once
 * for each field of that class.
 */
#pragma once
// Stand-ins of the editor's 21 script-visible widget classes: the full names, base classes,
// property names, kinds and orders the real widgets declare, and nothing else. Tests,
// benchmarks and the fuzz target of the scripting bridge run on them; tests/plugin/gui/
// standins_test.cpp holds them against the real classes. The fields carry the exported names, so
// each declaration lists a field by its own name.

#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace mivra::testutil::stubs {

// Stringizing makes the script name exactly the field's identifier. The macro relies on `list` and
// `Class` being in scope, so it only works inside a ScriptExports::declare().
#define STUB_PROPERTY(field) list.add<&Class::field>(#field)

class StubWidget : public UIElement {
public:
    StubWidget(UIContext* context, uint32_t flags) : UIElement(context, flags) {}
};

// Drawn on the raw layer and animated, per StubEditor's kLayers. It exposes four colours and one
// float.
class UIWindowResizer : public StubWidget {
public:
    using StubWidget::StubWidget;
    // Base names UIElement, not the C++ parent StubWidget, because StubWidget declares no
    // ScriptExports of its own.
    struct ScriptExports {
        using Class = UIWindowResizer;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.flatwidgets.windowresizer.UIWindowResizer";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(color);
            STUB_PROPERTY(colorHovered);
            STUB_PROPERTY(colorDragged);
            STUB_PROPERTY(colorCannotResize);
            STUB_PROPERTY(failureDisplayTime);
        }
    };
    // Each RGBA initializer gives four byte channels in 0..255, the range that writeScriptRGBA
    // clamps script writes into.
    RGBA color{255, 255, 255, 96}, colorHovered{255, 255, 255, 150}, colorDragged{255, 255, 128, 200},
        colorCannotResize{255, 96, 96, 200};
    float failureDisplayTime = 1.2f;
};

// Declares thirty properties, the longest list here. UICondKnob and UIImageKnob name it as Base.
class UIKnob : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIKnob;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.knob.UIKnob";
        // The order of these calls is the exported property order. It follows the field order
        // below and must match the real knob's order.
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(knobRadius);
            STUB_PROPERTY(knobDiffuse);
            STUB_PROPERTY(knobMaterial);
            STUB_PROPERTY(style);
            STUB_PROPERTY(emissive);
            STUB_PROPERTY(emissiveHovered);
            STUB_PROPERTY(emissiveDragged);
            STUB_PROPERTY(numLEDs);
            STUB_PROPERTY(LEDRadiusMin);
            STUB_PROPERTY(LEDRadiusMax);
            STUB_PROPERTY(LEDDiffuseLit);
            STUB_PROPERTY(LEDDiffuseUnlit);
            STUB_PROPERTY(LEDMaterial);
            STUB_PROPERTY(LEDDistanceFromCenter);
            STUB_PROPERTY(LEDDistanceFromCenterDragged);
            STUB_PROPERTY(LEDDepth);
            STUB_PROPERTY(hasTrail);
            STUB_PROPERTY(litTrailDiffuse);
            STUB_PROPERTY(unlitTrailDiffuse);
            STUB_PROPERTY(trailRadiusMin);
            STUB_PROPERTY(trailRadiusMax);
            STUB_PROPERTY(trailOffsetX);
            STUB_PROPERTY(trailOffsetY);
            STUB_PROPERTY(trailMinAngle);
            STUB_PROPERTY(trailBaseAngle);
            STUB_PROPERTY(trailMaxAngle);
            STUB_PROPERTY(litTrailDiffuseAlt);
            STUB_PROPERTY(hasAlternateTrail);
            STUB_PROPERTY(animationTimeConstant);
            STUB_PROPERTY(sensivity);
        }
    };
    float knobRadius = 0.75f;
    RGBA knobDiffuse{233, 235, 236, 0}, knobMaterial{0, 255, 128, 255};
    // style is a plain int32_t rather than an enum, so any integer a script writes is stored.
    int32_t style = 0;
    uint8_t emissive = 0, emissiveHovered = 30, emissiveDragged = 0;
    int32_t numLEDs = 7;
    float LEDRadiusMin = 0.127f, LEDRadiusMax = 0.127f;
    RGBA LEDDiffuseLit{255, 140, 220, 215}, LEDDiffuseUnlit{255, 140, 220, 40}, LEDMaterial{128, 128, 255, 255};
    float LEDDistanceFromCenter = 0.8f, LEDDistanceFromCenterDragged = 0.7f;
    // 65000 is within uint16_t's range of 0..65535.
    uint16_t LEDDepth = 65000;
    bool hasTrail = true;
    RGBA litTrailDiffuse{230, 80, 43, 192}, unlitTrailDiffuse{150, 40, 20, 8};
    float trailRadiusMin = 0.85f, trailRadiusMax = 0.97f, trailOffsetX = 0, trailOffsetY = 0;
    float trailMinAngle = -2.3561945f, trailBaseAngle = -2.3561945f, trailMaxAngle = 2.3561945f;
    RGBA litTrailDiffuseAlt{43, 80, 230, 192};
    bool hasAlternateTrail = false;
    float animationTimeConstant = 40, sensivity = 0.25f;
};

// Its nested ScriptExports hides UIKnob's, so UICondKnob::ScriptExports names this class and
// declares only the eight properties added here.
class UICondKnob : public UIKnob {
public:
    using UIKnob::UIKnob;
    struct ScriptExports {
        using Class = UICondKnob;
        using Base = UIKnob;
        static constexpr std::string_view fullName = "velmor.gui.condknob.UICondKnob";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(legacy);
            // A separate field from the enableSectionOnUse of UICondSwitch and UIPushRadio. Each
            // class declares and stores its own.
            STUB_PROPERTY(enableSectionOnUse);
            STUB_PROPERTY(trailDisabled);
            STUB_PROPERTY(LEDDiffuseDisabled);
            STUB_PROPERTY(litTrailDiffuseDisabled);
            STUB_PROPERTY(unlitTrailDiffuseDisabled);
            STUB_PROPERTY(litTrailDiffuseAltDisabled);
            STUB_PROPERTY(knobDiffuseDisabled);
        }
    };
    // legacy starts true and enableSectionOnUse starts false. Unlike UIPushRadio's flag,
    // StubEditor's setUp does not change them.
    bool legacy = true, enableSectionOnUse = false;
    RGBA trailDisabled{128, 128, 128, 0}, LEDDiffuseDisabled{128, 128, 128, 0}, litTrailDiffuseDisabled{128, 128, 128, 0},
        unlitTrailDiffuseDisabled{128, 128, 128, 0}, litTrailDiffuseAltDisabled{128, 128, 128, 0},
        knobDiffuseDisabled{128, 128, 128, 0};
};

// Re-exports emissive, emissiveHovered and emissiveDragged under the same names as UIKnob, over
// fields of its own.
class UIImageKnob : public UIKnob {
public:
    using UIKnob::UIKnob;
    struct ScriptExports {
        using Class = UIImageKnob;
        using Base = UIKnob;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.imageknob.UIImageKnob";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(drawToDiffuse);
            STUB_PROPERTY(drawToDepth);
            STUB_PROPERTY(drawToMaterial);
            // Class is UIImageKnob here, so &Class::emissive names the shadowing uint8_t member
            // rather than UIKnob's. The two hold separate values, for example emissiveHovered 0
            // here against 30 in the knob part.
            STUB_PROPERTY(emissive);
            STUB_PROPERTY(emissiveHovered);
            STUB_PROPERTY(emissiveDragged);
            STUB_PROPERTY(oversampleTexture);
            STUB_PROPERTY(diffuseInterpolation);
            STUB_PROPERTY(depthInterpolation);
            STUB_PROPERTY(materialInterpolation);
        }
    };
    bool drawToDiffuse = true, drawToDepth = true, drawToMaterial = true;
    // Shadow the knob's fields of the same names.
    uint8_t emissive = 0, emissiveHovered = 0, emissiveDragged = 0;
    float oversampleTexture = 1.0f;
    // Three interpolation settings stored as int32_t, all starting at 0.
    int32_t diffuseInterpolation = 0, depthInterpolation = 0, materialInterpolation = 0;
};

// Must declare its own ScriptExports even though it adds no property. Without one,
// CorvaneKnob::ScriptExports would find UIImageKnob's nested struct, whose Class and fullName name
// UIImageKnob.
class CorvaneKnob : public UIImageKnob {
public:
    using UIImageKnob::UIImageKnob;
    struct ScriptExports {
        using Class = CorvaneKnob;
        using Base = UIImageKnob;
        static constexpr std::string_view fullName = "gui.CorvaneKnob";
        // The parameter is unnamed because nothing is added. Every property scripts see on this
        // class comes through its Base chain.
        static void declare(ScriptPropertyList<Class>&) {}
    };
};

// Drawn raw and animated. Nineteen properties; the editor has two fields of this class.
class UIRawSlider : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIRawSlider;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.rawslider.UIRawSlider";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(type);
            STUB_PROPERTY(vertical);
            STUB_PROPERTY(colorOff);
            STUB_PROPERTY(colorTrail);
            STUB_PROPERTY(colorDragged);
            STUB_PROPERTY(colorHovered);
            STUB_PROPERTY(colorDisabled);
            STUB_PROPERTY(colorPotentialHandle);
            STUB_PROPERTY(trailBase);
            STUB_PROPERTY(sensivity);
            STUB_PROPERTY(trailWidth);
            STUB_PROPERTY(handleRadius);
            STUB_PROPERTY(handleRectRatio);
            STUB_PROPERTY(handleMarkWidth);
            STUB_PROPERTY(colorHandleMark);
            STUB_PROPERTY(colorHandleMarkDragged);
            STUB_PROPERTY(marginPotentialHandle);
            STUB_PROPERTY(handleRadiusHighlighted);
            STUB_PROPERTY(animationSpeed);
        }
    };
    // type is an int32_t; vertical starts true.
    int32_t type = 0;
    bool vertical = true;
    RGBA colorOff{90, 90, 90, 255}, colorTrail{90, 90, 120, 255}, colorDragged{255, 255, 0, 255},
        colorHovered{255, 255, 255, 255}, colorDisabled{65, 65, 65, 255}, colorPotentialHandle{65, 65, 65, 255};
    float trailBase = 0, sensivity = 1, trailWidth = 0.1f, handleRadius = 0.3f, handleRectRatio = 1.7f,
          handleMarkWidth = 0;
    RGBA colorHandleMark{255, 255, 255, 255}, colorHandleMarkDragged{255, 255, 255, 255};
    float marginPotentialHandle = 0.6f, handleRadiusHighlighted = 0.3f, animationSpeed = 8;
};

// holdDuration is a double, one of only two double fields in this header along with UIPushRadio's
// animationTimeConstant.
class UIGlobalHint : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIGlobalHint;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.globalhint.UIGlobalHint";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(holdDuration);
            STUB_PROPERTY(textSizePx);
            STUB_PROPERTY(textOffsetX);
            STUB_PROPERTY(textOffsetY);
            STUB_PROPERTY(letterSpacingPx);
            STUB_PROPERTY(textColor);
            STUB_PROPERTY(textColorError);
            STUB_PROPERTY(showDragged);
            STUB_PROPERTY(showHovered);
            STUB_PROPERTY(leftAlign);
            STUB_PROPERTY(spaceSeparator);
        }
    };
    double holdDuration = 4;
    float textSizePx = 15, textOffsetX = 0, textOffsetY = 0, letterSpacingPx = 0;
    RGBA textColor{200, 200, 210, 200}, textColorError{200, 100, 100, 200};
    // showHovered starts false here, but StubEditor's setUp sets it to true before any script
    // runs.
    bool showDragged = true, showHovered = false, leftAlign = false, spaceSeparator = false;
};

// Fifteen properties. UICondSwitch builds on it, and the editor's field order uses it in two
// separate runs.
class UIOnOffSwitch : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIOnOffSwitch;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.onoffswitch.UIOnOffSwitch";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(diffuseOff);
            STUB_PROPERTY(diffuseOn);
            STUB_PROPERTY(material);
            STUB_PROPERTY(animationTimeConstant);
            STUB_PROPERTY(depthLow);
            STUB_PROPERTY(depthHigh);
            STUB_PROPERTY(holeDepth);
            STUB_PROPERTY(orientation);
            STUB_PROPERTY(drawDepth);
            STUB_PROPERTY(drawDiffuse);
            STUB_PROPERTY(drawMaterial);
            STUB_PROPERTY(drawHole);
            STUB_PROPERTY(drawEmissive);
            STUB_PROPERTY(borderHorz);
            STUB_PROPERTY(borderVert);
        }
    };
    RGBA diffuseOff{230, 80, 43, 0}, diffuseOn{230, 80, 43, 200}, material{192, 10, 128, 255};
    float animationTimeConstant = 10;
    // The three depths are uint16_t, so each holds 0..65535.
    uint16_t depthLow = 0, depthHigh = 30000, holeDepth = 0;
    int32_t orientation = 0;
    bool drawDepth = true, drawDiffuse = true, drawMaterial = true, drawHole = true, drawEmissive = true;
    float borderHorz = 0.1f, borderVert = 0.1f;
};

// Adds three properties over UIOnOffSwitch's fifteen. Four consecutive editor fields are of this
// class.
class UICondSwitch : public UIOnOffSwitch {
public:
    using UIOnOffSwitch::UIOnOffSwitch;
    struct ScriptExports {
        using Class = UICondSwitch;
        using Base = UIOnOffSwitch;
        static constexpr std::string_view fullName = "velmor.gui.condswitch.UICondSwitch";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(enableSectionOnUse);
            STUB_PROPERTY(diffuseDisabledOn);
            STUB_PROPERTY(diffuseDisabledOff);
        }
    };
    bool enableSectionOnUse = false;
    RGBA diffuseDisabledOn{128, 128, 128, 0}, diffuseDisabledOff{128, 128, 128, 0};
};

// Two colours only. StubEditor gives it the PBR layer alone, without the animated flag.
class UIRevSelector : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIRevSelector;
        using Base = UIElement;
        static constexpr std::string_view fullName = "revselector.UIRevSelector";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(diffuse);
            STUB_PROPERTY(diffuseHovered);
        }
    };
    RGBA diffuse{128, 128, 128, 0}, diffuseHovered{128, 128, 128, 128};
};

// Seven properties mixing uint8_t, int32_t, double and bool.
class UIPushRadio : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIPushRadio;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.pushradio.UIPushRadio";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(emissiveMouseOver);
            STUB_PROPERTY(emissiveSelected);
            STUB_PROPERTY(emissiveSelectedDisabled);
            STUB_PROPERTY(depthOffset);
            STUB_PROPERTY(animationTimeConstant);
            STUB_PROPERTY(enableSectionOnUse);
            STUB_PROPERTY(toggleIfTwoItems);
        }
    };
    // These are the defaults of a widget built without StubEditor. StubEditor's setUp overwrites
    // them with 80, 185 and 80, sets depthOffset to -20000 and turns enableSectionOnUse on.
    uint8_t emissiveMouseOver = 20, emissiveSelected = 60, emissiveSelectedDisabled = 0;
    int32_t depthOffset = -40000;
    double animationTimeConstant = 30;
    bool enableSectionOnUse = false, toggleIfTwoItems = true;
};

// The editor has twenty-two fields of this class, the largest run in registerStubEditorFields.
class UIClickableValue : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIClickableValue;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.clickablevalue.UIClickableValue";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(diffuseOff);
            STUB_PROPERTY(diffuseOver);
            STUB_PROPERTY(pointRadius);
            STUB_PROPERTY(alpha);
            STUB_PROPERTY(visibleOnlyWhenMouseOver);
            STUB_PROPERTY(style);
        }
    };
    // diffuseOff starts with a zero fourth channel and diffuseOver with 100.
    RGBA diffuseOff{80, 80, 80, 0}, diffuseOver{80, 255, 80, 100};
    float pointRadius = 3, alpha = 1;
    bool visibleOnlyWhenMouseOver = false;
    int32_t style = 0;
};

// Eighteen properties: ten colours and eight floats. StubEditor draws it raw and animated.
class UIEQView : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIEQView;
        using Base = UIElement;
        static constexpr std::string_view fullName = "eqview.UIEQView";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(colorSpectrumPeaks);
            STUB_PROPERTY(colorSpectrumRMS);
            STUB_PROPERTY(rmsDecayTime);
            STUB_PROPERTY(peakDecayTime);
            STUB_PROPERTY(dataValidity);
            STUB_PROPERTY(minimumAnimationDelta);
            STUB_PROPERTY(colorEQPoint);
            STUB_PROPERTY(colorEQPointHovered);
            STUB_PROPERTY(colorEQPointDragged);
            STUB_PROPERTY(colorEQPointDisabled);
            STUB_PROPERTY(colorEQLine);
            STUB_PROPERTY(colorEQLineHovered);
            STUB_PROPERTY(colorEQLineDragged);
            STUB_PROPERTY(colorEQLineDisabled);
            STUB_PROPERTY(eqLineWidth);
            STUB_PROPERTY(eqPointRadius);
            STUB_PROPERTY(sensivity);
            STUB_PROPERTY(disabledAreaColor);
        }
    };
    RGBA colorSpectrumPeaks{171, 75, 95, 128}, colorSpectrumRMS{171, 75, 95, 255};
    float rmsDecayTime = 0.3f, peakDecayTime = 0.3f, dataValidity = 0.6f, minimumAnimationDelta = 0.02f;
    RGBA colorEQPoint{255, 255, 255, 255}, colorEQPointHovered{255, 0, 255, 255}, colorEQPointDragged{255, 255, 0, 255},
        colorEQPointDisabled{128, 128, 128, 255}, colorEQLine{255, 255, 255, 255}, colorEQLineHovered{255, 0, 255, 255},
        colorEQLineDragged{255, 255, 0, 255}, colorEQLineDisabled{128, 128, 128, 255};
    float eqLineWidth = 0.01f, eqPointRadius = 0.05f, sensivity = 1.0f;
    RGBA disabledAreaColor{255, 255, 255, 80};
};

// Ten properties. StubEditor gives it the raw layer only, without the animated flag.
class UIXYController : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIXYController;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.xycontroller.UIXYController";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(marginPx);
            STUB_PROPERTY(pointColor);
            STUB_PROPERTY(pointRadiusPx);
            STUB_PROPERTY(pointAlpha);
            STUB_PROPERTY(showHighlight);
            STUB_PROPERTY(singleAxisDrag);
            STUB_PROPERTY(singleAxisLineColor);
            STUB_PROPERTY(singleAxisLineAlpha);
            STUB_PROPERTY(singleAxisLineWidth);
            STUB_PROPERTY(singleAxisLineMargin);
        }
    };
    float marginPx = 4;
    RGBA pointColor{220, 220, 255, 0};
    float pointRadiusPx = 3, pointAlpha = 0.75f;
    bool showHighlight = true, singleAxisDrag = false;
    RGBA singleAxisLineColor{220, 220, 255, 0};
    float singleAxisLineAlpha = 1, singleAxisLineWidth = 0.01f, singleAxisLineMargin = 0.1f;
};

// Only two properties, a bool and a float. Raw layer only in StubEditor.
class UIRawLayer : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIRawLayer;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.gui.rawlayer.UIRawLayer";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(premul);
            STUB_PROPERTY(saturation);
        }
    };
    bool premul = false;
    float saturation = 1;
};

// Four colours and an animation duration. Raw layer only in StubEditor.
class UIPingPongPictoControl : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIPingPongPictoControl;
        using Base = UIElement;
        static constexpr std::string_view fullName = "pingpongcontrol.UIPingPongPictoControl";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(colorOn);
            STUB_PROPERTY(colorOff);
            STUB_PROPERTY(colorDragged);
            STUB_PROPERTY(colorHovered);
            STUB_PROPERTY(animationDuration);
        }
    };
    RGBA colorOn{90, 90, 90, 200}, colorOff{65, 65, 65, 200}, colorDragged{255, 255, 0, 255},
        colorHovered{255, 255, 255, 255};
    float animationDuration = 0.8f;
};

// Six colours and a border width. StubEditor draws it raw and animated.
class UITapTempo : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UITapTempo;
        using Base = UIElement;
        static constexpr std::string_view fullName = "taptempo.UITapTempo";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(linesColor);
            STUB_PROPERTY(linesColorDragged);
            STUB_PROPERTY(color);
            STUB_PROPERTY(colorDragged);
            STUB_PROPERTY(colorDisabled);
            STUB_PROPERTY(colorHovered);
            STUB_PROPERTY(borderWidth);
        }
    };
    RGBA linesColor{255, 255, 255, 255}, linesColorDragged{255, 255, 255, 255}, color{255, 255, 255, 64},
        colorDragged{255, 255, 255, 255}, colorDisabled{255, 255, 255, 255}, colorHovered{255, 255, 255, 255};
    float borderWidth = 0.1f;
};

// No kLayers specialization in stubeditor.cpp names UILogo, so it gets the default P | A there.
class UILogo : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UILogo;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.logo.UILogo";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(animationTimeConstant);
            STUB_PROPERTY(defaultEmissive);
            STUB_PROPERTY(emissiveOn);
            STUB_PROPERTY(emissiveOff);
        }
    };
    float animationTimeConstant = 30;
    // Three uint8_t emissive levels, like the knob's own triple.
    uint8_t defaultEmissive = 0, emissiveOn = 40, emissiveOff = 0;
};

// A single property, declared on one line.
class UIVelmorConsole : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIVelmorConsole;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.os.console.UIVelmorConsole";
        static void declare(ScriptPropertyList<Class>& list) { STUB_PROPERTY(predefinedPalette); }
    };
    // Starts at 7, but StubEditor's setUp stores 6 before any script runs.
    int32_t predefinedPalette = 7;
};

// Four colours. Its fullName shares the module path of UIVelmorConsole.
class UIVelmorConsoleHint : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIVelmorConsoleHint;
        using Base = UIElement;
        static constexpr std::string_view fullName = "velmor.os.console.UIVelmorConsoleHint";
        static void declare(ScriptPropertyList<Class>& list) {
            STUB_PROPERTY(color);
            STUB_PROPERTY(colorBorder);
            STUB_PROPERTY(colorBackground);
            STUB_PROPERTY(colorHighlight);
        }
    };
    RGBA color{180, 180, 180, 255}, colorBorder{180, 180, 180, 255}, colorBackground{0, 0, 0, 255},
        colorHighlight{255, 255, 255, 255};
};

// Exported with no properties of its own. Its fullName shares the module path of UIRevSelector.
class UIBirdMouth : public StubWidget {
public:
    using StubWidget::StubWidget;
    struct ScriptExports {
        using Class = UIBirdMouth;
        using Base = UIElement;
        static constexpr std::string_view fullName = "revselector.UIBirdMouth";
        // Unnamed parameter: nothing is declared.
        static void declare(ScriptPropertyList<Class>&) {}
    };
};

// Not exported: the colour correction of the editor.
class UIColorCorrection : public StubWidget {
public:
    using StubWidget::StubWidget;
};

#undef STUB_PROPERTY

// Registers the declared classes of the editor's 54 exported widget fields, in field order, as
// the editor's own registration does. `Registrar` offers registerClass<T>().
template <typename Registrar>
void registerStubEditorFields(Registrar& r) {
    // The `template` keyword is required because r's type depends on Registrar, so registerClass
    // would otherwise parse as a comparison.
    r.template registerClass<UIWindowResizer>();
    r.template registerClass<UIKnob>();
    // Loops register one call per field, so a class is registered as many times as the editor has
    // fields of it.
    for (int i = 0; i < 2; ++i) r.template registerClass<UICondKnob>();
    r.template registerClass<CorvaneKnob>();
    for (int i = 0; i < 3; ++i) r.template registerClass<UIImageKnob>();
    for (int i = 0; i < 2; ++i) r.template registerClass<UIRawSlider>();
    r.template registerClass<UIGlobalHint>();
    for (int i = 0; i < 3; ++i) r.template registerClass<UIOnOffSwitch>();
    // The four UICondSwitch fields fall between UIOnOffSwitch runs, which is why UIOnOffSwitch
    // appears again two lines down.
    for (int i = 0; i < 4; ++i) r.template registerClass<UICondSwitch>();
    r.template registerClass<UIRevSelector>();
    // This run follows UIRevSelector in field order, so it cannot be merged with the earlier run
    // of three.
    for (int i = 0; i < 2; ++i) r.template registerClass<UIOnOffSwitch>();
    for (int i = 0; i < 2; ++i) r.template registerClass<UIPushRadio>();
    // Sum of all calls: 1 + 1 + 2 + 1 + 3 + 2 + 1 + 3 + 4 + 1 + 2 + 2 + 22, then nine single
    // calls, gives 54.
    for (int i = 0; i < 22; ++i) r.template registerClass<UIClickableValue>();
    r.template registerClass<UIEQView>();
    r.template registerClass<UIXYController>();
    r.template registerClass<UIRawLayer>();
    r.template registerClass<UIPingPongPictoControl>();
    r.template registerClass<UITapTempo>();
    r.template registerClass<UILogo>();
    r.template registerClass<UIVelmorConsole>();
    r.template registerClass<UIVelmorConsoleHint>();
    // Last, matching its place as the final exported field.
    r.template registerClass<UIBirdMouth>();
}

} // namespace mivra::testutil::stubs
