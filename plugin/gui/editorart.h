#pragma once
// The editor's embedded art: the font and the pictures, made at build time by the generators of
// tools/assets (corvane_make_art paints the pictures from the design sheet editordesign.h; file
// formats in art/editorfiles.h) and compiled in. Link `corvane_editor_font` for `font()` and
// `corvane_editor_pictures` for the rest. Each accessor returns the bytes of the embedded file.
//
// | accessor              | file            | loaded by                                          |
// |-----------------------|-----------------|----------------------------------------------------|
// | `font()`              | TrueType subset | `Font`                                             |
// | `backgroundDiffuse()` | diffuse.sqz     | `loadImageWithFilledAlpha` (alpha 0)               |
// | `backgroundMaterial()`| material.sqz    | `Image.loadFromMemory`, flags 0x21A0C00            |
// | `backgroundDepth()`   | depth.qoix      | `loadOwnedImageDepth`                              |
// | `skybox()`            | skybox.jpg      | `Image.loadFromMemory`, flags 0x21A0C00            |
// | `rawLayerPicture()`   | rawlayer.qoix   | `Image.loadFromMemory`, flags 0x21A0C00 (premultiplied) |
// | `logoPicture()`       | logo.png        | `Image.loadFromMemory`, flags 0x21A0C00            |
// | `knobPictureA()`      | knob_small.qoix | `loadKnobImage`: BADAMA16, frames of 192 (Formant, Tonal Boost, Stereo Link) |
// | `knobPictureB()`      | knob_pitch.qoix | `loadKnobImage`: BADAMA16, frames of 384 (Pitch)   |

#include <cstddef>
#include <cstdint>
#include <span>

namespace plugin {

// The symbols the embedding step defines.
extern const unsigned char kEditorFont[];
extern const std::size_t kEditorFontSize;
extern const unsigned char kEditorDiffuse[];
extern const std::size_t kEditorDiffuseSize;
extern const unsigned char kEditorMaterial[];
extern const std::size_t kEditorMaterialSize;
extern const unsigned char kEditorDepth[];
extern const std::size_t kEditorDepthSize;
extern const unsigned char kEditorSkybox[];
extern const std::size_t kEditorSkyboxSize;
extern const unsigned char kEditorRawLayer[];
extern const std::size_t kEditorRawLayerSize;
extern const unsigned char kEditorLogo[];
extern const std::size_t kEditorLogoSize;
extern const unsigned char kEditorKnobSmall[];
extern const std::size_t kEditorKnobSmallSize;
extern const unsigned char kEditorKnobPitch[];
extern const std::size_t kEditorKnobPitchSize;

namespace art {

inline std::span<const uint8_t> font() { return {kEditorFont, kEditorFontSize}; }
inline std::span<const uint8_t> backgroundDiffuse() { return {kEditorDiffuse, kEditorDiffuseSize}; }
inline std::span<const uint8_t> backgroundMaterial() { return {kEditorMaterial, kEditorMaterialSize}; }
inline std::span<const uint8_t> backgroundDepth() { return {kEditorDepth, kEditorDepthSize}; }
inline std::span<const uint8_t> skybox() { return {kEditorSkybox, kEditorSkyboxSize}; }
inline std::span<const uint8_t> rawLayerPicture() { return {kEditorRawLayer, kEditorRawLayerSize}; }
inline std::span<const uint8_t> logoPicture() { return {kEditorLogo, kEditorLogoSize}; }
inline std::span<const uint8_t> knobPictureA() { return {kEditorKnobSmall, kEditorKnobSmallSize}; }
inline std::span<const uint8_t> knobPictureB() { return {kEditorKnobPitch, kEditorKnobPitchSize}; }

} // namespace art
} // namespace plugin
