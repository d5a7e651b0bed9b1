#pragma once
// `UIKnob`: the rotary control of the lit editor, bound to one float or integer parameter.
//
// Vertical drags turn it (`sensivity` of the normalised range per widget height; Ctrl or Shift a
// tenth of that; Alt snaps to the default), Alt-click or double click resets it, and mouse hover
// and drags are reported to the parameter as hover and edit gestures (parambinding.h). While it
// is dragged a press animation sinks the body, moves the LEDs inwards and lights them.
//
// It draws into the three PBR layers: an arc-shaped trail in the base colour, then a body disc
// with a depth profile (`style`), its base colour (the emission in alpha) and material, and LED
// dots that turn with the value. Geometry: the knob square is the largest square centred in the
// widget; its centre ((x0 + x1 - 1) / 2, (y0 + y1 - 1) / 2) is taken in floats; pixels are
// taken at their integer coordinates. Angles of the properties have 0 straight up and turn
// clockwise; the getters add 3 pi / 2 to make drawing angles (0 along +x, clockwise on screen).
//
// Precision is part of the look: the angle getters sum in extended precision, the drag's
// displacement is a double built from single-precision divisions, blends truncate. Subclasses
// replace `drawTrail` and `drawKnob`; the conditional knob draws with other colours through the
// `...With` forms, so no drawing thread ever writes a property.

#include <cstdint>
#include <span>

#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/pbrwidgets/draglocks.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/pbrwidgets/pbrlayers.h"
#include "mivra/wren/scriptexport.h"

namespace mivra {

class UIKnob : public UIElement, public ParameterListenerBase {
public:
    // Takes a FloatParameter or an IntegerParameter (any other kind stops).
    UIKnob(UIContext* context, Parameter* param);
    ~UIKnob() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIKnob;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.knob.UIKnob";
        static void declare(ScriptPropertyList<UIKnob>& list) {
            list.add<&UIKnob::knobRadius>("knobRadius");
            list.add<&UIKnob::knobDiffuse>("knobDiffuse");
            list.add<&UIKnob::knobMaterial>("knobMaterial");
            list.add<&UIKnob::style>("style");
            list.add<&UIKnob::emissive>("emissive");
            list.add<&UIKnob::emissiveHovered>("emissiveHovered");
            list.add<&UIKnob::emissiveDragged>("emissiveDragged");
            list.add<&UIKnob::numLEDs>("numLEDs");
            list.add<&UIKnob::LEDRadiusMin>("LEDRadiusMin");
            list.add<&UIKnob::LEDRadiusMax>("LEDRadiusMax");
            list.add<&UIKnob::LEDDiffuseLit>("LEDDiffuseLit");
            list.add<&UIKnob::LEDDiffuseUnlit>("LEDDiffuseUnlit");
            list.add<&UIKnob::LEDMaterial>("LEDMaterial");
            list.add<&UIKnob::LEDDistanceFromCenter>("LEDDistanceFromCenter");
            list.add<&UIKnob::LEDDistanceFromCenterDragged>("LEDDistanceFromCenterDragged");
            list.add<&UIKnob::LEDDepth>("LEDDepth");
            list.add<&UIKnob::hasTrail>("hasTrail");
            list.add<&UIKnob::litTrailDiffuse>("litTrailDiffuse");
            list.add<&UIKnob::unlitTrailDiffuse>("unlitTrailDiffuse");
            list.add<&UIKnob::trailRadiusMin>("trailRadiusMin");
            list.add<&UIKnob::trailRadiusMax>("trailRadiusMax");
            list.add<&UIKnob::trailOffsetX>("trailOffsetX");
            list.add<&UIKnob::trailOffsetY>("trailOffsetY");
            list.add<&UIKnob::trailMinAngle>("trailMinAngle");
            list.add<&UIKnob::trailBaseAngle>("trailBaseAngle");
            list.add<&UIKnob::trailMaxAngle>("trailMaxAngle");
            list.add<&UIKnob::litTrailDiffuseAlt>("litTrailDiffuseAlt");
            list.add<&UIKnob::hasAlternateTrail>("hasAlternateTrail");
            list.add<&UIKnob::animationTimeConstant>("animationTimeConstant");
            list.add<&UIKnob::sensivity>("sensivity");
        }
    };

