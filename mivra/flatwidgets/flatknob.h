#pragma once
// `UIFilmstripKnob`: a knob shown by one frame of a filmstrip on the raw layer, bound to a float
// or integer parameter. Only its inscribed disc takes clicks (Alt-click or double click resets);
// a vertical drag moves the value with the lit slider's rules. The drag carries its own unrounded
// value, so an integer parameter moves by whole steps while the pointer's travel accumulates.

#include "mivra/flatwidgets/filmstripwidget.h"

namespace mivra {

class UIFilmstripKnob : public UIFilmstripWidget {
public:
    // Takes a FloatParameter or an IntegerParameter (any other kind stops). The filmstrip (frames of
    // four independent channels, `frameCount` frames, at least 1) is not owned.
    UIFilmstripKnob(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                    float sensivity = 1.0f);

    virtual float distance(float x1, float x2, float y1, float y2) const;
    // Chooses the frame of the parameter's value.
    virtual void setCurrentImage();

    int currentFrame() const { return currentFrame_; }

    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

private:
    int currentFrame_ = 0;
    int currentRow_ = 0; // first row of the current frame in the resampled strip
    float dragValue_ = 0;
};

} // namespace mivra
