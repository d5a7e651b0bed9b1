#include "tools/assets/art/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/graphics/mipmap.h"
#include "mivra/graphics/resample.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/legacypbr.h"
#include "plugin/gui/editorlook.h"
#include "tools/assets/editorpictures.h"

namespace art::preview {

using namespace mivra;

namespace {

constexpr int kColourFlags = ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::Load8Bit | ravix::LoadStraightAlpha |
                             ravix::LayoutNotFlipped | ravix::LayoutGapless; // 0x21A0C00

// The image is allocated with mallocNew and adopts the decoder's pixel buffer through
// releaseAllocation. The caller owns the result and frees it with destroyFree, as ~Pictures does.
OwnedImage<RGBA>* loadColour(std::span<const uint8_t> bytes) {
    ravix::Image image;
    if (!image.loadFromMemory(bytes.data(), bytes.size(), kColourFlags)) fatalStop(image.error);
    auto* out = mallocNew<OwnedImage<RGBA>>();
    const int w = image.width, h = image.height, pitch = image.pitch;
    RGBA* data = reinterpret_cast<RGBA*>(image.data);
    out->adopt(w, h, data, pitch, image.releaseAllocation());
    return out;
}

// A knob strip as the picture knob keeps it: 16-bit, colour premultiplied by the coverage.
void loadStrip(std::span<const uint8_t> bytes, OwnedImage<RGBA16>& out) {
    ravix::Image image;
    // No 8-bit flag is passed here, unlike in loadColour, so a 16-bit file stays 16-bit; the check
    // below stops on any other pixel type.
    if (!image.loadFromMemory(bytes.data(), bytes.size(), ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::LoadStraightAlpha))
        fatalStop(image.error);
    fatalUnless(image.type == ravix::Rgba16, "a knob strip decodes to 16-bit RGBA");
    out.size(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(image.row(y));
        for (int x = 0; x < image.width; ++x) {
            const uint32_t a = in[4 * x + 3];
            RGBA16& p = out.pixel(x, y);
            // Premultiplies with rounding: (c·a + 32768) / 65535. For example, c = 65535 and a =
            // 32768 gives 32768. Both factors are at most 65535, so the product fits in 32 bits.
            p.r = uint16_t((in[4 * x] * a + 32768) / 65535);
            p.g = uint16_t((in[4 * x + 1] * a + 32768) / 65535);
            p.b = uint16_t((in[4 * x + 2] * a + 32768) / 65535);
            p.a = uint16_t(a);
        }
    }
}

// The editor's colour grade, through the tables its colour correction builds.
void colourCorrect(ImageRef<RGBA> image) {
    // Builds one 256-entry lookup table per colour channel from the four values in that channel's
    // row of the grade; alpha is not changed.
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c) {
        const float* row = plugin::kEditorColourGrade.values[c];
        UIColorCorrection::buildTable(row[0], row[1], row[2], row[3], std::span<uint8_t, 256>(table[c], 256));
    }
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            RGBA& p = image.pixel(x, y);
            p.r = table[0][p.r], p.g = table[1][p.g], p.b = table[2][p.b];
        }
}

// The raw-layer picture over the whole editor: resized as sRGB with straight alpha, then blended.
void layRawPicture(const OwnedImage<RGBA>& picture, ImageRef<RGBA> out) {
    // The picture is resized to the output size in sRGB space. The blend below uses its straight
    // alpha and leaves the output's alpha alone, which renderEditor later sets to 255.
    OwnedImage<RGBA> resized;
    resized.size(out.w, out.h);
    if (!resizeImage(picture.toRef(), resized.toRef(), ResizeLayout::rgba, ResizeSampleType::uint8SRGB,
                     ResizeFilter::mks2013HalfSharp))
        fatalStop("raw layer resize");
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const RGBA s = resized.pixel(x, y);
            RGBA& d = out.pixel(x, y);
            const uint32_t a = s.a;
            d.r = uint8_t((s.r * a + d.r * (255 - a)) / 255);
            d.g = uint8_t((s.g * a + d.g * (255 - a)) / 255);
            d.b = uint8_t((s.b * a + d.b * (255 - a)) / 255);
        }
}

} // namespace

// The values fill Files by position, so their order must follow the member order diffuse,
// material, depth, skybox, rawLayer, logo, knobA, knobB.
Files embeddedFiles() {
    return {plugin::backgroundDiffuse(), plugin::backgroundMaterial(), plugin::backgroundDepth(), plugin::skybox(),
            plugin::rawLayerPicture(),   plugin::logoPicture(),        plugin::knobPictureA(),    plugin::knobPictureB()};
}

