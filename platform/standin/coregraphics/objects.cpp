// Reference counting, colour spaces, data providers and images.

#include "platform/standin/coregraphics/objects.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace standin {
namespace {

// Counts CGObjects of every kind from construction to destruction, for StandinCGLiveObjectCount.
std::atomic<long> liveObjects{0};

} // namespace

// Declared noreturn: after printing, abort ends the process.
void cgFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("CoreGraphics stand-in: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// Each object starts with a retain count of 1, held by its creator.
CGObject::CGObject(Kind kind) : kind_(kind) {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

CGObject::~CGObject() {
    // Clearing the check word stops checkedObject from matching kCheck at this address.
    check_ = 0;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void CGObject::retain() {
    retainCount_.fetch_add(1, std::memory_order_relaxed);
}

void CGObject::release() {
    // acq_rel lets the thread that deletes the object see every other thread's writes to it. A
    // count of 1 gives before == 1, and the object is deleted; a count of 0 gives before == 0, and
    // the process stops.
    long before = retainCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before <= 0) cgFail("%p released more often than retained", static_cast<void*>(this));
    if (before == 1) delete this;
}

} // namespace standin

using namespace standin;

CGDataProviderObject::~CGDataProviderObject() {
    // The callback receives the info, data and size given at creation; without one, the bytes are
    // left to the caller.
    if (releaseData != nullptr) releaseData(info, data, size);
}

CGImageObject::~CGImageObject() {
    // This drops the references taken in CGImageCreate, which can destroy the provider and so run
    // its release callback.
    provider->release();
    space->release();
}

long StandinCGLiveObjectCount(void) {
    return liveObjects.load(std::memory_order_relaxed);
}

// ---- Colour spaces -----------------------------------------------------------------------------

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
    return new CGColorSpaceObject;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    // Null is returned unchanged; a non-null reference of another kind stops the process.
    if (auto* s = checkedObject<CGColorSpaceObject>(space, CGObject::Kind::colorSpace, "CGColorSpaceRetain")) s->retain();
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    if (auto* s = checkedObject<CGColorSpaceObject>(space, CGObject::Kind::colorSpace, "CGColorSpaceRelease")) s->release();
}

// ---- Data providers ----------------------------------------------------------------------------

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
    // The provider keeps the data pointer, not a copy, so the bytes must stay valid until the
    // provider is destroyed.
    auto* provider = new CGDataProviderObject;
    provider->info = info;
    provider->data = data;
    provider->size = size;
    provider->releaseData = releaseData;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (auto* p = checkedObject<CGDataProviderObject>(provider, CGObject::Kind::dataProvider, "CGDataProviderRelease"))
        p->release();
}

// ---- Images ------------------------------------------------------------------------------------

// Null, as the platform answers, for a format the stand-in does not take, a missing colour
// space or provider, decode arrays (not supported here), or rows that the provider's bytes do
// not cover.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent) {
    // A null colour space or provider leads to a null return below; a pointer of another kind
    // stops the process.
    auto* s = checkedObject<CGColorSpaceObject>(space, CGObject::Kind::colorSpace, "CGImageCreate");
    auto* p = checkedObject<CGDataProviderObject>(provider, CGObject::Kind::dataProvider, "CGImageCreate");
    PixelFormat format;
    if (s == nullptr || p == nullptr || decode != nullptr || width == 0 || height == 0 ||
        !pixelFormatOf(bitsPerComponent, bitsPerPixel, bitmapInfo, format))
        return nullptr;
    // rowBytes is the part of a row that holds pixels; bytesPerRow may add padding after it.
    size_t rowBytes = width * size_t(format.bytesPerPixel);
    // The last row needs only rowBytes, so size must be at least rowBytes + (height - 1) *
    // bytesPerRow. With rowBytes 40, bytesPerRow 48 and height 3, a size of 136 gives 96 / 48 = 2
    // and passes, while 135 gives 95 / 48 = 1 and returns null. Because bytesPerRow >= rowBytes >
    // 0 here, the division never divides by zero.
    if (p->data == nullptr || bytesPerRow < rowBytes || p->size < rowBytes ||
        (p->size - rowBytes) / bytesPerRow < height - 1)
        return nullptr;
    auto* image = new CGImageObject;
    image->width = width;
    image->height = height;
    image->bytesPerRow = bytesPerRow;
    image->format = format;
    // The image holds its own references, so the caller may release its colour space and provider
    // right away; the destructor balances them.
    s->retain();
    image->space = s;
    p->retain();
    image->provider = p;
    return image;
}

CGImageRef CGImageRetain(CGImageRef image) {
    if (auto* i = checkedObject<CGImageObject>(image, CGObject::Kind::image, "CGImageRetain")) i->retain();
    return image;
}

void CGImageRelease(CGImageRef image) {
    if (auto* i = checkedObject<CGImageObject>(image, CGObject::Kind::image, "CGImageRelease")) i->release();
}

size_t CGImageGetWidth(CGImageRef image) {
    auto* i = checkedObject<CGImageObject>(image, CGObject::Kind::image, "CGImageGetWidth");
    // A null image gives 0.
    return i != nullptr ? i->width : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
    auto* i = checkedObject<CGImageObject>(image, CGObject::Kind::image, "CGImageGetHeight");
    return i != nullptr ? i->height : 0;
}
