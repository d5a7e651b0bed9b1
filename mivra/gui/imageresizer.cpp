/*
 * Each operation forwards its two images to resizeImage with a layout, a sample type and one of
 * two filters fixed for that kind of picture, and returns the resampler's answer unchanged.
 */
#include "mivra/gui/imageresizer.h"

#include "mivra/graphics/resample.h"

namespace mivra {

namespace {
// The three colour operations share this filter, the 16-bit premultiplied one included; only depth
// takes the other.
constexpr ResizeFilter kPictureFilter = ResizeFilter::mks2013HalfSharp;
constexpr ResizeFilter kSixteenBitDataFilter = ResizeFilter::mks2021;
} // namespace

bool ImageResizer::resizeImageSRGBWithAlpha(ImageRef<RGBA> input, ImageRef<RGBA> output) {
    return resizeImage(input, output, ResizeLayout::rgba, ResizeSampleType::uint8SRGB, kPictureFilter);
}

bool ImageResizer::resizeImageGeneric(ImageRef<RGBA> input, ImageRef<RGBA> output) {
    return resizeImage(input, output, ResizeLayout::fourChannels, ResizeSampleType::uint8, kPictureFilter);
}

bool ImageResizer::resizeImageRGBA16Premultiplied(ImageRef<RGBA16> input, ImageRef<RGBA16> output) {
    return resizeImage(input, output, ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16, kPictureFilter);
}

bool ImageResizer::resizeImageDepth(ImageRef<L16> input, ImageRef<L16> output) {
    return resizeImage(input, output, ResizeLayout::oneChannel, ResizeSampleType::uint16, kSixteenBitDataFilter);
}

} // namespace mivra
