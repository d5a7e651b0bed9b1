/*
 * Tests UILogo, which blends a picture into the diffuse layer and writes a glow level into the
 * alpha. While the logo is hovered, the glow animates toward emissiveOn, and it falls back when
 * the hover ends. The tests also check the cached resample of the picture, that every click opens
 * the link, and the four properties exported to scripts. LogoBench builds a 118 × 104 logo from
 * makePicture at its own size and records browser opens.
 */
#include "mivra/pbrwidgets/logo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/core/nogc.h"
#include "tests/mivra/gui/guifixture.h"
#include "tests/mivra/pbrwidgets/browserrecorder.h"

namespace mivra {
namespace {

using testutil::FakeRoot;

using testutil::gOpened;
using testutil::recordBrowser;

// A deterministic 118 x 104 stand-in with every alpha from transparent to opaque.
OwnedImage<RGBA>* makePicture(int w = 118, int h = 104) {
    // The channels wrap as uint8. The alpha (x + y) × 3 reaches 255 at x + y = 85 and wraps beyond
    // it, for example to 2 at x + y = 86.
    auto* picture = mallocNew<OwnedImage<RGBA>>();
    picture->size(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture->pixel(x, y) = RGBA{uint8_t(x * 2), uint8_t(y * 2), uint8_t((x * y) & 255), uint8_t((x + y) * 3)};
    return picture;
}

struct LogoBench {
    LogoBench() {
        logo = mallocNew<UILogo>(&root.context, makePicture());
        root.root->attachChild(logo);
        logo->setPosition(box2i(0, 0, 118, 104));
        previous = setBrowserLauncher(recordBrowser);
        gOpened.clear();
    }
    ~LogoBench() {
        setBrowserLauncher(previous);
        // Clearing all three context pointers leaves no reference to the logo in the context after
        // the bench.
        root.context.dragged = root.context.hovered = root.context.focused = nullptr;
    }
    // Ticks of 1/60 s until the glow stops moving; returns how many moved it.
    int settle() {
        int steps = 0;
        for (int i = 0; i < 100; ++i) {
            const float before = logo->animation();
            logo->onAnimate(1.0 / 60.0, 0);
            if (logo->animation() != before) ++steps;
        }
        return steps;
    }

    FakeRoot root;
    UILogo* logo;
    BrowserLauncher previous;
};

TEST(Logo, TheGlowSettlesShortOfItsTarget) {
    LogoBench b;
    b.logo->emissiveOn = 250;
    b.root.context.hovered = b.logo;
    // After 12 moving ticks the value stops at 0.99752, and 250 × 0.99752 = 249.38 gives emission
    // 249.
    EXPECT_EQ(b.settle(), 12);
    EXPECT_NEAR(b.logo->animation(), 0.99752, 1e-5);
    EXPECT_EQ(b.logo->emission(), 249);
    // An opaque pixel then stores 249 x 255 / 256, rounded: 248.
    OwnedImage<RGBA> diffuse;
    diffuse.size(118, 104);
    const box2i rects[] = {box2i(0, 0, 118, 104)};
    b.logo->onDrawPBR(diffuse.toRef(), ImageRef<L16>{}, ImageRef<RGBA>{}, rects);
    // (x + y) * 3 = 255 at x + y = 85.
    EXPECT_EQ(diffuse.pixel(45, 40).a, 248);

    b.root.context.hovered = nullptr;
    b.settle();
    // It falls back by the same margin: 250 × 0.0025 ≈ 0.6, which gives emission 1.
    EXPECT_NEAR(b.logo->animation(), 0.0025, 0.0005);
    EXPECT_EQ(b.logo->emission(), 1);
}

TEST(Logo, BlendAndEmission) {
    LogoBench b;
    b.logo->defaultEmissive = 5;
    b.logo->emissiveOff = 249; // at rest the glow level is 249
    // A second 3 × 1 logo checks the blend pixel by pixel. The ImageRef wraps the stack array as a
    // single row.
    auto* picture = mallocNew<OwnedImage<RGBA>>();
    picture->size(3, 1);
    picture->pixel(0, 0) = RGBA{10, 20, 30, 255};   // opaque
    picture->pixel(1, 0) = RGBA{10, 20, 30, 0};     // transparent
    picture->pixel(2, 0) = RGBA{200, 0, 0, 128};    // half
    auto* logo = mallocNew<UILogo>(&b.root.context, picture);
    b.root.root->attachChild(logo);
    logo->defaultEmissive = 5;
    logo->emissiveOff = 249;
    logo->setPosition(box2i(0, 0, 3, 1));
    RGBA pixels[3] = {RGBA{0, 100, 0, 50}, RGBA{0, 100, 0, 100}, RGBA{0, 100, 0, 50}};
    const ImageRef<RGBA> diffuse{3, 1, ptrdiff_t(sizeof(pixels)), pixels};
    const box2i rects[] = {box2i(0, 0, 3, 1)};
    // The picture's colour is blended over the old colour by the picture's alpha and truncated:
    // for pixel 2, (200 × 128 + 0 × 127) / 255 = 100 and (0 × 128 + 100 × 127) / 255 = 49. The
    // transparent pixel keeps its colour.
    logo->onDrawPBR(diffuse, ImageRef<L16>{}, ImageRef<RGBA>{}, rects);
    EXPECT_EQ(pixels[0], (RGBA{10, 20, 30, 253}));  // 5 + 249 x 255 / 256
    EXPECT_EQ(pixels[1], (RGBA{0, 100, 0, 102}));   // (5 x 256 + 100 x 249 + 128) / 256
    // m = (128 x 128 + 50 x 127) / 255 = 89; (1280 + 89 x 249 + 128) / 256 = 92
    EXPECT_EQ(pixels[2], (RGBA{100, 49, 0, 92}));

    // Near white the emission is held at 255 instead of wrapping.
    logo->defaultEmissive = 250;
    // Pixel 0 would need 250 + 249 × 255 / 256 = 498, which is held at 255.
    pixels[0] = RGBA{};
    logo->onDrawPBR(diffuse, ImageRef<L16>{}, ImageRef<RGBA>{}, rects);
    EXPECT_EQ(pixels[0].a, 255);
}

TEST(Logo, ThePicturesOwnSizeCopiesRowsAndOtherSizesResample) {
    LogoBench b;
    // The reference stays valid across setPosition, so each check sees the latest resample.
    const OwnedImage<RGBA>& resized = b.logo->resizedPicture();
    OwnedImage<RGBA>* reference = makePicture();
    auto equalsPicture = [&] {
        if (resized.width() != 118 || resized.height() != 104) return false;
        for (int y = 0; y < 104; ++y)
            for (int x = 0; x < 118; ++x)
                if (!(resized.pixel(x, y) == reference->pixel(x, y))) return false;
        return true;
    };
    EXPECT_TRUE(equalsPicture());
    b.logo->setPosition(box2i(0, 0, 130, 110));
    EXPECT_EQ(resized.width(), 130);
    EXPECT_EQ(resized.height(), 110);
    // A 0 × 0 position drawn with empty images must go through. Returning to 118 × 104 must then
    // give an exact row copy again, not the earlier 130 × 110 resample.
    b.logo->setPosition(box2i(0, 0, 0, 0));
    const box2i rects[] = {box2i(0, 0, 0, 0)};
    b.logo->onDrawPBR(ImageRef<RGBA>{}, ImageRef<L16>{}, ImageRef<RGBA>{}, rects);
    b.logo->setPosition(box2i(0, 0, 118, 104));
    EXPECT_TRUE(equalsPicture());
    // makePicture allocates with mallocNew, so the copy kept for comparison is freed with
    // destroyFree.
    destroyFree(reference);
}

TEST(Logo, EveryClickOpensTheLink) {
    LogoBench b;
    b.logo->link = "https://corvane.example/";
    // Unlike UILabel, no flag is set, and the second click with the flag set also opens the link.
    EXPECT_TRUE(b.root.root->mouseClick(5, 5, MouseButton::left, false, MouseState{}));
    EXPECT_TRUE(b.root.root->mouseClick(5, 5, MouseButton::left, true, MouseState{}));
    EXPECT_EQ(gOpened, (std::vector<std::string>{"https://corvane.example/", "https://corvane.example/"}));
}

TEST(Logo, ScriptsSeeFourProperties) {
    ScriptExportRegistry registry;
    registry.registerClass<UILogo>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), "mivra.pbrwidgets.logo.UILogo");
    const auto properties = registry[0].properties();
    // The order of the properties is checked by index, together with each kind.
    ASSERT_EQ(properties.size(), 4u);
    const char* names[] = {"animationTimeConstant", "defaultEmissive", "emissiveOn", "emissiveOff"};
    const ScriptPropertyKind kinds[] = {ScriptPropertyKind::float32, ScriptPropertyKind::uint8,
                                        ScriptPropertyKind::uint8, ScriptPropertyKind::uint8};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(properties[i].name, names[i]);
        EXPECT_EQ(properties[i].kind, kinds[i]) << names[i];
    }
    LogoBench b;
    // These are the defaults of a freshly built logo.
    EXPECT_EQ(b.logo->animationTimeConstant, 30);
    EXPECT_EQ(b.logo->defaultEmissive, 0);
    EXPECT_EQ(b.logo->emissiveOn, 40);
    EXPECT_EQ(b.logo->emissiveOff, 0);
    EXPECT_EQ(b.logo->animation(), 0);
}

} // namespace
} // namespace mivra
