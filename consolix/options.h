#pragma once
// Rendering options of a console. A change of options marks the parts of the pipeline that depend
// on the changed fields (see CSX_Console::options).

#include <cstddef>
#include <cstdint>

#include "mivra/graphics/pixels.h"

namespace consolix {

struct CSX_Options {
    int32_t blendMode = 0;            // 0: blend over the output by alpha; 1: copy
    int32_t alignX = 1;               // 0 left, 1 centre, 2 right
    int32_t alignY = 1;               // 0 top, 1 middle, 2 bottom
    bool allowOutputCaching = false;  // false: every update covers the whole output
    uint8_t borderColor = 0;          // palette index of the area around the grid
    bool borderShiny = false;         // the area around the grid glows
    double blinkTime = 1200;          // blink period in milliseconds
    float blurAmount = 1.0f;          // weight of the glow
    float blurScale = 1.0f;           // glow radius factor
    bool blurForeground = true;       // glyph pixels of shiny cells glow
    bool blurBackground = false;      // background pixels of shiny cells glow
    bool blurNoise = true;            // modulate the glow with the noise table
    float blurNoiseAmount = 1.0f;
    bool tonemapping = false;         // spill channel excess above 255 into the others
    float tonemappingRatio = 0.3f;
    bool crtEmulation = false;        // colour subsampling, chroma dither, sub-pixel stripes
    bool vignette = false;
    float vignetteCenterX = 0.5f;     // fractions of the output size
    float vignetteCenterY = 0.5f;
    float vignetteSize = 1.0f;
    float vignetteAmount = 0.3f;
    mivra::RGBA vignetteColor = {0, 0, 32, 255};

    bool operator==(const CSX_Options&) const = default;
};

static_assert(sizeof(CSX_Options) == 72);
static_assert(offsetof(CSX_Options, allowOutputCaching) == 12 && offsetof(CSX_Options, blinkTime) == 16);
static_assert(offsetof(CSX_Options, blurNoiseAmount) == 36 && offsetof(CSX_Options, tonemappingRatio) == 44);
static_assert(offsetof(CSX_Options, vignetteColor) == 68);

} // namespace consolix
