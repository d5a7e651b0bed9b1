#pragma once
// The editor as a user sees it, made from the embedded pictures for judging the art: the
// background resized and lit by the project's PBR compositor with the editor's lights, the knob
// strips turned to a value, stand-ins of the widgets that draw into the lit layers and onto the
// raw layer (following their drawing rules closely enough to judge the art beside them, not
// their reference implementations), the raw-layer picture and the editor's colour correction.

#include <cstdint>
#include <span>
#include <vector>

#include "mivra/graphics/image.h"
#include "mivra/graphics/pixels.h"
#include "ravix/image.h"

namespace art::preview {

// The encoded files, named as corvane_make_art names them.
struct Files {
    std::span<const uint8_t> diffuse, material, depth, skybox, rawLayer, logo, knobA, knobB;
};
// The embedded ones.
Files embeddedFiles();

// The decoded pictures, as the editor loads them.
struct Pictures {
    explicit Pictures(const Files& files);
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    mivra::OwnedImage<mivra::RGBA>* diffuse;
    mivra::OwnedImage<mivra::RGBA>* material;
    mivra::OwnedImage<mivra::L16>* depth;
    mivra::OwnedImage<mivra::RGBA>* rawLayer;
    mivra::OwnedImage<mivra::RGBA>* logo;
    std::vector<uint8_t> skyboxBytes;
    // The strips, 16-bit RGBA with colour premultiplied by coverage.
    mivra::OwnedImage<mivra::RGBA16> knobA, knobB;
};

// What the widgets show.
struct State {
    bool widgets = true;  // false: the background and the raw layer alone
    bool enabled = true, rate = true, game = false, tube = true, robot = false, delay = true, spectrum = true,
         pingPong = true;
    int timeDiv = 2, quality = 1, engine = 1;
    // Normalised values.
    float pitch = 0.5f, formant = 0.5f, tonalBoost = 0.5f, stereoLink = 1.0f, lrShift = 0.5f, delayPan = 0.5f,
          diffusion = 0.3f, wet = 1.0f, outGain = 0.5f, time = 0.35f, feedback = 0.4f;
};

// The editor at `width` × `height` (the design's aspect), into `out` (which it sizes).
void renderEditor(const Pictures& pictures, int width, int height, const State& state,
                  mivra::OwnedImage<mivra::RGBA>& out);

// Widget stand-ins (preview_widgets.cpp), drawn at scale S = width / 576.
struct Layers {
    mivra::ImageRef<mivra::RGBA> diffuse, material;
    mivra::ImageRef<mivra::L16> depth;
};
void drawPBRWidgets(const Pictures& pictures, const Layers& layers, float scale, const State& state);
void drawRawWidgets(mivra::ImageRef<mivra::RGBA> raw, float scale, const State& state);

} // namespace art::preview
