/*
 * Derives the pixel type a load produces from its flags, converts rows between pixel types through
 * an Rgba8 or RgbaF32 intermediate row, and re-types an Image in place. intermediateTypeFor picks
 * the intermediate. scanlinesConvert then chooses, for each row, between a plain copy, one
 * conversion step, or two steps through interBuf. Image::convertTo allocates new storage, converts
 * each layer into it and only then swaps it in. The float path works in straight alpha in both
 * directions.
 */
#include "ravix/convert.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "mivra/core/fatal.h"
#include "ravix/image.h"

namespace ravix {

// ---- load flags ----

bool loadFlagsAreValid(int flags) {
    // Contradictory pairs are rejected, and at most one depth flag may be set, so Load8Bit |
    // LoadFloat is invalid.
    auto both = [flags](int a, int b) { return (flags & a) && (flags & b); };
    int depths = !!(flags & Load8Bit) + !!(flags & Load16Bit) + !!(flags & LoadFloat);
    return !both(LoadPremultiplied, LoadStraightAlpha) && !both(LoadAsGrey, LoadAsRgb) &&
           !both(LoadAddAlpha, LoadDropAlpha) && depths <= 1;
}

PixelType applyLoadFlags(PixelType type, int flags) {
    mivra::fatalUnless(type == NoPixelType || isValidPixelType(type), "applyLoadFlags: pixel type out of range");
    if (!loadFlagsAreValid(flags) || type == NoPixelType) return NoPixelType;
    using M = ChannelModel;
    M model = channelModel(type);
    SampleDepth depth = sampleDepth(type);
    // Each call changes the model at most once, using the first pair whose source matches. A flag
    // that is not set, or a model not listed, leaves the model unchanged.
    auto remap = [&model](int flag, int flags, std::initializer_list<std::pair<M, M>> pairs) {
        if (!(flags & flag)) return;
        for (auto [from, to] : pairs)
            if (model == from) {
                model = to;
                return;
            }
    };
    // Applied in this fixed order.
    remap(LoadAsGrey, flags, {{M::Rgb, M::Grey}, {M::Rgba, M::GreyAlpha}, {M::RgbaPremul, M::GreyAlphaPremul}});
    remap(LoadAsRgb, flags, {{M::Grey, M::Rgb}, {M::GreyAlpha, M::Rgba}, {M::GreyAlphaPremul, M::RgbaPremul}});
    remap(LoadAddAlpha, flags, {{M::Grey, M::GreyAlpha}, {M::Rgb, M::Rgba}});
    remap(LoadDropAlpha, flags, {{M::GreyAlpha, M::Grey}, {M::GreyAlphaPremul, M::Grey}, {M::Rgba, M::Rgb},
                                 {M::RgbaPremul, M::Rgb}});
    if (flags & Load8Bit) depth = SampleDepth::U8;
    if (flags & Load16Bit) depth = SampleDepth::U16;
    if (flags & LoadFloat) depth = SampleDepth::F32;
    remap(LoadPremultiplied, flags, {{M::GreyAlpha, M::GreyAlphaPremul}, {M::Rgba, M::RgbaPremul}});
    remap(LoadStraightAlpha, flags, {{M::GreyAlphaPremul, M::GreyAlpha}, {M::RgbaPremul, M::Rgba}});
    return makePixelType(model, depth);
}

// ---- rows ----

namespace {

bool isEightBitPathType(PixelType t) { return t == Grey8 || t == GreyAlpha8 || t == Rgb8 || t == Rgba8; }

// Integer samples become fractions of full scale, and float samples are returned as stored. memcpy
// reads samples that may be unaligned.
float readSample(const uint8_t* p, SampleDepth depth) {
    switch (depth) {
    case SampleDepth::U8: return float(*p) / 255.0f;
    case SampleDepth::U16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return float(v) / 65535.0f;
    }
    case SampleDepth::F32: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
    return 0;
}

// `scaled` is the value already multiplied by the full-scale integer; clamped, then rounded.
uint32_t roundClamped(float scaled, float fullScale) {
    // Examples with fullScale 255: 127.4 gives 127, 300 gives 255, and -3 gives 0.
    if (!(scaled > 0.0f)) return 0; // also NaN
    if (scaled > fullScale) scaled = fullScale;
    return uint32_t(scaled + 0.5f);
}

void writeScaled(uint8_t* p, SampleDepth depth, float scaled) {
    switch (depth) {
    case SampleDepth::U8: *p = uint8_t(roundClamped(scaled, 255.0f)); break;
    case SampleDepth::U16: {
        uint16_t v = uint16_t(roundClamped(scaled, 65535.0f));
        std::memcpy(p, &v, 2);
        break;
    }
    // Float targets store the scaled value unclamped.
    case SampleDepth::F32: std::memcpy(p, &scaled, 4); break;
    }
}

float fullScale(SampleDepth depth) {
    return depth == SampleDepth::U8 ? 255.0f : depth == SampleDepth::U16 ? 65535.0f : 1.0f;
}

void toFloatRow(PixelType srcType, const uint8_t* src, float* dst, int width) {
    const ChannelModel model = channelModel(srcType);
    const SampleDepth depth = sampleDepth(srcType);
    const int step = bytesPerSample(depth);
    const int channels = channelCount(model);
    // Every source pixel expands to four floats of straight-alpha RGBA, with alpha 1 when the
    // source has no alpha.
    for (int x = 0; x < width; ++x, src += channels * step, dst += 4) {
        float c[4] = {};
        for (int i = 0; i < channels; ++i) c[i] = readSample(src + i * step, depth);
        switch (model) {
        case ChannelModel::Grey: dst[0] = dst[1] = dst[2] = c[0], dst[3] = 1.0f; break;
        case ChannelModel::GreyAlpha: dst[0] = dst[1] = dst[2] = c[0], dst[3] = c[1]; break;
        case ChannelModel::GreyAlphaPremul: {
            // Premultiplied values are divided by alpha, except at alpha 0, where they are kept:
            // grey 0.25 with alpha 0.5 gives 0.5.
            float g = c[1] != 0.0f ? c[0] / c[1] : c[0];
            dst[0] = dst[1] = dst[2] = g, dst[3] = c[1];
            break;
        }
        case ChannelModel::Rgb: dst[0] = c[0], dst[1] = c[1], dst[2] = c[2], dst[3] = 1.0f; break;
        case ChannelModel::Rgba: dst[0] = c[0], dst[1] = c[1], dst[2] = c[2], dst[3] = c[3]; break;
        case ChannelModel::RgbaPremul:
            for (int i = 0; i < 3; ++i) dst[i] = c[3] != 0.0f ? c[i] / c[3] : c[i];
            dst[3] = c[3];
            break;
        }
    }
}

void fromFloatRow(const float* src, PixelType dstType, uint8_t* dst, int width) {
    const ChannelModel model = channelModel(dstType);
    const SampleDepth depth = sampleDepth(dstType);
    const int step = bytesPerSample(depth);
    const int channels = channelCount(model);
    const float s = fullScale(depth);
    for (int x = 0; x < width; ++x, src += 4, dst += channels * step) {
        const float r = src[0], g = src[1], b = src[2], a = src[3];
        // Single precision, in this order: ((r + g + b) × S) / 3, and the alpha product before / 3.
        switch (model) {
        // Rgb 1, 0.5, 0 to Grey8 gives (1.5 × 255) / 3 = 127.5, which rounds to 128.
        case ChannelModel::Grey: writeScaled(dst, depth, ((r + g + b) * s) / 3.0f); break;
        case ChannelModel::GreyAlpha:
            writeScaled(dst, depth, ((r + g + b) * s) / 3.0f);
            writeScaled(dst + step, depth, a * s);
            break;
        case ChannelModel::GreyAlphaPremul:
            // Premultiplied targets multiply colour by alpha before scaling.
            writeScaled(dst, depth, ((r + g + b) * a * s) / 3.0f);
            writeScaled(dst + step, depth, a * s);
            break;
        case ChannelModel::Rgb:
        case ChannelModel::Rgba:
            for (int i = 0; i < 3; ++i) writeScaled(dst + i * step, depth, src[i] * s);
            if (model == ChannelModel::Rgba) writeScaled(dst + 3 * step, depth, a * s);
            break;
        case ChannelModel::RgbaPremul:
            for (int i = 0; i < 3; ++i) writeScaled(dst + i * step, depth, src[i] * a * s);
            writeScaled(dst + 3 * step, depth, a * s);
            break;
        }
    }
}

void toRgba8Row(PixelType srcType, const uint8_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, dst += 4) {
        // The switch runs for each pixel, and each case advances src by that type's pixel size.
        switch (srcType) {
        case Grey8: dst[0] = dst[1] = dst[2] = src[0], dst[3] = 255, src += 1; break;
        case GreyAlpha8: dst[0] = dst[1] = dst[2] = src[0], dst[3] = src[1], src += 2; break;
        case Rgb8: dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = 255, src += 3; break;
        case Rgba8: std::memcpy(dst, src, 4), src += 4; break;
        default: mivra::fatalStop("convertToIntermediateScanline: type not served by the 8-bit path");
        }
    }
}

void fromRgba8Row(const uint8_t* src, PixelType dstType, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, src += 4) {
        switch (dstType) {
        // Grey on this path is the red channel alone, unlike the float path's average.
        case Grey8: dst[0] = src[0], dst += 1; break;
        case GreyAlpha8: dst[0] = src[0], dst[1] = src[3], dst += 2; break;
        case Rgb8: dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst += 3; break;
        case Rgba8: std::memcpy(dst, src, 4), dst += 4; break;
        default: mivra::fatalStop("convertFromIntermediate: type not served by the 8-bit path");
        }
    }
}

} // namespace

