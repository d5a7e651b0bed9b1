#pragma once
// The editor's embedded art: the font and the pictures, made at build time by the generators of
// tools/assets and compiled into the library (link `corvane_editor_pictures` and
// `corvane_editor_font`). Each accessor returns the bytes of the embedded file.

#include <cstdint>
#include <span>

namespace plugin::art {

std::span<const uint8_t> font();             // TrueType
std::span<const uint8_t> backgroundDiffuse(); // the lit background: base colour, RGB
std::span<const uint8_t> backgroundMaterial();
std::span<const uint8_t> backgroundDepth();
std::span<const uint8_t> skybox();
std::span<const uint8_t> rawLayerPicture(); // RGBA stored premultiplied
std::span<const uint8_t> logoPicture();
std::span<const uint8_t> knobPictureA(); // the three small picture knobs
std::span<const uint8_t> knobPictureB(); // the pitch knob

} // namespace plugin::art
