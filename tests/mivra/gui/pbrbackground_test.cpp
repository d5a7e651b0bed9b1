// The lit background base: decoding, the lazy per-size resample on 1 and 3 workers, the row copies
// under dirty rectangles and the sky box handed to every sky-box pass. Small pictures of our own
// (made here and encoded as PNG and JPEG) stand in for the editor's, except where the editor's
// own size is the point.

#include "mivra/gui/pbrbackgroundgui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/graphics/resample.h"
#include "mivra/gui/legacypbr.h"
#include "platform/system/sysctl.h"
#include "tests/mivra/gui/backgroundpictures.h"
#include "tools/assets/editorpictures.h"

namespace mivra {
namespace {

using testutil::kPictureHeight;
using testutil::kPictureWidth;
using testutil::SmallBackground;

// The pool's worker count comes from the core count the system reports.
class CoreCount {
public:
    // Overrides the core count the system reports for as long as the object lives, and restores it
    // on destruction; it must be created before PBRBackgroundGUI, whose thread pool is sized from
    // it.
    explicit CoreCount(int32_t cores) { standin_sysctl_override("machdep.cpu.core_count", &cores, sizeof cores); }
    ~CoreCount() { standin_sysctl_restore(); }
};

// Copies each row's w x sizeof(T) bytes, leaving out whatever follows a row's last pixel, so
// images with different row strides compare equal when their pixels match.
template <typename T>
std::vector<uint8_t> bytesOf(ImageRef<T> image) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < image.h; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image.scanline(y));
        bytes.insert(bytes.end(), row, row + size_t(image.w) * sizeof(T));
    }
    return bytes;
}

using Layers = testutil::BackgroundLayers;

void drawAt(PBRBackgroundGUI& root, Layers& layers, int w, int h) { layers.draw(root, w, h); }

// Each layer as the resampler makes it directly from the decoded picture, with the settings a
// background layer must use.
struct Expected {
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    Expected(const PBRBackgroundGUI& root, int w, int h) {
        diffuse.size(w, h);
        material.size(w, h);
        depth.size(w, h);
        EXPECT_TRUE(resizeImage(root.baseColourPicture()->toRef(), diffuse.toRef(), ResizeLayout::fourChannels,
                                ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp));
        EXPECT_TRUE(resizeImage(root.materialPicture()->toRef(), material.toRef(), ResizeLayout::rgba,
                                ResizeSampleType::uint8SRGB, ResizeFilter::defaultFilter));
        EXPECT_TRUE(resizeImage(root.depthPicture()->toRef(), depth.toRef(), ResizeLayout::oneChannel,
                                ResizeSampleType::uint16, ResizeFilter::mks2021));
    }
};

// Compares all three layers byte for byte; what names the case in each failure message.
void expectLayersEqual(const Layers& got, const Expected& want, const char* what) {
    EXPECT_EQ(bytesOf(got.diffuse.toRef()), bytesOf(want.diffuse.toRef())) << what << ": base colour";
    EXPECT_EQ(bytesOf(got.material.toRef()), bytesOf(want.material.toRef())) << what << ": material";
    EXPECT_EQ(bytesOf(got.depth.toRef()), bytesOf(want.depth.toRef())) << what << ": depth";
}

// ---- Decoding -------------------------------------------------------------------------------------

