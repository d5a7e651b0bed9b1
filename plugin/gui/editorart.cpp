/*
 * Hands out the editor's embedded art as read-only byte spans, one accessor per file. Each
 * accessor pairs an array that the embedding step defines with its companion size symbol. The
 * spans view those arrays in place without copying, and the arrays are namespace-scope objects, so
 * a span stays valid for the whole run and callers may keep it.
 */
#include "plugin/gui/editorart.h"

#include <cstddef>

// The symbols the embedding step defines (namespace plugin).
namespace plugin {
// The arrays are declared without a bound, so sizeof cannot give their length. Every span takes
// its length from the matching Size symbol instead, so the two symbols must be defined together.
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
} // namespace plugin

namespace plugin::art {

std::span<const uint8_t> font() { return {kEditorFont, kEditorFontSize}; }
std::span<const uint8_t> backgroundDiffuse() { return {kEditorDiffuse, kEditorDiffuseSize}; }
std::span<const uint8_t> backgroundMaterial() { return {kEditorMaterial, kEditorMaterialSize}; }
std::span<const uint8_t> backgroundDepth() { return {kEditorDepth, kEditorDepthSize}; }
std::span<const uint8_t> skybox() { return {kEditorSkybox, kEditorSkyboxSize}; }
std::span<const uint8_t> rawLayerPicture() { return {kEditorRawLayer, kEditorRawLayerSize}; }
std::span<const uint8_t> logoPicture() { return {kEditorLogo, kEditorLogoSize}; }
std::span<const uint8_t> knobPictureA() { return {kEditorKnobSmall, kEditorKnobSmallSize}; }
std::span<const uint8_t> knobPictureB() { return {kEditorKnobPitch, kEditorKnobPitchSize}; }

} // namespace plugin::art
