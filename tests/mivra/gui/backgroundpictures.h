#pragma once
// The three PBR layers of one size, and small background pictures for the tests of the lit
// background base: a base colour (RGB PNG), an
// emissive picture (grey PNG), a material with transparent, graded and opaque areas (RGBA PNG),
// a 16-bit depth map (grey PNG) and a sky box (JPEG), all made here from synthetic pixels. Link
// ravix_assets.

#include <cstdint>
#include <cstring>
#include <vector>

#include "mivra/gui/pbrbackgroundgui.h"
#include "mivra/gui/sizeconstraints.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/synth_picture.h"

namespace mivra::testutil {

// Diffuse, material and depth layers of w x h pixels, filled with a poison value so that
// untouched pixels show.
struct BackgroundLayers {
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    BackgroundLayers(int w, int h) {
        diffuse.size(w, h);
        material.size(w, h);
        depth.size(w, h);
        poison();
    }
    void poison() {
        for (int y = 0; y < diffuse.height(); ++y) {
            std::memset(static_cast<void*>(diffuse.scanline(y)), 0xA5, size_t(diffuse.width()) * 4);
            std::memset(static_cast<void*>(material.scanline(y)), 0xA5, size_t(material.width()) * 4);
            std::memset(static_cast<void*>(depth.scanline(y)), 0xA5, size_t(depth.width()) * 2);
        }
    }
    // The root drawn at w x h over its whole area.
    void draw(PBRBackgroundGUI& root, int w, int h) {
        root.setPosition(box2i(0, 0, w, h));
        const box2i whole[] = {box2i(0, 0, w, h)};
        root.onDrawPBR(diffuse.toRef(), depth.toRef(), material.toRef(), whole);
    }
};

inline constexpr int kPictureWidth = 40;
inline constexpr int kPictureHeight = 30;

struct SmallBackground {
    std::vector<uint8_t> baseColourPixels = ravix::assets::synthPicture(kPictureWidth, kPictureHeight, 3, 11);
    std::vector<uint8_t> emissivePixels = ravix::assets::synthPicture(kPictureWidth, kPictureHeight, 1, 12);
    std::vector<uint8_t> materialPixels = ravix::assets::synthPicture(kPictureWidth, kPictureHeight, 4, 13);
    std::vector<uint16_t> depthPixels = ravix::assets::synthPicture16(kPictureWidth, kPictureHeight, 1, 14, 65535);
    std::vector<uint8_t> skyboxPixels = ravix::assets::synthPicture(32, 16, 3, 15);

    std::vector<uint8_t> baseColour = ravix::assets::encodePng(baseColourPixels.data(), kPictureWidth, kPictureHeight,
                                                               ravix::Rgb8);
    std::vector<uint8_t> emissive = ravix::assets::encodePng(emissivePixels.data(), kPictureWidth, kPictureHeight,
                                                             ravix::Grey8);
    std::vector<uint8_t> material = ravix::assets::encodePng(materialPixels.data(), kPictureWidth, kPictureHeight,
                                                             ravix::Rgba8);
    std::vector<uint8_t> depth = ravix::assets::encodePng(depthPixels.data(), kPictureWidth, kPictureHeight,
                                                          ravix::Grey16);
    std::vector<uint8_t> skybox = ravix::assets::encodeJpeg(skyboxPixels.data(), 32, 16, ravix::assets::JpegOptions{});

    // Without an emissive picture, as the editor has it.
    BackgroundPictures pictures() const { return BackgroundPictures{baseColour, {}, material, depth, skybox}; }
    // The pictures' own size is the default; half, double and a few in between are allowed.
    static SizeConstraints constraints() {
        return SizeConstraints::makeScaleList(kPictureWidth, kPictureHeight, {0.5f, 1.0f, 1.5f, 2.0f});
    }
};

} // namespace mivra::testutil