TEST(BackgroundDecoding, PicturesKeepTheirSizeAndTheBaseColourCarriesNoEmissionWithoutAnEmissivePicture) {
    // Without an emissive picture the base colour's alpha must be 0 at every pixel; the source
    // pixels are three bytes each, at (y x width + x) x 3.
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    ASSERT_NE(root.baseColourPicture(), nullptr);
    EXPECT_EQ(root.baseColourPicture()->width(), kPictureWidth);
    EXPECT_EQ(root.materialPicture()->height(), kPictureHeight);
    EXPECT_EQ(root.depthPicture()->width(), kPictureWidth);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const RGBA p = root.baseColourPicture()->pixel(x, y);
            const uint8_t* rgb = &pictures.baseColourPixels[size_t(y * kPictureWidth + x) * 3];
            ASSERT_EQ((std::vector<int>{p.r, p.g, p.b, p.a}), (std::vector<int>{rgb[0], rgb[1], rgb[2], 0}));
        }
    // Straight alpha, as stored: the synthetic picture has transparent, graded and opaque areas.
    const uint8_t* rgba = pictures.materialPixels.data();
    // Only the first row is compared for material, and a single depth sample at (3, 2).
    EXPECT_EQ(std::memcmp(root.materialPicture()->scanline(0), rgba, size_t(kPictureWidth) * 4), 0);
    EXPECT_EQ(root.depthPicture()->pixel(3, 2).l, pictures.depthPixels[size_t(2 * kPictureWidth + 3)]);
}

// The emissive picture has one byte per pixel, which must appear as the base colour's alpha at the
// same place.
TEST(BackgroundDecoding, AnEmissivePictureBecomesTheBaseColoursAlpha) {
    SmallBackground pictures;
    BackgroundPictures withEmission = pictures.pictures();
    withEmission.emissive = pictures.emissive;
    PBRBackgroundGUI root(pictures.constraints(), withEmission);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            ASSERT_EQ(root.baseColourPicture()->pixel(x, y).a, pictures.emissivePixels[size_t(y * kPictureWidth + x)]);
}

// Decoding the same bytes again on a three-thread pool must leave material and depth unchanged,
// while the alpha at (5, 5) shows the emissive picture was taken this time.
TEST(BackgroundDecoding, LoadingOnAPoolGivesThePicturesOfTheCaller) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    const std::vector<uint8_t> material = bytesOf(root.materialPicture()->toRef());
    const std::vector<uint8_t> depth = bytesOf(root.depthPicture()->toRef());
    ThreadPool pool(3);
    root.loadBackgroundImages(pictures.baseColour, pictures.emissive, pictures.material, pictures.depth, &pool);
    EXPECT_EQ(bytesOf(root.materialPicture()->toRef()), material);
    EXPECT_EQ(bytesOf(root.depthPicture()->toRef()), depth);
    EXPECT_EQ(root.baseColourPicture()->pixel(5, 5).a, pictures.emissivePixels[size_t(5 * kPictureWidth + 5)]);
}

// The eight bytes are not a valid picture; the empty pattern matches any output, so only the
// process dying is checked.
TEST(BackgroundDecodingDeathTest, AnUndecodablePictureStops) {
    SmallBackground pictures;
    const uint8_t notAPicture[] = {1, 2, 3, 4, 5, 6, 7, 8};
    BackgroundPictures broken = pictures.pictures();
    broken.material = notAPicture;
    EXPECT_DEATH(PBRBackgroundGUI(pictures.constraints(), broken), "");
}

TEST(BackgroundDecoding, FreeingThePicturesClearsTheirFields) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    root.freeBackgroundImages();
    EXPECT_EQ(root.baseColourPicture(), nullptr);
    EXPECT_EQ(root.materialPicture(), nullptr);
    EXPECT_EQ(root.depthPicture(), nullptr);
    root.freeBackgroundImages(); // twice is harmless, as the destructor frees again
}

// ---- Sky box ----------------------------------------------------------------------------------------

TEST(BackgroundSkybox, EverySkyboxPassGetsItsOwnDecodedPicture) {
    // The editor's compositor holds one sky box pass; the hand-built one holds two among three
    // passes, and the emissive pass between them is not counted.
    SmallBackground pictures;
    CompositorCreationContext creation{nullptr};
    PBRCompositor editorCompositor(&creation);
    EXPECT_EQ(loadSkyboxIntoPasses(&editorCompositor, pictures.skybox), 1);

    MultipassCompositor twoPasses(&creation);
    twoPasses.addPass(mallocNew<PassSkyboxReflections>(1));
    twoPasses.addPass(mallocNew<PassEmissiveContribution>(1));
    twoPasses.addPass(mallocNew<PassSkyboxReflections>(1));
    EXPECT_EQ(loadSkyboxIntoPasses(&twoPasses, pictures.skybox), 2);
}

