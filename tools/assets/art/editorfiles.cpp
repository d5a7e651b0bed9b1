/*
 * Paints the background once onto a surface at twice the design's scale, then flattens its base
 * colour, material, height and raw layers into plain buffers and encodes each one as an editor
 * file. The logo, sky box and two knob strips are rendered by their own functions and encoded
 * after the surface files, and the returned list keeps that order. The Lettering built here is
 * shared by the background and the logo.
 */
#include "tools/assets/art/editorfiles.h"

#include <algorithm>
#include <cmath>

#include "ravix/pixeltype.h"
#include "tools/assets/art/background.h"
#include "tools/assets/art/emblems.h"
#include "tools/assets/art/knobs.h"
#include "tools/assets/art/lettering.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"

namespace art {

namespace {

// Clamps to 0..255 before rounding, so out-of-range channels saturate instead of wrapping in the
// uint8_t cast: 255.4 gives 255 and -3 gives 0.
uint8_t byte(float v) { return uint8_t(std::lround(std::min(255.0f, std::max(0.0f, v)))); }

std::vector<uint8_t> sqz(const std::vector<uint8_t>& rgb, size_t budget) {
    ravix::assets::SqzOptions o;
    o.colourMode = 2, o.levels = 7, o.scanOrder = 1, o.chromaDelay = true;
    std::vector<uint8_t> bytes = ravix::assets::encodeSqz(rgb.data(), kArtWidth, kArtHeight, 3, o);
    // Only the first `budget` bytes of the full encoding are kept, and a shorter stream is
    // returned whole.
    if (bytes.size() > budget) bytes.resize(budget);
    return bytes;
}

std::vector<uint8_t> qoix(const void* pixels, int w, int h, int channels, int bitDepth, int colourspace) {
    ravix::assets::QoixOptions o;
    o.bitDepth = bitDepth, o.colourspace = colourspace, o.lz4 = true;
    return ravix::assets::encodeQoix(pixels, w, h, channels, o);
}

} // namespace

std::vector<EditorFile> makeEditorFiles(const std::string& fontDirectory) {
    const Lettering lettering(fontDirectory);
    // 1152 / 576 is 2, so each design unit covers two pixels.
    Surface s(kArtWidth, kArtHeight, float(kArtWidth) / 576.0f, true);
    paintBackground(s, lettering);

    const size_t n = size_t(kArtWidth) * kArtHeight;
    std::vector<uint8_t> base(n * 3), material(n * 3), raw(n * 4);
    std::vector<uint16_t> depth(n);
    for (int y = 0; y < kArtHeight; ++y)
        for (int x = 0; x < kArtWidth; ++x) {
            const size_t i = size_t(y) * kArtWidth + size_t(x);
            const RGB& b = s.base(x, y);
            const RGB& m = s.material(x, y);
            base[3 * i] = byte(b.r), base[3 * i + 1] = byte(b.g), base[3 * i + 2] = byte(b.b);
            material[3 * i] = byte(m.r), material[3 * i + 1] = byte(m.g), material[3 * i + 2] = byte(m.b);
            // Height is clamped to 0..65535 and scaled to 10 bits: 32768 gives 32768 × 1023 /
            // 65535 ≈ 511.51, which rounds to 512.
            depth[i] = uint16_t(std::lround(std::min(65535.0f, std::max(0.0f, s.depth(x, y))) * 1023.0f / 65535.0f));
            // Premultiplied, with no colour above its alpha.
            const RGBAp& p = s.raw(x, y);
            const uint8_t a = byte(p.a);
            // Rounding colour and alpha separately can put a channel one step above alpha, which
            // the min caps: alpha 100 with red 100.6 (rounded to 101) stores 100.
            raw[4 * i] = std::min(a, byte(p.r)), raw[4 * i + 1] = std::min(a, byte(p.g)), raw[4 * i + 2] = std::min(a, byte(p.b));
            raw[4 * i + 3] = a;
        }

    std::vector<EditorFile> files;
    files.push_back({"diffuse.sqz", sqz(base, kDiffuseBudget)});
    files.push_back({"material.sqz", sqz(material, kMaterialBudget)});
    files.push_back({"depth.qoix", qoix(depth.data(), kArtWidth, kArtHeight, 1, 10, 0)});
    ravix::assets::JpegOptions jpeg;
    jpeg.quality = 92;
    files.push_back({"skybox.jpg", ravix::assets::encodeJpeg(renderSkybox().data(), kSkyboxWidth, kSkyboxHeight, jpeg)});
    files.push_back({"rawlayer.qoix", qoix(raw.data(), kArtWidth, kArtHeight, 4, 8, 2)});
    const std::vector<uint8_t> logo = renderLogo(lettering);
    files.push_back({"logo.png", ravix::assets::encodePng(logo.data(), kLogoWidth, kLogoHeight, ravix::Rgba8)});
    const std::vector<uint16_t> small = renderKnobStrip(KnobKind::small, kSmallKnobFrame);
    // The strip holds three square frames side by side, so it is three frames wide and one frame
    // high.
    files.push_back({"knob_small.qoix", qoix(small.data(), 3 * kSmallKnobFrame, kSmallKnobFrame, 4, 10, 0)});
    const std::vector<uint16_t> pitch = renderKnobStrip(KnobKind::pitch, kPitchKnobFrame);
    files.push_back({"knob_pitch.qoix", qoix(pitch.data(), 3 * kPitchKnobFrame, kPitchKnobFrame, 4, 10, 0)});
    return files;
}

} // namespace art
