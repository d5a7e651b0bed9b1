#pragma once
// The editor's compiled placements: what the layout script does not place. The design is
// 576 x 414 pixels; at another width W every position is scaled by S = W / 576, a float. A
// rectangle is scaled by its edges, each rounded on its own (halves away from zero), so that
// rectangles sharing an edge in the design share it on screen; point radii are scaled and not
// rounded.

#include <array>
#include <span>

#include "mivra/math/box.h"
#include "plugin/gui/widgets.h"

namespace plugin {

constexpr int kDesignWidth = 576;
constexpr int kDesignHeight = 414;

// S for an editor `width` pixels wide (single precision, as the editor lays out).
float layoutScale(int width);
// A design rectangle (edges) in pixels at scale S.
mivra::box2i scaleEdges(mivra::box2i design, float s);

// A push-button row: its rectangle and its buttons' boxes (relative to the row), box 0 first.
struct PushRowLayout {
    WidgetId widget;
    mivra::box2i row;
    std::span<const mivra::box2i> buttons;
};
// "Time Div" (2 to 6, left to right) and "Quality" ("SOFT" at the bottom), in this order.
std::span<const PushRowLayout> pushRowLayouts();

// A pitch hot spot (the value a click sets is its widget row's): its design edges and its radius as
// a factor of S (2 is computed as S + S). The table is in the order in which the spots are placed
// and their radii set, which is not the order in which the editor makes them.
struct PitchSpotLayout {
    WidgetId widget;
    mivra::box2i rect;
    float radiusFactor;
};
std::span<const PitchSpotLayout> pitchSpotLayouts();

// The hot spots that the script places; only their radii are set here.
struct SpotRadius {
    WidgetId widget;
    float radiusFactor;
};
std::span<const SpotRadius> scriptPlacedSpotRadii();

// The point radius for a factor at scale S.
float hotSpotRadius(float factor, float s);

} // namespace plugin
