#pragma once
// The editor's picture files, encoded as the editor loads them:
//
// | file            | format                                                                 |
// |-----------------|------------------------------------------------------------------------|
// | diffuse.sqz     | SQZ RGB 1152 × 828, Oklab, 7 levels, snake scan, chroma delay           |
// | material.sqz    | the same; red roughness, green metalness, blue specular                 |
// | depth.qoix      | QOIX 10-bit grey 1152 × 828 (LZ4), larger is higher                     |
// | skybox.jpg      | baseline JPEG, 512 × 256                                                |
// | rawlayer.qoix   | QOIX 8-bit RGBA, colourspace 2 (premultiplied), 1152 × 828 (LZ4)        |
// | logo.png        | PNG RGBA 118 × 104                                                      |
// | knob_small.qoix | QOIX 10-bit RGBA 576 × 192 (LZ4): base colour, height, material frames  |
// | knob_pitch.qoix | the same, 1152 × 384                                                    |
//
// Every file is a pure function of the fonts read: no time stamps, fixed seeds, and each pixel
// computed on its own, so any number of threads gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace art {

inline constexpr int kArtWidth = 1152, kArtHeight = 828; // the 576 × 414 design at 2x
inline constexpr int kSmallKnobFrame = 192, kPitchKnobFrame = 384;
// SQZ streams are cut to these sizes: the decoder reads any prefix as a coarser picture, and its
// time grows with the bytes it reads.
inline constexpr size_t kDiffuseBudget = 300000, kMaterialBudget = 160000;

struct EditorFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<EditorFile> makeEditorFiles(const std::string& fontDirectory);

} // namespace art