    // Script-visible properties, in declaration order.
    float knobRadius = 0.75f; // body radius R as a fraction of the half side
    RGBA knobDiffuse{233, 235, 236, 0};
    RGBA knobMaterial{0, 255, 128, 255};
    int32_t style = 0; // body depth profile 0 to 3; other values draw no body depth
    uint8_t emissive = 0;
    uint8_t emissiveHovered = 30;
    uint8_t emissiveDragged = 0;
    int32_t numLEDs = 7;
    float LEDRadiusMin = 0.127f;
    float LEDRadiusMax = 0.127f;
    RGBA LEDDiffuseLit{255, 140, 220, 215};
    RGBA LEDDiffuseUnlit{255, 140, 220, 40};
    RGBA LEDMaterial{128, 128, 255, 255};
    float LEDDistanceFromCenter = 0.8f; // in units of R
    float LEDDistanceFromCenterDragged = 0.7f;
    uint16_t LEDDepth = 65000;
    bool hasTrail = true;
    RGBA litTrailDiffuse{230, 80, 43, 192};
    RGBA unlitTrailDiffuse{150, 40, 20, 8};
    float trailRadiusMin = 0.85f; // fractions of the half side
    float trailRadiusMax = 0.97f;
    float trailOffsetX = 0; // in units of R
    float trailOffsetY = 0;
    float trailMinAngle = -2.3561945f; // -3 pi / 4
    float trailBaseAngle = -2.3561945f;
    float trailMaxAngle = 2.3561945f;
    RGBA litTrailDiffuseAlt{43, 80, 230, 192};
    bool hasAlternateTrail = false;
    float animationTimeConstant = 40; // 1/s
    float sensivity = 0.25f;          // normalised change per widget height (spelled so)

    // The colours the drawing reads, so that a subclass can draw with others.
    struct Colours {
        RGBA knobDiffuse, LEDDiffuseLit, LEDDiffuseUnlit, LEDMaterial;
        RGBA litTrailDiffuse, unlitTrailDiffuse, litTrailDiffuseAlt;
    };
    Colours colours() const;

    // The knob square, its centre and radii for the current size.
    struct Geometry {
        int side = 0;        // s = min(width, height)
        float centerX = 0;   // ((x0 + x1 - 1) / 2 in floats
        float centerY = 0;
        float halfSide = 0;  // s / 2
        float radius = 0;    // R = knobRadius × s / 2
    };
    Geometry geometry() const;

    Parameter* param() const { return param_; }
    float dragAnimation() const { return dragAnimation_; }

    // Operations added after those of UIElement, in slot order. The drawing operations take the
    // dirty rectangles as onDrawPBR received them, relative to the views (layers.toLocal gives
    // element coordinates).
    virtual void drawTrail(const PBRLayers& layers, std::span<const box2i> dirtyRects);
    virtual void drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects);
    // The value a drag stores; derived knobs quantise here. Not applied to resets.
    virtual double roundParamValue(double normalized, MouseState state) { return normalized; }
    void onParameterChanged(Parameter*) override;
    virtual float getMinAngle() const;
    virtual float getMaxAngle() const;
    virtual float getBaseAngle() const;
    virtual float getValueAngle() const;
    virtual void clearCrosspoints();

    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    // The trail (when hasTrail), then the body.
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

protected:
    // For subclasses that draw with more element flags (aloneInPBRBatch).
    UIKnob(UIContext* context, Parameter* param, uint32_t extraFlags);
    bool isDragged() const { return context()->dragged == this; }
    // Distance from the knob centre is below the half side.
    bool insideDisc(int x, int y) const;
    void drawTrailWith(const Colours& colours, const PBRLayers& layers, std::span<const box2i> dirtyRects);
    void drawKnobWith(const Colours& colours, const PBRLayers& layers, std::span<const box2i> dirtyRects);

private:
    void drawBody(const Colours& colours, const PBRLayers& part, const Geometry& g, uint8_t emission);
    void drawLEDs(const Colours& colours, const PBRLayers& part, const Geometry& g);

    Parameter* param_; // not owned
    float dragAnimation_ = 0;
    bool mouseOverDisc_ = false;
    DragEndLocks locks_{.span = LockSpan::oneDrag};
    float lastSetValue_ = 0;
    double dragDisplacement_ = 0;
};

} // namespace mivra
