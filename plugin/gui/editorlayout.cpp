#include "plugin/gui/editorlayout.h"

#include <cmath>
#include <iterator>

namespace plugin {

using mivra::box2i;

namespace {

int roundEdge(float v) { return int(std::lround(v)); } // halves away from zero

const box2i kTimeDivButtons[] = {box2i(0, 0, 14, 14), box2i(15, 0, 29, 14), box2i(30, 0, 44, 14), box2i(45, 0, 59, 14),
                                 box2i(60, 0, 74, 14)};
// In a column, box 0 ("SOFT") at the bottom.
const box2i kQualityButtons[] = {box2i(0, 38, 29, 56), box2i(0, 19, 29, 37), box2i(0, 0, 29, 18)};

const PushRowLayout kPushRows[] = {
    {"_pushOverlap", box2i(469, 31, 543, 45), kTimeDivButtons},
    {"_pushDetails", box2i(514, 199, 543, 311), kQualityButtons},
};

// In the order of placement. The spots for +n and -n mirror each other about x = 149, the pitch
// knob's centre.
const PitchSpotLayout kPitchSpots[] = {
    {"_pitch0", 0, box2i(143, 45, 155, 57), 2.9f},      {"_pitch12", 12, box2i(238, 110, 250, 122), 2.9f},
    {"_pitchm12", -12, box2i(48, 110, 60, 122), 2.9f},  {"_pitch24", 24, box2i(212, 222, 224, 234), 2.9f},
    {"_pitchm24", -24, box2i(74, 222, 86, 234), 2.9f},  {"_pitch19", 19, box2i(233, 178, 243, 188), 2.4f},
    {"_pitchm19", -19, box2i(55, 178, 65, 188), 2.4f},  {"_pitch7", 7, box2i(205, 76, 215, 86), 2.4f},
    {"_pitchm7", -7, box2i(83, 76, 93, 86), 2.4f},      {"_pitch10", 10, box2i(217, 101, 227, 111), 2.0f},
    {"_pitchm10", -10, box2i(71, 101, 81, 111), 2.0f},  {"_pitch3", 3, box2i(170, 65, 180, 75), 2.0f},
    {"_pitchm3", -3, box2i(118, 65, 128, 75), 2.0f},    {"_pitch4", 4, box2i(178, 68, 188, 78), 2.0f},
    {"_pitchm4", -4, box2i(110, 68, 120, 78), 2.0f},    {"_pitch5", 5, box2i(186, 72, 196, 82), 2.0f},
    {"_pitchm5", -5, box2i(102, 72, 112, 82), 2.0f},    {"_pitch17", 17, box2i(230, 159, 240, 169), 2.0f},
    {"_pitchm17", -17, box2i(58, 159, 68, 169), 2.0f},
};
// The editor makes +-10 before +-7.
const int kPitchSpotCreationOrder[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
static_assert(std::size(kPitchSpotCreationOrder) == std::size(kPitchSpots));

const SpotRadius kScriptPlacedSpots[] = {{"_link0", 2.4f}, {"_link100", 2.4f}, {"_formant0", 4.0f}};

} // namespace

float layoutScale(int width) { return float(width) / float(kDesignWidth); }

box2i scaleEdges(box2i design, float s) {
    return box2i(roundEdge(float(design.minX) * s), roundEdge(float(design.minY) * s), roundEdge(float(design.maxX) * s),
                 roundEdge(float(design.maxY) * s));
}

std::span<const PushRowLayout> pushRowLayouts() { return kPushRows; }
std::span<const PitchSpotLayout> pitchSpotLayouts() { return kPitchSpots; }
std::span<const int> pitchSpotCreationOrder() { return kPitchSpotCreationOrder; }
std::span<const SpotRadius> scriptPlacedSpotRadii() { return kScriptPlacedSpots; }

float hotSpotRadius(float factor, float s) { return factor == 2.0f ? s + s : factor * s; }

} // namespace plugin