TEST(BackgroundSkybox, ACompositorWithoutASkyboxPassLeavesTheBytesUndecoded) {
    // Bytes that would stop the process if anything tried to decode them.
    const uint8_t notAPicture[] = {0, 1, 2, 3};
    CompositorCreationContext creation{nullptr};
    MultipassCompositor none(&creation);
    none.addPass(mallocNew<PassEmissiveContribution>(1));
    EXPECT_EQ(loadSkyboxIntoPasses(&none, notAPicture), 0);
    // A null compositor is accepted and also counts 0.
    EXPECT_EQ(loadSkyboxIntoPasses(nullptr, notAPicture), 0);
}

// ---- Drawing ----------------------------------------------------------------------------------------

TEST(BackgroundDrawing, TheFirstDrawPreparesAllThreeLayersEvenAtThePicturesOwnSize) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    EXPECT_EQ(root.resizedBaseColour().width(), 0) << "the copies start empty";
    Layers layers(kPictureWidth, kPictureHeight);
    drawAt(root, layers, kPictureWidth, kPictureHeight);
    EXPECT_EQ(root.resizeCalls(), 3u);
    EXPECT_EQ(root.resampleCount(), 0u) << "equal sizes copy rows";
    EXPECT_EQ(bytesOf(layers.diffuse.toRef()), bytesOf(root.baseColourPicture()->toRef()));
    EXPECT_EQ(bytesOf(layers.material.toRef()), bytesOf(root.materialPicture()->toRef()));
    EXPECT_EQ(bytesOf(layers.depth.toRef()), bytesOf(root.depthPicture()->toRef()));
}

// Poisoning the layers before the second draw shows that the cached copies are still written into
// the layers; an unchanged resizeCalls shows nothing was prepared again.
TEST(BackgroundDrawing, ASecondDrawAtTheSameSizeResamplesNothing) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    Layers layers(30, 20);
    drawAt(root, layers, 30, 20);
    EXPECT_EQ(root.resizeCalls(), 3u);
    EXPECT_EQ(root.resampleCount(), 3u);
    layers.poison();
    drawAt(root, layers, 30, 20);
    EXPECT_EQ(root.resizeCalls(), 3u);
    expectLayersEqual(layers, Expected(root, 30, 20), "second draw");
}

// 24 x 18 comes back after 17 x 40 and still costs three calls, as each of the six steps does, so
// only the latest size is kept; 1 x 1 and 97 x 71 cover a single pixel and growth past the
// picture.
TEST(BackgroundDrawing, EachSizeIsResampledFromTheDecodedPicturesOnOneAndThreeWorkers) {
    struct Step {
        int w, h;
    };
    // Shrinking, then growing back and past: every step equals a direct resample of the picture.
    const Step steps[] = {{24, 18}, {kPictureWidth, kPictureHeight}, {17, 40}, {24, 18}, {97, 71}, {1, 1}};
    for (int workers : {1, 3}) {
        CoreCount cores(workers);
        SmallBackground pictures;
        PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
        // The pool's thread count must follow the overridden core count.
        ASSERT_EQ(root.threadPool().numThreads(), workers);
        for (const Step& s : steps) {
            Layers layers(s.w, s.h);
            drawAt(root, layers, s.w, s.h);
            if (s.w == kPictureWidth && s.h == kPictureHeight) {
                EXPECT_EQ(bytesOf(layers.diffuse.toRef()), bytesOf(root.baseColourPicture()->toRef()));
            } else {
                const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h) + " on " +
                                         std::to_string(workers) + " workers";
                expectLayersEqual(layers, Expected(root, s.w, s.h), what.c_str());
            }
        }
        EXPECT_EQ(root.resizeCalls(), 3u * std::size(steps));
    }
}

