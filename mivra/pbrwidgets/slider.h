#pragma once
// `UISlider`: a vertical slider painted into the three lit layers, bound to a float or integer
// parameter. A rail with a coloured track, a lit section from `trailBase` to the value, and a
// handle whose depth relief (`handleStyle`) sinks a little while it is dragged.
//
// Dragging moves the value against the pointer's travel, one element height spanning the whole
// range (Control or Shift: ten times finer; Alt: the default). An integer parameter only takes
// whole steps, so the slider keeps the difference between what it asked and what the parameter
// took (the step remainder) and adds it to the next move: slow drags still cross steps. The ends
// lock while the pointer overshoots (draglocks.h). Alt-click or double click resets the
// parameter as a gesture of its own; the drag is another gesture, from its start to its end.
//
// The slider is drawn whole into private buffers (a buffered PBR element); drawing reads only the
// fields and the parameter's value, through colours handed in, so a subclass (the conditional
// slider) draws other colours without ever writing the fields from a drawing worker.

#include <cstdint>

#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/bufferedelement.h"
#include "mivra/gui/context.h"
#include "mivra/pbrwidgets/draglocks.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace mivra {

class UISlider : public UIBufferedElementPBR, public ParameterListenerBase {
public:
    // Takes a FloatParameter or an IntegerParameter (any other kind stops).
    UISlider(UIContext* context, Parameter* param);
    ~UISlider() override;

    // Fields, in declaration order.
    uint16_t trailDepth = 30000;
    RGBA unlitTrailDiffuse{130, 90, 45, 5}; // alpha is the emission, as in every diffuse colour
    RGBA litTrailDiffuse{240, 165, 102, 130};  // lit section while the value is at or above trailBase
    float trailWidth = 0.2f;                   // fraction of the width
    RGBA litTrailDiffuseAlt{240, 165, 102, 130}; // lit section while the value is below trailBase
    float trailBase = 0;
    int32_t handleStyle = 0; // depth relief 0 to 3; any other draws no handle depth
    float handleHeightRatio = 0.25f;
    float handleWidthRatio = 0.7f;
    RGBA handleDiffuse{248, 245, 233, 16};
    RGBA handleMaterial{0, 255, 128, 255};
    float sensivity = 1.0f;

    // The four diffuse colours one drawing uses.
    struct Colours {
        RGBA unlitTrail;
        RGBA litTrail;
        RGBA litTrailAlt;
        RGBA handle;
    };
    Colours colours() const { return Colours{unlitTrailDiffuse, litTrailDiffuse, litTrailDiffuseAlt, handleDiffuse}; }

    Parameter* param() const { return param_; }
    float pushAnimation() const { return pushAnimation_; }
    float stepRemainder() const { return stepRemainder_; }
    const DragEndLocks& locks() const { return locks_; }

    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onAnimate(double dt, double time) override;
    void onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                           ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) override;
    void onParameterChanged(Parameter*) override;
    virtual void clearCrosspoints() { locks_.clear(); }

protected:
    void drawWith(const Colours& colours, ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap,
                  ImageRef<RGBA> materialMap, ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity,
                  ImageRef<L8> materialOpacity);

private:
    Parameter* param_; // not owned
    float pushAnimation_ = 0;
    DragEndLocks locks_;
    float stepRemainder_ = 0;
};

// The slider's geometry for an element of W × H pixels, value v and push animation p.
struct SliderGeometry {
    int handleHeight, handleWidth; // hh, hw
    int railWidth, railLeft;       // tw, rx
    int railMargin;                // m: the rail covers rows [m, H - m)
    int handleX, handleY;          // top-left corner of the handle

    static SliderGeometry compute(const UISlider& slider, int width, int height, float value, float push);
    // The track row of a normalised value.
    int trackRow(int height, float value) const;
};

} // namespace mivra
