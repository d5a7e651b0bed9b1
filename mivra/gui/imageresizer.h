#pragma once
// `ImageResizer`: the editor's shared picture resizer, handed out by the UI context. It holds no
// state; each operation calls the resampler with the fixed settings the editor uses for that kind
// of picture (clamped edges; the sharp blend of Magic Kernels for 8-bit pictures, Magic Kernel
// Sharp 2021 for 16-bit data). Each returns false, writing nothing, when the resampler refuses
// the sizes.

#include "mivra/graphics/image.h"

namespace mivra {

class ImageResizer {
public:
    // 8-bit sRGB colour with linear straight alpha.
    bool resizeImageSRGBWithAlpha(ImageRef<RGBA> input, ImageRef<RGBA> output);
    // Four independent linear 8-bit channels (an alpha that is not coverage, such as emission).
    bool resizeImageGeneric(ImageRef<RGBA> input, ImageRef<RGBA> output);
    // 16-bit RGBA with premultiplied alpha.
    bool resizeImageRGBA16Premultiplied(ImageRef<RGBA16> input, ImageRef<RGBA16> output);
    // One 16-bit channel: depth maps.
    bool resizeImageDepth(ImageRef<L16> input, ImageRef<L16> output);
};

} // namespace mivra
