/*
 * Holds the design-space tables for the placements the layout script leaves out: the two
 * push-button rows, the pitch hot spots and the radii of three script-placed spots. It also holds
 * the helpers that turn design units into pixels. The editor takes S from layoutScale and passes
 * each rectangle through scaleEdges and each radius factor through hotSpotRadius. The accessors
 * return spans over static tables, so callers may hold them indefinitely.
 */
#include "plugin/gui/editorlayout.h"

#include <cmath>
#include <iterator>

namespace plugin {

using mivra::box2i;

namespace {

// std::lround rounds symmetrically about zero: 22.5 gives 23 and -22.5 gives -23.
int roundEdge(float v) { return int(std::lround(v)); } // halves away from zero

// Buttons step 15 pixels apart, and the fifth box ends at x = 74, the width of the Time Div row
// (543 - 469).
const box2i kTimeDivButtons[] = {box2i(0, 0, 14, 14), box2i(15, 0, 29, 14), box2i(30, 0, 44, 14), box2i(45, 0, 59, 14),
                                 box2i(60, 0, 74, 14)};
// In a column, box 0 ("SOFT") at the bottom.
const box2i kQualityButtons[] = {box2i(0, 38, 29, 56), box2i(0, 19, 29, 37), box2i(0, 0, 29, 18)};

const PushRowLayout kPushRows[] = {
    {WidgetId::pushOverlap, box2i(469, 31, 543, 45), kTimeDivButtons},
    {WidgetId::pushDetails, box2i(514, 199, 543, 311), kQualityButtons},
};

// In the order of placement. The spots for +n and -n mirror each other about x = 149, the pitch
// knob's centre.
const PitchSpotLayout kPitchSpots[] = {
    {WidgetId::pitch0, box2i(143, 45, 155, 57), 2.9f},   {WidgetId::pitch12, box2i(238, 110, 250, 122), 2.9f},
    {WidgetId::pitchm12, box2i(48, 110, 60, 122), 2.9f}, {WidgetId::pitch24, box2i(212, 222, 224, 234), 2.9f},
    {WidgetId::pitchm24, box2i(74, 222, 86, 234), 2.9f}, {WidgetId::pitch19, box2i(233, 178, 243, 188), 2.4f},
    {WidgetId::pitchm19, box2i(55, 178, 65, 188), 2.4f}, {WidgetId::pitch7, box2i(205, 76, 215, 86), 2.4f},
    {WidgetId::pitchm7, box2i(83, 76, 93, 86), 2.4f},    {WidgetId::pitch10, box2i(217, 101, 227, 111), 2.0f},
    {WidgetId::pitchm10, box2i(71, 101, 81, 111), 2.0f}, {WidgetId::pitch3, box2i(170, 65, 180, 75), 2.0f},
    {WidgetId::pitchm3, box2i(118, 65, 128, 75), 2.0f},  {WidgetId::pitch4, box2i(178, 68, 188, 78), 2.0f},
    {WidgetId::pitchm4, box2i(110, 68, 120, 78), 2.0f},  {WidgetId::pitch5, box2i(186, 72, 196, 82), 2.0f},
    {WidgetId::pitchm5, box2i(102, 72, 112, 82), 2.0f},  {WidgetId::pitch17, box2i(230, 159, 240, 169), 2.0f},
    {WidgetId::pitchm17, box2i(58, 159, 68, 169), 2.0f},
};
const SpotRadius kScriptPlacedSpots[] = {
    {WidgetId::link0, 2.4f}, {WidgetId::link100, 2.4f}, {WidgetId::formant0, 4.0f}};

} // namespace

// A width of 864 gives 1.5; 432 gives 0.75.
float layoutScale(int width) { return float(width) / float(kDesignWidth); }

// At S = 1.5 the second Time Div box (15, 0, 29, 14) becomes (23, 0, 44, 21), because 22.5 and
// 43.5 both round up.
box2i scaleEdges(box2i design, float s) {
    return box2i(roundEdge(float(design.minX) * s), roundEdge(float(design.minY) * s),
                 roundEdge(float(design.maxX) * s), roundEdge(float(design.maxY) * s));
}

std::span<const PushRowLayout> pushRowLayouts() { return kPushRows; }
std::span<const PitchSpotLayout> pitchSpotLayouts() { return kPitchSpots; }
std::span<const SpotRadius> scriptPlacedSpotRadii() { return kScriptPlacedSpots; }

// At S = 1.5, factor 2.9 gives about 4.35 pixels and factor 2 gives exactly 3.
float hotSpotRadius(float factor, float s) { return factor == 2.0f ? s + s : factor * s; }

} // namespace plugin