Pictures::Pictures(const Files& f) {
    diffuse = loadImageWithFilledAlpha(f.diffuse, 0);
    material = loadColour(f.material);
    depth = loadOwnedImageDepth(f.depth);
    rawLayer = loadColour(f.rawLayer);
    logo = loadColour(f.logo);
    // The skybox is kept as bytes, and renderEditor decodes it again on every render.
    skyboxBytes.assign(f.skybox.begin(), f.skybox.end());
    loadStrip(f.knobA, knobA);
    loadStrip(f.knobB, knobB);
}

Pictures::~Pictures() {
    destroyFree(diffuse);
    destroyFree(material);
    destroyFree(depth);
    destroyFree(rawLayer);
    destroyFree(logo);
}

void renderEditor(const Pictures& p, int W, int H, const State& state, OwnedImage<RGBA>& out) {
    Mipmap<RGBA> diffuse, material;
    Mipmap<L16> depth;
    diffuse.size(5, W, H);
    material.size(0, W, H);
    depth.size(4, W, H);
    depth.level(0).size(W, H, 1, 2);
    bool ok = resizeImage(p.diffuse->toRef(), diffuse.level(0).toRef(), ResizeLayout::fourChannels, ResizeSampleType::uint8,
                          ResizeFilter::mks2013HalfSharp);
    ok = ok && resizeImage(p.material->toRef(), material.level(0).toRef(), ResizeLayout::rgba, ResizeSampleType::uint8SRGB,
                           ResizeFilter::defaultFilter);
    ok = ok && resizeImage(p.depth->toRef(), depth.level(0).toRef(), ResizeLayout::oneChannel, ResizeSampleType::uint16,
                           ResizeFilter::mks2021);
    if (!ok) fatalStop("background resize");

    const float scale = float(W) / 576.0f;
    // The widgets draw into level 0 before any higher mip level is generated, so the generated
    // levels include them.
    if (state.widgets)
        drawPBRWidgets(p, {diffuse.level(0).toRef(), material.level(0).toRef(), depth.level(0).toRef()}, scale, state);

    depth.level(0).replicateBordersTouching(box2i(0, 0, W, H));
    for (int i = 1; i < diffuse.numLevels(); ++i) {
        const OwnedImage<RGBA>& above = diffuse.level(i - 1);
        // Each new level covers half of the level above, rounded up (for example, 1151 gives 576).
        // The diffuse uses boxAlphaCovIntoPremul only for level 1, and the depth uses box
        // filtering for levels 1 and 2; higher levels are cubic.
        diffuse.generateLevel(i, i == 1 ? Mipmap<RGBA>::boxAlphaCovIntoPremul : Mipmap<RGBA>::cubic,
                              box2i(0, 0, (above.width() + 1) / 2, (above.height() + 1) / 2));
    }
    for (int i = 1; i < depth.numLevels(); ++i) {
        const OwnedImage<L16>& above = depth.level(i - 1);
        depth.generateLevel(i, i <= 2 ? Mipmap<L16>::box : Mipmap<L16>::cubic,
                            box2i(0, 0, (above.width() + 1) / 2, (above.height() + 1) / 2));
    }

    ThreadPool pool(0, 3, 0);
    CompositorCreationContext context{&pool};
    PBRCompositor compositor(&context);
    velmor::corvaneV2LightingInitializeCompositor(compositor, 1.0f);
    for (CompositorPass* pass : compositor.passes())
        if (auto* sky = dynamic_cast<PassSkyboxReflections*>(pass)) sky->setSkybox(loadColour(p.skyboxBytes));
    compositor.resizeBuffers(W, H, 64, 64);
    out.size(W, H, 0, 3, 16);
    Vec<box2i> tiles;
    const box2i whole[] = {box2i(0, 0, W, H)};
    // The whole frame is split into 64×64 tiles, which the compositor renders in one call.
    tileAreas(std::span<const box2i>(whole), 64, 64, tiles);
    compositor.compositeTile(out.toRef(), std::span<const box2i>(tiles.data(), tiles.length()), diffuse, material, depth,
                             nullptr);

    // Raw widgets are drawn onto the lit result before the raw-layer picture, so that picture
    // covers them wherever it is opaque.
    if (state.widgets) drawRawWidgets(out.toRef(), scale, state);
    layRawPicture(*p.rawLayer, out.toRef());
    // The colour grade is the last change to colour; after it, alpha is forced to 255 so the
    // preview is fully opaque.
    colourCorrect(out.toRef());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) out.pixel(x, y).a = 255;
}

} // namespace art::preview
