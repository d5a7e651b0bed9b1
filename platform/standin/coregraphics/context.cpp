// Bitmap contexts: memory a host reads back, the graphics state AppKit sets around a view's
// drawing (a translation and a clip rectangle), and image drawing.
//
// Device space has its origin at the bottom left with y up, while the bitmap's rows run from the
// top: device row y is memory row height - 1 - y. A device pixel is covered when its centre lies
// inside the destination rectangle, and takes the source pixel under that centre.

#include <tmmintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/standin/coregraphics/objects.h"

using namespace standin;

namespace {

std::atomic<long> imagesDrawn{0};
std::atomic<long> imagesDrawnScaled{0};

CGContextObject* contextOf(CGContextRef c, const char* caller) {
    return checkedObject<CGContextObject>(c, CGObject::Kind::context, caller);
}

CGRect intersect(const CGRect& a, const CGRect& b) {
    double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0) return CGRect{{x0, y0}, {0, 0}};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Device pixels whose centres lie in [from, to).
void coveredPixels(double from, double to, long limit, long& first, long& end) {
    first = std::max(0L, long(std::ceil(from - 0.5)));
    end = std::min(limit, long(std::ceil(to - 0.5)));
}

// An opaque image at its own size on whole pixels, the window's blit: each device pixel takes
// the source pixel (x - left, top - 1 - y), which is what the scaled lookup below picks there, and
// an opaque source covers what was under it, so the destination is written without being read.
void drawOpaqueUnscaled(CGContextObject& context, const CGImageObject& source, const uint8_t* pixels, long left,
                        long top, long x0, long x1, long y0, long y1) {
    // Within the image: the clip and the image rectangle are already intersected, this only guards.
    x0 = std::max(x0, left);
    x1 = std::min(x1, left + long(source.width));
    y0 = std::max(y0, top - long(source.height));
    y1 = std::min(y1, top);
    // Byte positions as locals: the byte stores below could otherwise alias the formats.
    const int step = source.format.bytesPerPixel;
    const int fromRed = source.format.red, fromGreen = source.format.green, fromBlue = source.format.blue;
    const int toRed = context.format.red, toGreen = context.format.green, toBlue = context.format.blue;
    const int toAlpha = context.format.alphaIndex;
    // Four-byte pixels into a destination with alpha: every destination byte is written, so four
    // pixels at a time are one byte shuffle and the opaque alpha.
    const bool shuffled = step == 4 && toAlpha >= 0;
    alignas(16) int8_t order[16];
    alignas(16) uint8_t opaque[16] = {};
    std::fill(order, order + 16, int8_t(-1)); // a lane of -1 takes nothing
    for (int p = 0; shuffled && p < 4; ++p) {
        order[p * 4 + toRed] = int8_t(p * 4 + fromRed);
        order[p * 4 + toGreen] = int8_t(p * 4 + fromGreen);
        order[p * 4 + toBlue] = int8_t(p * 4 + fromBlue);
        opaque[p * 4 + toAlpha] = 255;
    }
    const __m128i orderMask = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
    const __m128i alphaMask = _mm_load_si128(reinterpret_cast<const __m128i*>(opaque));
    for (long y = y0; y < y1; ++y) {
        const uint8_t* s = pixels + size_t(top - 1 - y) * source.bytesPerRow + size_t(x0 - left) * size_t(step);
        uint8_t* d = context.data + (context.height - 1 - size_t(y)) * context.bytesPerRow + size_t(x0) * 4;
        long x = x0;
        if (shuffled) {
            for (; x + 4 <= x1; x += 4, s += 16, d += 16) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                                 _mm_or_si128(_mm_shuffle_epi8(four, orderMask), alphaMask));
            }
        }
        for (; x < x1; ++x, s += step, d += 4) {
            d[toRed] = s[fromRed];
            d[toGreen] = s[fromGreen];
            d[toBlue] = s[fromBlue];
            if (toAlpha >= 0) d[toAlpha] = 255;
        }
    }
}

} // namespace

CGContextObject::~CGContextObject() {
    space->release();
}

// Null, as the platform answers, for a format the stand-in does not take, an empty size, or a
// row length shorter than a row.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    auto* s = checkedObject<CGColorSpaceObject>(space, CGObject::Kind::colorSpace, "CGBitmapContextCreate");
    PixelFormat format;
    if (s == nullptr || width == 0 || height == 0 || !pixelFormatOf(bitsPerComponent, 32, bitmapInfo, format) ||
        format.alpha == PixelFormat::Alpha::straight)
        return nullptr;
    if (bytesPerRow == 0) bytesPerRow = width * 4;
    if (bytesPerRow < width * 4) return nullptr;
    auto* c = new CGContextObject;
    if (data == nullptr) {
        c->ownData.assign(bytesPerRow * height, 0);
        data = c->ownData.data();
    }
    c->data = static_cast<uint8_t*>(data);
    c->width = width;
    c->height = height;
    c->bytesPerRow = bytesPerRow;
    c->bitmapInfo = bitmapInfo;
    c->format = format;
    s->retain();
    c->space = s;
    c->state.clip = {{0, 0}, {double(width), double(height)}};
    return c;
}