PixelType intermediateTypeFor(PixelType from, PixelType to) {
    // Returns Rgba8 only when both ends are among Grey8, GreyAlpha8, Rgb8 and Rgba8. Grey8 to any
    // 16-bit or float type goes through RgbaF32.
    return isEightBitPathType(from) && isEightBitPathType(to) ? Rgba8 : RgbaF32;
}

void convertToIntermediateScanline(PixelType srcType, const uint8_t* src, PixelType interType, uint8_t* dst, int width) {
    mivra::fatalUnless(isValidPixelType(srcType), "convertToIntermediateScanline: no pixel type");
    if (interType == Rgba8)
        toRgba8Row(srcType, src, dst, width);
    else if (interType == RgbaF32)
        toFloatRow(srcType, src, reinterpret_cast<float*>(dst), width);
    else
        mivra::fatalStop("convertToIntermediateScanline: intermediate must be Rgba8 or RgbaF32");
}

void convertFromIntermediate(PixelType interType, const uint8_t* src, PixelType dstType, uint8_t* dst, int width) {
    mivra::fatalUnless(isValidPixelType(dstType), "convertFromIntermediate: no pixel type");
    if (interType == Rgba8)
        fromRgba8Row(src, dstType, dst, width);
    else if (interType == RgbaF32)
        fromFloatRow(reinterpret_cast<const float*>(src), dstType, dst, width);
    else
        mivra::fatalStop("convertFromIntermediate: intermediate must be Rgba8 or RgbaF32");
}

