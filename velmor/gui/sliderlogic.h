#pragma once
// `SliderLogic`: the lit slider's drag rules for any element that wants to be dragged like one
// (the value label). A press opens an edit gesture (Alt or double click: the default, inside that
// gesture) that the element closes when the drag stops; each move changes the value against the
// pointer's travel with end locks, fine mode and Alt, without a step remainder. It moves a float
// parameter only: a reset or a drag of any other kind stops.

#include "mivra/client/params.h"
#include "mivra/gui/element.h"
#include "mivra/pbrwidgets/draglocks.h"

namespace velmor {

struct SliderLogic {
    mivra::UIElement* element = nullptr; // the element served; its height is one full range
    mivra::Parameter* param = nullptr;
    mivra::DragEndLocks locks;

    // Opens the gesture and starts a drag; a lock of an earlier drag stays only while the value
    // still sits at its end.
    mivra::Click mouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick, mivra::MouseState state);
    void mouseDrag(int x, int y, int dx, int dy, mivra::MouseState state, float sensitivity);
};

} // namespace velmor
