#pragma once
// The editor's design sheet: where every placed widget sits in the 576 × 414 design, what the
// background art does under it, and the lettering the art carries beside the controls.
//
// One table, used twice: the art generators paint the background, the raw layer and the knob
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

namespace plugin::design {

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
    {"_resizer", {536, 374, 576, 414}, Look::flat},
    {"_knobPitch", {67, 71, 231, 235}, Look::knobPictureB},
    {"_knobFormant", {406, 168, 474, 236}, Look::knobPictureA},
    {"_knobTransient", {351, 70, 419, 138}, Look::knobPictureA},
    {"_knobStereoLink", {461, 70, 529, 138}, Look::knobPictureA},
    {"_knobLRShift", {26, 230, 56, 260}, Look::drawnKnob},
    {"_sliderDryWet", {480.5f, 323, 508.5f, 381}, Look::flat},
    {"_sliderOutGain", {513, 323, 541, 381}, Look::flat},
    {"_switchEnabled", {8, 15, 12, 283}, Look::lightBar},
    {"_switchEnabled2", {563, 13.5f, 565, 283.5f}, Look::lightBar},
    {"_switchRate", {325.5f, 163, 363.5f, 182}, Look::keyFace},
    {"_switchGame", {325.5f, 181, 363.5f, 200}, Look::keyFace},
    {"_switchTube", {325.5f, 199, 363.5f, 218}, Look::keyFace},
    {"_switchRobot", {416, 29, 458, 48}, Look::keyFace},
    {"_revSelector", {281, 44, 295, 58}, Look::selector},
    {"_switchDelay", {17, 301, 33, 317}, Look::ledFace},
    {"_switchDisplay", {99.5f, 301, 115.5f, 317}, Look::ledFace},
    {"_switchOutput", {462.5f, 301, 478.5f, 317}, Look::ledFace},
    {"_pingpongControl", {81, 302, 103, 317}, Look::flat},
    {"_knobRotate", {68, 305, 84, 320}, Look::drawnKnob},
    {"_knobDiffusion", {80, 384, 96, 399}, Look::drawnKnob},
    {"_tapTempo", {36, 383, 60, 393.5f}, Look::flat},
    {"_globalHint", {223, 233, 383, 293}, Look::flat},
    {"_formant0", {430, 137, 450, 157}, Look::valueSpot},
    {"_link0", {448, 116, 468, 136}, Look::valueSpot},
    {"_link100", {538, 116, 558, 136}, Look::valueSpot},
    {"_logo", {21, 22.5f, 62.5f, 58.5f}, Look::logo},
    {"_birdMouth", {288.5f, 203, 300.5f, 215}, Look::mouth},
    {"_xyController", {25, 308, 107, 390}, Look::flat},
    {"_consoleHint", {0, 0, 14, 14}, Look::flat},
    {"_eqView", {120, 318, 458.6f, 380.4f}, Look::flat},
    {"_pushOverlap", {469, 31, 543, 45}, Look::pushRow},
    {"_pushDetails", {514, 199, 543, 311}, Look::pushRow},
    {"_pitch0", {143, 45, 155, 57}, Look::valueSpot},
    {"_pitch12", {238, 110, 250, 122}, Look::valueSpot},
    {"_pitchm12", {48, 110, 60, 122}, Look::valueSpot},
    {"_pitch24", {212, 222, 224, 234}, Look::valueSpot},
    {"_pitchm24", {74, 222, 86, 234}, Look::valueSpot},
    {"_pitch19", {233, 178, 243, 188}, Look::valueSpot},
    {"_pitchm19", {55, 178, 65, 188}, Look::valueSpot},
    {"_pitch7", {205, 76, 215, 86}, Look::valueSpot},
    {"_pitchm7", {83, 76, 93, 86}, Look::valueSpot},
    {"_pitch10", {217, 101, 227, 111}, Look::valueSpot},
    {"_pitchm10", {71, 101, 81, 111}, Look::valueSpot},
    {"_pitch3", {170, 65, 180, 75}, Look::valueSpot},
    {"_pitchm3", {118, 65, 128, 75}, Look::valueSpot},
    {"_pitch4", {178, 68, 188, 78}, Look::valueSpot},
    {"_pitchm4", {110, 68, 120, 78}, Look::valueSpot},
    {"_pitch5", {186, 72, 196, 82}, Look::valueSpot},
    {"_pitchm5", {102, 72, 112, 82}, Look::valueSpot},
    {"_pitch17", {230, 159, 240, 169}, Look::valueSpot},
    {"_pitchm17", {58, 159, 68, 169}, Look::valueSpot},
};

// The push buttons, relative to their row's rectangle, button 0 first: "Time Div" 2 to 6 from left
// to right, "Quality" SOFT, STD, MAX from bottom to top.
inline constexpr std::array<Rect, 5> kTimeDivButtons = {
    Rect{0, 0, 14, 14}, Rect{15, 0, 29, 14}, Rect{30, 0, 44, 14}, Rect{45, 0, 59, 14}, Rect{60, 0, 74, 14}};
inline constexpr std::array<Rect, 3> kQualityButtons = {Rect{0, 38, 29, 56}, Rect{0, 19, 29, 37}, Rect{0, 0, 29, 18}};