namespace {

// A field of a context, or zero for a null context.
template <typename T>
T fieldOf(CGContextRef c, T CGContextObject::*field, const char* caller) {
    auto* context = contextOf(c, caller);
    return context != nullptr ? context->*field : T{};
}

} // namespace

void* CGBitmapContextGetData(CGContextRef c) {
    return fieldOf(c, &CGContextObject::data, "CGBitmapContextGetData");
}

size_t CGBitmapContextGetWidth(CGContextRef c) {
    return fieldOf(c, &CGContextObject::width, "CGBitmapContextGetWidth");
}

size_t CGBitmapContextGetHeight(CGContextRef c) {
    return fieldOf(c, &CGContextObject::height, "CGBitmapContextGetHeight");
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
    return fieldOf(c, &CGContextObject::bytesPerRow, "CGBitmapContextGetBytesPerRow");
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
    return fieldOf(c, &CGContextObject::bitmapInfo, "CGBitmapContextGetBitmapInfo");
}

CGContextRef CGContextRetain(CGContextRef c) {
    if (auto* context = contextOf(c, "CGContextRetain")) context->retain();
    return c;
}

void CGContextRelease(CGContextRef c) {
    if (auto* context = contextOf(c, "CGContextRelease")) context->release();
}

void CGContextSaveGState(CGContextRef c) {
    if (auto* context = contextOf(c, "CGContextSaveGState")) context->savedStates.push_back(context->state);
}

// A restore without a matching save leaves the state alone, as the platform does.
void CGContextRestoreGState(CGContextRef c) {
    auto* context = contextOf(c, "CGContextRestoreGState");
    if (context == nullptr || context->savedStates.empty()) return;
    context->state = context->savedStates.back();
    context->savedStates.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    if (auto* context = contextOf(c, "CGContextTranslateCTM")) {
        context->state.tx += tx;
        context->state.ty += ty;
    }
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
    auto* context = contextOf(c, "CGContextClipToRect");
    if (context == nullptr) return;
    rect.origin.x += context->state.tx;
    rect.origin.y += context->state.ty;
    context->state.clip = intersect(context->state.clip, rect);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
    auto* context = contextOf(c, "CGContextGetClipBoundingBox");
    if (context == nullptr) return CGRect{};
    CGRect clip = context->state.clip;
    clip.origin.x -= context->state.tx;
    clip.origin.y -= context->state.ty;
    return clip;
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    auto* context = contextOf(c, "CGContextDrawImage");
    auto* source = checkedObject<CGImageObject>(image, CGObject::Kind::image, "CGContextDrawImage");
    if (context == nullptr || source == nullptr || !(rect.size.width > 0 && rect.size.height > 0)) return;
    imagesDrawn.fetch_add(1, std::memory_order_relaxed);
    if (rect.size.width != double(source->width) || rect.size.height != double(source->height))
        imagesDrawnScaled.fetch_add(1, std::memory_order_relaxed);
    CGRect target{{rect.origin.x + context->state.tx, rect.origin.y + context->state.ty}, rect.size};
    CGRect area = intersect(target, context->state.clip);
    long x0, x1, y0, y1;
    coveredPixels(area.origin.x, area.origin.x + area.size.width, long(context->width), x0, x1);
    coveredPixels(area.origin.y, area.origin.y + area.size.height, long(context->height), y0, y1);
    auto* pixels = static_cast<const uint8_t*>(source->provider->data);
    double top = target.origin.y + target.size.height;
    if (x0 >= x1 || y0 >= y1) return; // nothing covered (the origin may be anywhere)
    if (source->format.alpha == PixelFormat::Alpha::none && rect.size.width == double(source->width) &&
        rect.size.height == double(source->height) && target.origin.x == std::floor(target.origin.x) &&
        target.origin.y == std::floor(target.origin.y)) {
        drawOpaqueUnscaled(*context, *source, pixels, long(target.origin.x), long(top), x0, x1, y0, y1);
        return;
    }
    for (long y = y0; y < y1; ++y) {
        auto sy = size_t(std::clamp((top - (double(y) + 0.5)) / target.size.height * double(source->height), 0.0,
                                    double(source->height - 1)));
        const uint8_t* sourceRow = pixels + sy * source->bytesPerRow;
        uint8_t* row = context->data + (context->height - 1 - size_t(y)) * context->bytesPerRow;
        for (long x = x0; x < x1; ++x) {
            auto sx = size_t(std::clamp((double(x) + 0.5 - target.origin.x) / target.size.width * double(source->width),
                                        0.0, double(source->width - 1)));
            RGBA8 s = readPixel(source->format, sourceRow + sx * size_t(source->format.bytesPerPixel));
            blendPixel(context->format, row + size_t(x) * 4, s);
        }
    }
}

long StandinCGImagesDrawn(void) {
    return imagesDrawn.load(std::memory_order_relaxed);
}

long StandinCGImagesDrawnScaled(void) {
    return imagesDrawnScaled.load(std::memory_order_relaxed);
}
