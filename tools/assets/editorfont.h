#pragma once
// The editor's TrueType font, compiled in: a subset of DejaVu Sans (Latin-1 and the symbols of
// the editor's texts; see fontsubset.py), made at build time. Declared in
// plugin/gui/editorart.h. Link `corvane_editor_font`.

#include <cstdint>
#include <span>

#include "plugin/gui/editorart.h"

namespace plugin {

inline std::span<const uint8_t> editorFont() { return art::font(); }

} // namespace plugin
