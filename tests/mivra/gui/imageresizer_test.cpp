// The shared resizer: each kind of picture goes to the resampler with its own settings.

#include "mivra/gui/imageresizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace mivra {
namespace {

template <typename T>
std::vector<T> resized(bool (ImageResizer::*resize)(ImageRef<T>, ImageRef<T>), T fill, int inW, int inH, int outW,
                       int outH, bool* ok) {
    std::vector<T> in(size_t(inW * inH), fill), out(size_t(outW * outH));
    ImageResizer resizer;
    *ok = (resizer.*resize)(ImageRef<T>{inW, inH, ptrdiff_t(inW * sizeof(T)), in.data()},
                            ImageRef<T>{outW, outH, ptrdiff_t(outW * sizeof(T)), out.data()});
    return out;
}

TEST(ImageResizer, EachKindOfPictureKeepsAPlainFill) {
    bool ok = false;
    // Colour with a zero alpha: as four independent channels the colour stays; as coverage it
    // does not matter, and the alpha stays 0.
    for (const RGBA& p : resized(&ImageResizer::resizeImageGeneric, RGBA{200, 100, 50, 0}, 6, 4, 13, 9, &ok))
        ASSERT_EQ(p, (RGBA{200, 100, 50, 0}));
    EXPECT_TRUE(ok);
    for (const RGBA& p : resized(&ImageResizer::resizeImageSRGBWithAlpha, RGBA{200, 100, 50, 255}, 6, 4, 3, 2, &ok))
        ASSERT_EQ(p, (RGBA{200, 100, 50, 255}));
    EXPECT_TRUE(ok);
    for (const L16& p : resized(&ImageResizer::resizeImageDepth, L16{40000}, 5, 5, 17, 3, &ok)) ASSERT_EQ(p.l, 40000);
    EXPECT_TRUE(ok);
    for (const RGBA16& p :
         resized(&ImageResizer::resizeImageRGBA16Premultiplied, RGBA16{1000, 2000, 3000, 4000}, 4, 4, 8, 8, &ok))
        ASSERT_EQ(p, (RGBA16{1000, 2000, 3000, 4000}));
    EXPECT_TRUE(ok);
}

TEST(ImageResizer, ImpossibleSizesAreRefused) {
    bool ok = true;
    resized(&ImageResizer::resizeImageDepth, L16{1}, 4, 4, 0, 3, &ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace mivra
