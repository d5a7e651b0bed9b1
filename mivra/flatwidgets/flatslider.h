#pragma once
// `UIFilmstripSlider`: a slider shown by one frame of a filmstrip on the raw layer, bound to a
// float or integer parameter. Dragging follows the lit slider's rules (end locks, Control or
// Shift for fine moves, Alt for the default), vertically or, with `horizontal` set, to the right;
// only a float parameter can be dragged (a drag of any other stops). Alt-click or double click
// resets the parameter, also once `disable` has stopped the drags.

#include <cstdint>

#include "mivra/flatwidgets/filmstripwidget.h"

namespace mivra {

class UIFilmstripSlider : public UIFilmstripWidget {
public:
    // Takes a FloatParameter or an IntegerParameter (any other kind stops). The filmstrip (straight
    // alpha, `frameCount` frames, at least 1) is not owned.
    UIFilmstripSlider(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                      float sensivity = 1.0f);

    int32_t horizontal = 0; // non-zero: dragging right raises the value

    float stepRemainder() const { return stepRemainder_; }

    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

private:
    float stepRemainder_ = 0;
};

} // namespace mivra
