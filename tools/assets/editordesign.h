#pragma once
// The editor's design sheet: where every placed widget sits in the 576 × 414 design, what the
// background art does under it, and the lettering the art carries beside the controls.
//
// Widgets are named by their ids from the editor's widget table (plugin/gui/widgetlist.h). One
// table, used twice: the art generators paint the background, the raw layer and the knob
// wells from it, and the editor's placement checks compare what the layout script and the
// compiled placements put on screen at scale 1 with it. Rectangles are edges (x0, y0)-(x1, y1)
// in design units, as the layout writes them; the editor rounds each edge on its own when it
// scales. The widget tree draws no control labels (only the global hint and the console draw
// text), so every label of a control is painted here, next to its rectangle and never inside a
// rectangle a widget paints over, except the lettering of a face that the widget only lights.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "plugin/gui/widgets.h"

namespace plugin::design {

namespace ids = plugin::ids;

inline constexpr float kWidth = 576, kHeight = 414;

struct Rect {
    float x0, y0, x1, y1;
    constexpr float width() const { return x1 - x0; }
    constexpr float height() const { return y1 - y0; }
    constexpr float centerX() const { return (x0 + x1) / 2; }
    constexpr float centerY() const { return (y0 + y1) / 2; }
    constexpr bool intersects(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    constexpr bool contains(const Rect& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    constexpr Rect inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    constexpr bool operator==(const Rect&) const = default;
};

// What the art provides under a widget, from what the widget itself draws.
enum class Look {
    knobPictureA,   // picture knob of strip A: a well whose floor meets the strip's rim
    knobPictureB,   // picture knob of strip B (the pitch knob)
    drawnKnob,      // knob that paints its own cone and trail: a small well
    lightBar,       // on/off switch that paints its whole face (colour, emission, depth): a channel
    keyFace,        // on/off switch that lights a face painted here (emission and material only)
    ledFace,        // the same with a border: a small lamp face painted here
    pushRow,        // push buttons painted here; the widget lights and presses them
    valueSpot,      // hot spot that paints a dot into the base colour
    selector,       // engine selector: bars over a button face painted here
    logo,           // the logo picture replaces the base colour
    flat,           // drawn flat on the raw layer: a dark plate under it, the raw picture clear over it
    mouth,          // the beak: closed in the raw picture, drawn by the widget when open
};

// Whether the widget writes base colour or raw pixels anywhere in its rectangle (lettering there
// would be painted over).
constexpr bool paintsOverArt(Look look) {
    return look != Look::keyFace && look != Look::ledFace && look != Look::pushRow && look != Look::mouth;
}

struct Widget {
    std::string_view id;
    Rect rect;
    Look look;
};

// Every widget placed at a fixed design rectangle: the layout script's placements, then the
// compiled ones (push rows, pitch spots). The resizer is 40 × 40 pixels in the bottom-right corner
// at every size; its rectangle here is the one at scale 1. The raw layer, the colour correction
// and the console cover the whole editor and are not listed.
inline constexpr Widget kWidgets[] = {
    {ids::resizer, {536, 374, 576, 414}, Look::flat},
    {ids::knobPitch, {67, 71, 231, 235}, Look::knobPictureB},
    {ids::knobFormant, {406, 168, 474, 236}, Look::knobPictureA},
    {ids::knobTransient, {351, 70, 419, 138}, Look::knobPictureA},
    {ids::knobStereoLink, {461, 70, 529, 138}, Look::knobPictureA},
    {ids::knobLRShift, {26, 230, 56, 260}, Look::drawnKnob},
    {ids::sliderDryWet, {480.5f, 323, 508.5f, 381}, Look::flat},
    {ids::sliderOutGain, {513, 323, 541, 381}, Look::flat},
    {ids::switchEnabled, {8, 15, 12, 283}, Look::lightBar},
    {ids::switchEnabled2, {563, 13.5f, 565, 283.5f}, Look::lightBar},
    {ids::switchRate, {325.5f, 163, 363.5f, 182}, Look::keyFace},
    {ids::switchGame, {325.5f, 181, 363.5f, 200}, Look::keyFace},
    {ids::switchTube, {325.5f, 199, 363.5f, 218}, Look::keyFace},
    {ids::switchRobot, {416, 29, 458, 48}, Look::keyFace},
    {ids::revSelector, {281, 44, 295, 58}, Look::selector},
    {ids::switchDelay, {17, 301, 33, 317}, Look::ledFace},
    {ids::switchDisplay, {99.5f, 301, 115.5f, 317}, Look::ledFace},
    {ids::switchOutput, {462.5f, 301, 478.5f, 317}, Look::ledFace},
    {ids::pingpongControl, {81, 302, 103, 317}, Look::flat},
    {ids::knobRotate, {68, 305, 84, 320}, Look::drawnKnob},
    {ids::knobDiffusion, {80, 384, 96, 399}, Look::drawnKnob},
    {ids::tapTempo, {36, 383, 60, 393.5f}, Look::flat},
    {ids::globalHint, {223, 233, 383, 293}, Look::flat},
    {ids::formant0, {430, 137, 450, 157}, Look::valueSpot},
    {ids::link0, {448, 116, 468, 136}, Look::valueSpot},
    {ids::link100, {538, 116, 558, 136}, Look::valueSpot},
    {ids::logo, {21, 22.5f, 62.5f, 58.5f}, Look::logo},
    {ids::birdMouth, {288.5f, 203, 300.5f, 215}, Look::mouth},
    {ids::xyController, {25, 308, 107, 390}, Look::flat},
    {ids::consoleHint, {0, 0, 14, 14}, Look::flat},
    {ids::eqView, {120, 318, 458.6f, 380.4f}, Look::flat},
    {ids::pushOverlap, {469, 31, 543, 45}, Look::pushRow},
    {ids::pushDetails, {514, 199, 543, 311}, Look::pushRow},
    {ids::pitch0, {143, 45, 155, 57}, Look::valueSpot},
    {ids::pitch12, {238, 110, 250, 122}, Look::valueSpot},
    {ids::pitchm12, {48, 110, 60, 122}, Look::valueSpot},
    {ids::pitch24, {212, 222, 224, 234}, Look::valueSpot},
    {ids::pitchm24, {74, 222, 86, 234}, Look::valueSpot},
    {ids::pitch19, {233, 178, 243, 188}, Look::valueSpot},
    {ids::pitchm19, {55, 178, 65, 188}, Look::valueSpot},
    {ids::pitch7, {205, 76, 215, 86}, Look::valueSpot},
    {ids::pitchm7, {83, 76, 93, 86}, Look::valueSpot},
    {ids::pitch10, {217, 101, 227, 111}, Look::valueSpot},
    {ids::pitchm10, {71, 101, 81, 111}, Look::valueSpot},
    {ids::pitch3, {170, 65, 180, 75}, Look::valueSpot},
    {ids::pitchm3, {118, 65, 128, 75}, Look::valueSpot},
    {ids::pitch4, {178, 68, 188, 78}, Look::valueSpot},
    {ids::pitchm4, {110, 68, 120, 78}, Look::valueSpot},
    {ids::pitch5, {186, 72, 196, 82}, Look::valueSpot},
    {ids::pitchm5, {102, 72, 112, 82}, Look::valueSpot},
    {ids::pitch17, {230, 159, 240, 169}, Look::valueSpot},
    {ids::pitchm17, {58, 159, 68, 169}, Look::valueSpot},
};

// The push buttons, relative to their row's rectangle, button 0 first: "Time Div" 2 to 6 from left
// to right, "Quality" SOFT, STD, MAX from bottom to top.
inline constexpr std::array<Rect, 5> kTimeDivButtons = {
    Rect{0, 0, 14, 14}, Rect{15, 0, 29, 14}, Rect{30, 0, 44, 14}, Rect{45, 0, 59, 14}, Rect{60, 0, 74, 14}};
inline constexpr std::array<Rect, 3> kQualityButtons = {Rect{0, 38, 29, 56}, Rect{0, 19, 29, 37}, Rect{0, 0, 29, 18}};

// The pitch spots' values in semitones, by id (the knob turns 0.1 radian a semitone), in the
// order they are placed.
struct PitchSpot {
    std::string_view id;
    int semitones;
};
// From the widget table's value column.
constexpr PitchSpot pitchSpot(WidgetId w) { return {widgetId(w), int(widgetRow(w).value)}; }
inline constexpr PitchSpot kPitchSpots[] = {
    pitchSpot(WidgetId::pitch0), pitchSpot(WidgetId::pitch12), pitchSpot(WidgetId::pitchm12),
    pitchSpot(WidgetId::pitch24), pitchSpot(WidgetId::pitchm24), pitchSpot(WidgetId::pitch19),
    pitchSpot(WidgetId::pitchm19), pitchSpot(WidgetId::pitch7), pitchSpot(WidgetId::pitchm7),
    pitchSpot(WidgetId::pitch10), pitchSpot(WidgetId::pitchm10), pitchSpot(WidgetId::pitch3),
    pitchSpot(WidgetId::pitchm3), pitchSpot(WidgetId::pitch4), pitchSpot(WidgetId::pitchm4),
    pitchSpot(WidgetId::pitch5), pitchSpot(WidgetId::pitchm5), pitchSpot(WidgetId::pitch17),
    pitchSpot(WidgetId::pitchm17),
};

// The arc each picture or drawn knob's value sweeps, in radians from straight up, clockwise.
struct KnobSweep {
    std::string_view id;
    float minAngle, maxAngle;
};
inline constexpr KnobSweep kKnobSweeps[] = {
    {ids::knobPitch, -2.4f, 2.4f},          {ids::knobFormant, -1.995f, 1.995f},  {ids::knobTransient, -2.22f, 2.22f},
    {ids::knobStereoLink, -2.22f, 2.22f},   {ids::knobLRShift, -2.356125f, 2.356125f},
    {ids::knobRotate, -1.57f, 1.57f},       {ids::knobDiffusion, -1.57f, 1.57f},
};

// Lettering. `x`, `y` is the anchor in design units: the baseline's left end, centre or right end
// (by `align`), or for text turned a quarter anticlockwise the baseline's centre. `size` is the
// font size (em) in design units.
enum class Face { sans, sansBold, condensed, condensedBold };
enum class Align { left, center, right };
enum class Ink {
    legend,  // a control's name, printed on the face plate
    section, // a section title
    scale,   // a number of a knob scale
    face,    // lettering of a face that a widget lights: in the base colour, so it glows with it
    brand,   // the product's name
};

struct Label {
    std::string_view text;
    std::string_view widget; // the control it names, or empty
    float x, y, size;
    Face face;
    Align align;
    Ink ink;
    bool vertical = false; // turned a quarter anticlockwise, read from bottom to top
    float tracking = 0;    // extra space between letters, design units
};

inline constexpr Label kLabels[] = {
    // The product.
    {"CORVANE", "", 168, 33, 15, Face::sansBold, Align::left, Ink::brand, false, 1.6f},
    {"2", "", 262, 33, 15, Face::sans, Align::left, Ink::brand},
    // Pitch and its scale.
    {"PITCH", ids::knobPitch, 149, 266, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", ids::pitch0, 149, 43.5f, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"+12", ids::pitch12, 252.5f, 118.8f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221212", ids::pitchm12, 45.5f, 118.8f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    {"+24", ids::pitch24, 226, 229.5f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221224", ids::pitchm24, 72, 229.5f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    {"+7", ids::pitch7, 218.5f, 74, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"\u22127", ids::pitchm7, 79.5f, 74, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"+19", ids::pitch19, 246, 189.5f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221219", ids::pitchm19, 52, 189.5f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    // The other knobs.
    {"L/R SHIFT", ids::knobLRShift, 41, 272, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"FORMANT", ids::knobFormant, 440, 248, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", ids::formant0, 440, 135, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"TONAL BOOST", ids::knobTransient, 385, 62, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"STEREO LINK", ids::knobStereoLink, 495, 62, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", ids::link0, 458, 145, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"100", ids::link100, 548, 145, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    // Engine and the switches of the middle.
    {"ENGINE", ids::revSelector, 288, 40, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"I1", ids::revSelector, 278, 54, 7, Face::condensedBold, Align::right, Ink::legend},
    {"I2", ids::revSelector, 298, 54, 7, Face::condensedBold, Align::left, Ink::legend},
    {"RATE", ids::switchRate, 344.5f, 175.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"GAME", ids::switchGame, 344.5f, 193.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"TUBE", ids::switchTube, 344.5f, 211.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"ROBOT", ids::switchRobot, 437, 41.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    // Time Div and Quality.
    {"TIME DIV", ids::pushOverlap, 506, 26, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"2", ids::pushOverlap, 476, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"3", ids::pushOverlap, 491, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"4", ids::pushOverlap, 506, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"5", ids::pushOverlap, 521, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"6", ids::pushOverlap, 536, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"QUALITY", ids::pushDetails, 528.5f, 195, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"MAX", ids::pushDetails, 528.5f, 211, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    {"STD", ids::pushDetails, 528.5f, 230, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    {"SOFT", ids::pushDetails, 528.5f, 249, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    // The delay section.
    {"DELAY", ids::switchDelay, 17, 291.5f, 8.5f, Face::condensedBold, Align::left, Ink::section, false, 1.2f},
    {"DELAY PAN", ids::knobRotate, 65, 300, 6.5f, Face::condensedBold, Align::right, Ink::legend},
    {"PING-PONG", ids::pingpongControl, 92, 291.5f, 6.5f, Face::condensedBold, Align::center, Ink::legend},
    {"TIME", ids::xyController, 70, 401.5f, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"FDBK", ids::xyController, 21, 349, 7, Face::condensedBold, Align::center, Ink::legend, true, 0.8f},
    {"TAP", ids::tapTempo, 45, 401.5f, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"DIFFUSION", ids::knobDiffusion, 99, 406, 6.5f, Face::condensedBold, Align::center, Ink::legend},
    // Spectrum and output.
    {"SPECTRUM", ids::switchDisplay, 119, 312, 9, Face::condensedBold, Align::left, Ink::section, false, 1.2f},
    {"OUTPUT", ids::switchOutput, 459, 312, 9, Face::condensedBold, Align::right, Ink::section, false, 1.2f},
    {"WET", ids::sliderDryWet, 492, 392, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.3f},
    {"OUT GAIN", ids::sliderOutGain, 535, 392, 6.5f, Face::condensedBold, Align::right, Ink::legend},
};

constexpr const Widget* findWidget(std::string_view id) {
    for (const Widget& w : kWidgets)
        if (w.id == id) return &w;
    return nullptr;
}

} // namespace plugin::design
