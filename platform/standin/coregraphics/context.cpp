// Bitmap contexts: memory a host reads back, the graphics state AppKit sets around a view's
// drawing (a translation and a clip rectangle), and image drawing.
//
// Device space has its origin at the bottom left with y up, while the bitmap's rows run from the
// top: device row y is memory row height - 1 - y. A device pixel is covered when its centre lies
// inside the destination rectangle, and takes the source pixel under that centre.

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
