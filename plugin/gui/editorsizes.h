#pragma once
// The editor's sizes as a host sees them: a list of 23 scale factors of the design size. Header
// only, so that test editors built to look like it (the galleries) take the same list without
// linking the editor.

#include <cstdint>
#include <iterator>

#include "mivra/gui/sizeconstraints.h"
#include "plugin/gui/editorlayout.h"

namespace plugin {

// In this order; 1.825 and 2.825 among them, as designed (not 1.875 and 2.875).
inline constexpr float kEditorRatios[23] = {0.75f, 0.875f, 1.0f, 1.125f, 1.25f, 1.375f, 1.5f, 1.625f,
                                            1.75f, 1.825f, 2.0f, 2.125f, 2.25f, 2.375f, 2.5f, 2.625f,
                                            2.75f, 2.825f, 3.0f, 3.125f, 3.25f, 3.375f, 3.5f};
static_assert(std::size(kEditorRatios) <= size_t(mivra::SizeConstraints::kMaxScales));

// Those factors of the design size, 576 x 414.
inline mivra::SizeConstraints editorSizeConstraints() {
    mivra::SizeConstraints c;
    c.kind = mivra::SizeConstraints::scaleList;
    c.defaultWidth = kDesignWidth;
    c.defaultHeight = kDesignHeight;
    c.xScaleCount = int32_t(std::size(kEditorRatios));
    for (size_t i = 0; i < std::size(kEditorRatios); ++i) c.xScales[i] = kEditorRatios[i];
    return c;
}

} // namespace plugin