bool scanlinesConvert(PixelType srcType, const uint8_t* src, int srcPitch, PixelType dstType, uint8_t* dst,
                      int dstPitch, int width, int height, PixelType interType, uint8_t* interBuf) {
    for (int y = 0; y < height; ++y, src += srcPitch, dst += dstPitch) {
        // Rows are copied or converted one at a time because the two pitches may differ. A source
        // or target that already has the intermediate type needs one step; any other pair goes
        // through interBuf, which must hold width intermediate pixels. The function always returns
        // true.
        if (srcType == dstType)
            std::memcpy(dst, src, size_t(width) * bytesPerPixel(srcType));
        else if (srcType == interType)
            convertFromIntermediate(interType, src, dstType, dst, width);
        else if (dstType == interType)
            convertToIntermediateScanline(srcType, src, interType, dst, width);
        else {
            convertToIntermediateScanline(srcType, src, interType, interBuf, width);
            convertFromIntermediate(interType, interBuf, dstType, dst, width);
        }
    }
    return true;
}

// ---- Image::convertTo ----

namespace {

// Whether the constraints `have` include everything `want` asks for.
bool layoutMet(LayoutConstraints want, LayoutConstraints have) {
    // Gapless and flip flags in want must also be set in have. The row multiple, trailing,
    // alignment and border fields of have must each be at least those of want.
    constexpr LayoutConstraints flagBits = LayoutGapless | LayoutFlipped | LayoutNotFlipped;
    return (want & flagBits & ~have) == 0 && layoutRowMultipleBits(have) >= layoutRowMultipleBits(want) &&
           layoutTrailingBits(have) >= layoutTrailingBits(want) &&
           layoutAlignmentBits(have) >= layoutAlignmentBits(want) && layoutBorder(have) >= layoutBorder(want);
}

} // namespace

