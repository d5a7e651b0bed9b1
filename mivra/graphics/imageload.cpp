// The loaders of image.h: decoding through the image library and adopting its pixels.
#include "mivra/graphics/image.h"

#include <cstdlib>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/outofmemory.h"
#include "ravix/image.h"

namespace mivra {

namespace {

// Load flags (the image library's): 8-bit RGBA with straight alpha, and 8-bit grey without alpha,
// both top to bottom with no gaps between rows.
constexpr int kColourFlags = ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::Load8Bit | ravix::LoadStraightAlpha |
                             ravix::LayoutNotFlipped | ravix::LayoutGapless; // 0x21A0C00
constexpr int kGreyFlags = ravix::LoadAsGrey | ravix::LoadDropAlpha | ravix::Load8Bit | ravix::LoadStraightAlpha |
                           ravix::LayoutNotFlipped | ravix::LayoutGapless; // 0x2150C00
// Depth keeps its stored bit depth and colour model; only alpha goes.
constexpr int kDepthFlags = ravix::LoadDropAlpha; // 0x40000
static_assert(kColourFlags == 0x21A0C00 && kGreyFlags == 0x2150C00);

// The pictures are built into the product and known to decode (the tests decode every one): a
// decoder that fails at run time ran out of memory, whichever step of it found that (several say
// only that the picture did not decode). Inside a ReportOutOfMemory scope the caller hears it;
// elsewhere the stop keeps the decoder's words.
[[noreturn]] void failedDecoding(const ravix::Image& image) {
    if (reportingOutOfMemory()) outOfMemory();
    fatalStop(image.error);
}

void decodeOrStop(ravix::Image& image, std::span<const uint8_t> bytes, int flags, ravix::PixelType expected) {
    if (!image.loadFromMemory(bytes.data(), bytes.size(), flags)) failedDecoding(image);
    if (expected != ravix::NoPixelType && image.type != expected) fatalStop("embedded picture decoded to another pixel type");
}

// Hands the decoded pixels over to a new OwnedImage without copying them; the Image is left
// without pixels ("Image has no type").
template <typename T>
OwnedImage<T>* adopt(ravix::Image& image) {
    auto* result = mallocNew<OwnedImage<T>>();
    const int w = image.width, h = image.height, pitch = image.pitch;
    T* data = reinterpret_cast<T*>(image.data);
    result->adopt(w, h, data, pitch, image.releaseAllocation());
    return result;
}

} // namespace

OwnedImage<RGBA>* loadImageSeparateAlpha(std::span<const uint8_t> colourBytes, std::span<const uint8_t> alphaBytes) {
    ravix::Image alpha, colour;
    decodeOrStop(alpha, alphaBytes, kGreyFlags, ravix::Grey8);
    decodeOrStop(colour, colourBytes, kColourFlags, ravix::Rgba8);
    fatalUnless(alpha.width == colour.width && alpha.height == colour.height,
                "colour and alpha pictures differ in size");
    for (int y = 0; y < colour.height; ++y) {
        const uint8_t* grey = alpha.row(y);
        uint8_t* rgba = colour.row(y);
        for (int x = 0; x < colour.width; ++x) rgba[4 * x + 3] = grey[x];
    }
    return adopt<RGBA>(colour); // the grey picture frees its pixels on leaving
}

OwnedImage<RGBA>* loadOwnedImageRGBA(std::span<const uint8_t> bytes) {
    ravix::Image picture;
    decodeOrStop(picture, bytes, kColourFlags, ravix::Rgba8);
    return adopt<RGBA>(picture);
}

OwnedImage<RGBA>* loadImageWithFilledAlpha(std::span<const uint8_t> colourBytes, uint8_t alpha) {
    ravix::Image colour;
    decodeOrStop(colour, colourBytes, kColourFlags, ravix::Rgba8);
    for (int y = 0; y < colour.height; ++y) {
        uint8_t* rgba = colour.row(y);
        for (int x = 0; x < colour.width; ++x) rgba[4 * x + 3] = alpha;
    }
    return adopt<RGBA>(colour);
}

OwnedImage<L16>* loadOwnedImageDepth(std::span<const uint8_t> depthBytes) {
    ravix::Image depth;
    decodeOrStop(depth, depthBytes, kDepthFlags, ravix::NoPixelType);
    if (depth.type != ravix::Rgb8) {
        // Grey from colour follows the library's conversion rules, not the plain average below.
        if (!depth.convertTo(ravix::Grey16, ravix::LayoutNotFlipped | ravix::LayoutGapless)) failedDecoding(depth);
        return adopt<L16>(depth);
    }
    // 8-bit RGB: the plain average of the three channels, scaled to 16 bits ((255, 255, 255) is
    // 65535, a grey level v is v × 257).
    const int64_t w = depth.width, h = depth.height;
    fatalUnless(w <= ravix::kMaxImageDimension && h <= ravix::kMaxImageDimension && w * h * 2 <= ravix::kMaxImageBytes,
                "depth picture too large");
    auto* pixels = static_cast<L16*>(checkedMalloc(size_t(w * h) * sizeof(L16)));
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* rgb = depth.row(int(y));
        L16* out = pixels + y * w;
        for (int64_t x = 0; x < w; ++x)
            out[x].l = uint16_t(((rgb[3 * x] + rgb[3 * x + 1] + rgb[3 * x + 2]) * 257) / 3);
    }
    OwnedImage<L16>* result = nullptr;
    try {
        result = mallocNew<OwnedImage<L16>>();
    } catch (...) {
        std::free(pixels);
        throw;
    }
    result->adopt(int(w), int(h), pixels, int(w * 2), pixels);
    return result; // the decoded picture frees its pixels on leaving
}

} // namespace mivra
