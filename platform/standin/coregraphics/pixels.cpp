// Pixel formats: 8-bit components in 32-bit pixels with alpha first or last, premultiplied,
// straight or skipped, in either byte order; or 24-bit pixels without alpha.

#include <algorithm>

#include "platform/standin/coregraphics/objects.h"

namespace standin {

// Accepts only 8-bit components and no info bits outside the alpha and byte-order masks; on any
// rejection it returns false and leaves out untouched, so callers must check the result before
// using out.
bool pixelFormatOf(size_t bitsPerComponent, size_t bitsPerPixel, CGBitmapInfo info, PixelFormat& out) {
    CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
    CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (bitsPerComponent != 8 || (info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big && order != kCGBitmapByteOrder32Little)
        return false;
    PixelFormat f;
    // A 24-bit pixel must have no alpha and the default or big-endian order; only bytesPerPixel is
    // set, and the channel indices keep PixelFormat's defaults.
    if (bitsPerPixel == 24) {
        if (alpha != kCGImageAlphaNone || order == kCGBitmapByteOrder32Little) return false;
        f.bytesPerPixel = 3;
        out = f;
        return true;
    }
    // This also rejects alpha values past NoneSkipFirst, such as alpha-only.
    if (bitsPerPixel != 32 || alpha == kCGImageAlphaNone || alpha > kCGImageAlphaNoneSkipFirst) return false;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst ||
                 alpha == kCGImageAlphaNoneSkipFirst;
    // Big-endian positions (the order of the names), mirrored for little-endian words.
    int a = first ? 0 : 3, r = first ? 1 : 0;
    bool little = order == kCGBitmapByteOrder32Little;
    // For example, little-endian with alpha first: a=0 is placed at 3, and r,g,b at 1,2,3 are
    // placed at 2,1,0, so memory holds B,G,R,A.
    auto place = [little](int index) { return little ? 3 - index : index; };
    f.red = place(r);
    f.green = place(r + 1);
    f.blue = place(r + 2);
    bool skipped = alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
    // A skipped alpha byte gets index -1; the readers check alpha == none, or alphaIndex >= 0,
    // before using it.
    f.alphaIndex = skipped ? -1 : place(a);
    f.alpha = skipped ? PixelFormat::Alpha::none
              : alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast
                  ? PixelFormat::Alpha::premultiplied
                  : PixelFormat::Alpha::straight;
    out = f;
    return true;
}

namespace {

// Rounds c*a/255 to nearest; for example 200*128 = 25600, plus 127 is 25727, divided by 255 gives
// 100.
uint8_t multiply(unsigned c, unsigned a) {
    return uint8_t((c * a + 127) / 255);
}

} // namespace

// Always returns premultiplied components: a format with no alpha reads as opaque 255, and
// straight components are multiplied by their alpha here.
RGBA8 readPixel(const PixelFormat& format, const uint8_t* pixel) {
    RGBA8 c{pixel[format.red], pixel[format.green], pixel[format.blue], 255};
    if (format.alpha == PixelFormat::Alpha::none) return c;
    c.a = pixel[format.alphaIndex];
    if (format.alpha == PixelFormat::Alpha::straight) {
        c.r = multiply(c.r, c.a);
        c.g = multiply(c.g, c.a);
        c.b = multiply(c.b, c.a);
    }
    return c;
}

// Source-over with s premultiplied: out = s + d*(255-s.a)/255. A straight destination is then
// divided back by out.a, except at 0 or 255. For example, out.r 100 with out.a 128 gives
// (25500+64)/128 = 199.
void blendPixel(const PixelFormat& format, uint8_t* pixel, RGBA8 s) {
    RGBA8 d = readPixel(format, pixel);
    unsigned keep = 255u - s.a;
    // Each sum stays at most 255 only while every s component is at most s.a, because multiply(d,
    // keep) never exceeds keep.
    RGBA8 out{uint8_t(s.r + multiply(d.r, keep)), uint8_t(s.g + multiply(d.g, keep)), uint8_t(s.b + multiply(d.b, keep)),
              uint8_t(s.a + multiply(d.a, keep))};
    if (format.alpha == PixelFormat::Alpha::straight && out.a != 0 && out.a != 255) {
        auto divide = [&](uint8_t c) { return uint8_t(std::min(255u, (unsigned(c) * 255u + out.a / 2) / out.a)); };
        out = {divide(out.r), divide(out.g), divide(out.b), out.a};
    }
    pixel[format.red] = out.r;
    pixel[format.green] = out.g;
    pixel[format.blue] = out.b;
    // With a skipped alpha, the pad byte is left as it was.
    if (format.alphaIndex >= 0) pixel[format.alphaIndex] = out.a;
}

} // namespace standin