// The four rectangles are an ordinary one, a one-column one, a zero-width one and a zero-height
// one; the checks treat a rectangle's maximum edges as outside it, so only the first two copy
// anything.
TEST(BackgroundDrawing, OnlyTheDirtyRectanglesAreCopied) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    Layers layers(kPictureWidth, kPictureHeight);
    root.setPosition(box2i(0, 0, kPictureWidth, kPictureHeight));
    const box2i rects[] = {box2i(2, 3, 9, 7), box2i(20, 0, 21, 30), box2i(5, 10, 5, 20), box2i(30, 12, 40, 12)};
    root.onDrawPBR(layers.diffuse.toRef(), layers.depth.toRef(), layers.material.toRef(), rects);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const bool copied = rects[0].contains(x, y) || rects[1].contains(x, y);
            const RGBA d = layers.diffuse.pixel(x, y);
            const RGBA m = layers.material.pixel(x, y);
            const uint16_t z = layers.depth.pixel(x, y).l;
            if (copied) {
                ASSERT_EQ(std::memcmp(&d, &root.baseColourPicture()->pixel(x, y), 4), 0) << x << "," << y;
                ASSERT_EQ(std::memcmp(&m, &root.materialPicture()->pixel(x, y), 4), 0) << x << "," << y;
                ASSERT_EQ(z, root.depthPicture()->pixel(x, y).l) << x << "," << y;
            } else {
                // Zero-width and zero-height rectangles copy nothing either.
                ASSERT_EQ((std::vector<int>{d.r, d.a, m.g, z}), (std::vector<int>{0xA5, 0xA5, 0xA5, 0xA5A5}))
                    << x << "," << y;
            }
        }
}

// Drawing at 0 x 0 must resample nothing, and the next draw at 20 x 15 must still match a direct
// resample.
TEST(BackgroundDrawing, AZeroSizedEditorDrawsNothingAndRecovers) {
    SmallBackground pictures;
    PBRBackgroundGUI root(pictures.constraints(), pictures.pictures());
    Layers empty(1, 1);
    root.setPosition(box2i(0, 0, 0, 0));
    const box2i nothing[] = {box2i(0, 0, 0, 0)};
    root.onDrawPBR(empty.diffuse.toRef(), empty.depth.toRef(), empty.material.toRef(), nothing);
    EXPECT_EQ(root.resampleCount(), 0u);
    Layers layers(20, 15);
    drawAt(root, layers, 20, 15);
    expectLayersEqual(layers, Expected(root, 20, 15), "after 0 x 0");
}

// The editor's own pictures at their native size (twice the default size): exact row copies.
TEST(BackgroundDrawing, TheEditorsPicturesAtTheirNativeSizeAreCopiedByteForByte) {
    // No emissive picture is given; the scale list's factor 2 makes the pictures' native 1152 x
    // 828 a valid size, so drawing at it must copy rows and resample nothing.
    const BackgroundPictures editor{plugin::backgroundDiffuse(), {}, plugin::backgroundMaterial(),
                                    plugin::backgroundDepth(), plugin::skybox()};
    PBRBackgroundGUI root(SizeConstraints::makeScaleList(576, 414, {1.0f, 2.0f}), editor);
    ASSERT_EQ(root.baseColourPicture()->width(), 1152);
    ASSERT_EQ(root.baseColourPicture()->height(), 828);
    Layers layers(1152, 828);
    drawAt(root, layers, 1152, 828);
    EXPECT_EQ(root.resampleCount(), 0u);
    // EXPECT_TRUE on == reports a mismatch without printing the whole byte vectors.
    EXPECT_TRUE(bytesOf(layers.diffuse.toRef()) == bytesOf(root.baseColourPicture()->toRef()));
    EXPECT_TRUE(bytesOf(layers.material.toRef()) == bytesOf(root.materialPicture()->toRef()));
    EXPECT_TRUE(bytesOf(layers.depth.toRef()) == bytesOf(root.depthPicture()->toRef()));
}

} // namespace
} // namespace mivra