bool Image::convertTo(PixelType target, LayoutConstraints requested) {
    if (target == NoPixelType) {
        fail(kErrorUnsupportedConversion);
        return false;
    }
    mivra::fatalUnless(isValidPixelType(target), "convertTo: pixel type out of range");
    // With no pixel data, only the type and layout are recorded.
    if (!hasData()) {
        type = target;
        layout = requested;
        return true;
    }
    mivra::fatalUnless(isValidPixelType(type), "convertTo: image with pixels but no pixel type");
    const bool met = layoutMet(requested, getAdHocLayoutConstraints());
    // When the image already has the target type, or is empty, and its layout suffices, it is
    // re-tagged without copying.
    if (met && (type == target || width == 0 || height == 0 || layers == 0)) {
        // An empty image has nothing to convert but takes the type it was asked for.
        type = target;
        layout = requested;
        return true;
    }

    const PixelType inter = intermediateTypeFor(type, target);
    // A change of type asks for one intermediate row of extra bytes. A same-type copy into a new
    // layout needs none, because it takes the memcpy branch and never touches interBuf.
    const int bonus = type == target ? 0 : bytesPerPixel(inter) * width;
    PixelStorage storage = allocatePixelStorage(nullptr, target, width, height, layers, requested, bonus, false);
    if (storage.error) {
        fail(kErrorOutOfMemory);
        return false;
    }
    // This is reached with layers == 0 only when the layout was not met, since a met layout
    // returned earlier. The new storage is freed and the conversion refused.
    if (layers == 0) {
        std::free(storage.allocation);
        fail(kErrorUnsupportedConversion);
        return false;
    }
    for (int l = 0; l < layers; ++l) {
        // The layer offset product is formed in at least 64 bits.
        const uint8_t* src = data + int64_t(l) * layerOffset;
        uint8_t* dst = storage.data + int64_t(l) * storage.layerOffset;
        scanlinesConvert(type, src, pitch, target, dst, storage.pitch, width, height, inter,
                         static_cast<uint8_t*>(storage.allocation));
    }
    // The old pixels are freed only after every layer is converted. Any earlier failure leaves the
    // pixel data, type and layout unchanged.
    std::free(allocation);
    allocation = storage.allocation;
    data = storage.data;
    pitch = storage.pitch;
    layerOffset = storage.layerOffset;
    type = target;
    layout = requested;
    error = nullptr;
    return true;
}

} // namespace ravix
