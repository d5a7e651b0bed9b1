#pragma once
// The art's shared numbers: the height levels that the background and the knob strips both use
// (so a knob meets its well without a step at any size), and the palette and materials.
//
// Heights are depth-map values (0 to 65535, larger is higher). The compositor tilts a normal by
// about 45 degrees for 4655 units a pixel, so a bevel of one design unit between two levels
// 10000 apart reads as a firm edge at 1x and a soft one at 2x. Push-button faces stay above 20000:
// the push radio presses them 20000 deeper and its depth arithmetic wraps below 0.

#include "tools/assets/art/surface.h"

namespace art {

namespace heights {
inline constexpr float kChassis = 12000;    // outer frame, light-bar channels, deck seam
inline constexpr float kDeck = 26000;       // the lower deck (delay, display, output)
inline constexpr float kPlate = 32000;      // the upper face plate
inline constexpr float kDialRing = 35000;   // the raised ring that carries the pitch scale
inline constexpr float kScreen = 17000;     // glass of the displays and plates under flat widgets
inline constexpr float kBezel = 38000;      // bezels around the displays
inline constexpr float kWell = 22000;       // floor of every knob well, and the knob pictures' rim
inline constexpr float kKnobSide = 46000;   // top of a knob's side wall (the grip starts here)
inline constexpr float kKnobTopA = 52000;   // cap of the small picture knobs
inline constexpr float kKnobTopB = 56000;   // cap of the pitch knob
inline constexpr float kTray = 24000;       // floor around push buttons (pressed: 4000)
inline constexpr float kButton = 44000;     // push-button faces (pressed: 24000)
inline constexpr float kKey = 43000;        // faces of the keys that switch2 lights
inline constexpr float kLamp = 40000;       // lamp faces that switch3 lights
inline constexpr float kLampBezel = 36000;  // the ring around a lamp
inline constexpr float kEngraving = 2200;   // depth of engraved scale lines
} // namespace heights

// The picture knobs' radii, as fractions of the knob square's half side: the side wall of the
// body, the end of the rim that lies flat at the well's floor (full coverage), and the edge where
// the coverage has faded to 0. The background's well floor reaches past the edge.
struct KnobGeometry {
    float body, rim, edge;
};
inline constexpr KnobGeometry kKnobA{0.74f, 0.84f, 0.88f};
inline constexpr KnobGeometry kKnobB{0.80f, 0.87f, 0.90f};
// How far the well's flat floor reaches beyond the knob picture's edge, and the wall up to the
// surface around it, design units.
inline constexpr float kWellMargin = 1.5f, kWellWall = 2.0f;

namespace palette {
// The script's colours.
inline constexpr RGB kRed{171, 75, 95};
inline constexpr RGB kPalePink{166, 136, 147};
inline constexpr RGB kMouth{186, 83, 102};
// Surfaces (base colour).
inline constexpr RGB kPlate{96, 78, 90};       // brushed plum aluminium of the upper plate
inline constexpr RGB kDeck{74, 60, 70};        // the lower deck, a shade darker
inline constexpr RGB kChassis{52, 42, 50};     // frame and channels
inline constexpr RGB kBezel{132, 118, 128};    // polished bezels
inline constexpr RGB kScreen{22, 17, 22};      // dark glass under the flat widgets
inline constexpr RGB kScreenGrid{46, 38, 45};  // faint grid lines on the glass
inline constexpr RGB kKeyFace{96, 60, 72};     // keys lit by switch2
inline constexpr RGB kKeyLetter{246, 206, 218};
inline constexpr RGB kButtonFace{80, 66, 76};  // push buttons
inline constexpr RGB kButtonLetter{250, 214, 226};
inline constexpr RGB kLamp{232, 98, 124};      // lamp faces
inline constexpr RGB kScale{214, 190, 200};    // engraved scales (filled)
inline constexpr RGB kScaleMajor{236, 150, 170};
// Raw-layer inks (unlit, straight colour).
inline constexpr RGB kLegendInk{226, 206, 214};
inline constexpr RGB kSectionInk{232, 128, 152};
inline constexpr RGB kScaleInk{208, 186, 196};
inline constexpr RGB kBrandInk{240, 226, 232};
} // namespace palette

// Materials: red = roughness, green = metalness, blue = specular intensity.
namespace materials {
inline constexpr RGB kBrushed{150, 150, 150};
inline constexpr RGB kDeck{170, 110, 120};
inline constexpr RGB kChassis{190, 60, 90};
inline constexpr RGB kPolished{60, 210, 220};
inline constexpr RGB kGlass{30, 10, 230};
inline constexpr RGB kPrint{200, 40, 110};
inline constexpr RGB kKey{150, 20, 150};
inline constexpr RGB kLamp{80, 0, 200};
} // namespace materials

} // namespace art
