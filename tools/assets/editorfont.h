#pragma once
// The editor's TrueType font, compiled in: a subset of DejaVu Sans (Latin-1 and the symbols of
// the editor's texts; see fontsubset.py), made at build time. Link `corvane_editor_font`.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plugin {

extern const unsigned char kEditorFont[];
extern const std::size_t kEditorFontSize;

inline std::span<const uint8_t> editorFont() { return {kEditorFont, kEditorFontSize}; }

} // namespace plugin