// The pitch spots' values in semitones, by id (the knob turns 0.1 radian a semitone).
struct PitchSpot {
    std::string_view id;
    int semitones;
};
inline constexpr PitchSpot kPitchSpots[] = {
    {"_pitch0", 0},    {"_pitch12", 12},   {"_pitchm12", -12}, {"_pitch24", 24},   {"_pitchm24", -24},
    {"_pitch19", 19},  {"_pitchm19", -19}, {"_pitch7", 7},     {"_pitchm7", -7},   {"_pitch10", 10},
    {"_pitchm10", -10}, {"_pitch3", 3},    {"_pitchm3", -3},   {"_pitch4", 4},     {"_pitchm4", -4},
    {"_pitch5", 5},    {"_pitchm5", -5},   {"_pitch17", 17},   {"_pitchm17", -17},
};

// The arc each picture or drawn knob's value sweeps, in radians from straight up, clockwise.
struct KnobSweep {
    std::string_view id;
    float minAngle, maxAngle;
};
inline constexpr KnobSweep kKnobSweeps[] = {
    {"_knobPitch", -2.4f, 2.4f},          {"_knobFormant", -1.995f, 1.995f},  {"_knobTransient", -2.22f, 2.22f},
    {"_knobStereoLink", -2.22f, 2.22f},   {"_knobLRShift", -2.356125f, 2.356125f},
    {"_knobRotate", -1.57f, 1.57f},       {"_knobDiffusion", -1.57f, 1.57f},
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
    {"PITCH", "_knobPitch", 149, 266, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", "_pitch0", 149, 43.5f, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"+12", "_pitch12", 252.5f, 118.8f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221212", "_pitchm12", 45.5f, 118.8f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    {"+24", "_pitch24", 226, 229.5f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221224", "_pitchm24", 72, 229.5f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    {"+7", "_pitch7", 218.5f, 74, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"\u22127", "_pitchm7", 79.5f, 74, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"+19", "_pitch19", 246, 189.5f, 7.5f, Face::condensedBold, Align::left, Ink::scale},
    {"\u221219", "_pitchm19", 52, 189.5f, 7.5f, Face::condensedBold, Align::right, Ink::scale},
    // The other knobs.
    {"L/R SHIFT", "_knobLRShift", 41, 272, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"FORMANT", "_knobFormant", 440, 248, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", "_formant0", 440, 135, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"TONAL BOOST", "_knobTransient", 385, 62, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"STEREO LINK", "_knobStereoLink", 495, 62, 9, Face::condensedBold, Align::center, Ink::section, false, 1.2f},
    {"0", "_link0", 458, 145, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    {"100", "_link100", 548, 145, 7.5f, Face::condensedBold, Align::center, Ink::scale},
    // Engine and the switches of the middle.
    {"ENGINE", "_revSelector", 288, 40, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"I1", "_revSelector", 278, 54, 7, Face::condensedBold, Align::right, Ink::legend},
    {"I2", "_revSelector", 298, 54, 7, Face::condensedBold, Align::left, Ink::legend},
    {"RATE", "_switchRate", 344.5f, 175.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"GAME", "_switchGame", 344.5f, 193.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"TUBE", "_switchTube", 344.5f, 211.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    {"ROBOT", "_switchRobot", 437, 41.5f, 8, Face::condensedBold, Align::center, Ink::face, false, 0.8f},
    // Time Div and Quality.
    {"TIME DIV", "_pushOverlap", 506, 26, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"2", "_pushOverlap", 476, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"3", "_pushOverlap", 491, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"4", "_pushOverlap", 506, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"5", "_pushOverlap", 521, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"6", "_pushOverlap", 536, 41, 8, Face::sansBold, Align::center, Ink::face},
    {"QUALITY", "_pushDetails", 528.5f, 195, 7.5f, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"MAX", "_pushDetails", 528.5f, 211, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    {"STD", "_pushDetails", 528.5f, 230, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    {"SOFT", "_pushDetails", 528.5f, 249, 7, Face::condensedBold, Align::center, Ink::face, false, 0.5f},
    // The delay section.
    {"DELAY", "_switchDelay", 17, 291.5f, 8.5f, Face::condensedBold, Align::left, Ink::section, false, 1.2f},
    {"DELAY PAN", "_knobRotate", 65, 300, 6.5f, Face::condensedBold, Align::right, Ink::legend},
    {"PING-PONG", "_pingpongControl", 92, 291.5f, 6.5f, Face::condensedBold, Align::center, Ink::legend},
    {"TIME", "_xyController", 70, 401.5f, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.8f},
    {"FDBK", "_xyController", 21, 349, 7, Face::condensedBold, Align::center, Ink::legend, true, 0.8f},
    {"TAP", "_tapTempo", 45, 401.5f, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.5f},
    {"DIFFUSION", "_knobDiffusion", 99, 406, 6.5f, Face::condensedBold, Align::center, Ink::legend},
    // Spectrum and output.
    {"SPECTRUM", "_switchDisplay", 119, 312, 9, Face::condensedBold, Align::left, Ink::section, false, 1.2f},
    {"OUTPUT", "_switchOutput", 459, 312, 9, Face::condensedBold, Align::right, Ink::section, false, 1.2f},
    {"WET", "_sliderDryWet", 492, 392, 7, Face::condensedBold, Align::center, Ink::legend, false, 0.3f},
    {"OUT GAIN", "_sliderOutGain", 535, 392, 6.5f, Face::condensedBold, Align::right, Ink::legend},
};

constexpr const Widget* findWidget(std::string_view id) {
    for (const Widget& w : kWidgets)
        if (w.id == id) return &w;
    return nullptr;
}

} // namespace plugin::design
