#pragma once
// The editor's look beyond its pictures: the lights of the lit background (velmor/gui/lighting.h)
// and the colour grade over the finished picture. The editor and the art previewer both take them
// from here, so a preview judges the art under the lights the plug-in uses.

#include "mivra/flatwidgets/colorcorrection.h"
#include "velmor/gui/lighting.h"

namespace plugin {

// Rows red, green, blue; columns lift, gamma, gain, contrast.
inline constexpr mivra::ColorGradeMatrix kEditorColourGrade = {{
    {-0.08f, 0.96f, 1.19f, 0.65f},
    {0.02f, 0.96f, 1.04f, 0.53f},
    {0.02f, 1.0f, 1.08f, 0.16f},
}};

} // namespace plugin
