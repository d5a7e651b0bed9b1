#pragma once
// Our declarations of the CoreGraphics types and calls that this system uses, laid out as on
// x86-64: the geometry records that AppKit messages pass by value, and the five calls with
// which the editor's window shows its pixel buffer.
//
// The calls are listed once, as a table of (result, name, parameters): the loader binds
// `PLATFORM_COREGRAPHICS_FUNCTIONS` at run time, the stand-in library defines them, and a host
// program that links the stand-in declares them from the same table.

#include <cstddef>
#include <cstdint>

typedef double CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

// Origin at the bottom left, y up.
struct CGRect {
    CGPoint origin;
    CGSize size;
};

// Opaque object types; only the stand-in library defines what is behind them.
typedef struct CGContextObject* CGContextRef;
typedef struct CGImageObject* CGImageRef;
typedef struct CGDataProviderObject* CGDataProviderRef;
typedef struct CGColorSpaceObject* CGColorSpaceRef;

typedef uint32_t CGBitmapInfo;
typedef int32_t CGColorRenderingIntent;

// The low five bits of CGBitmapInfo: where alpha is and whether colour is premultiplied by it.
constexpr CGBitmapInfo kCGImageAlphaNone = 0;
constexpr CGBitmapInfo kCGImageAlphaPremultipliedLast = 1;
constexpr CGBitmapInfo kCGImageAlphaPremultipliedFirst = 2;
constexpr CGBitmapInfo kCGImageAlphaLast = 3;
constexpr CGBitmapInfo kCGImageAlphaFirst = 4;
constexpr CGBitmapInfo kCGImageAlphaNoneSkipLast = 5;
constexpr CGBitmapInfo kCGImageAlphaNoneSkipFirst = 6;
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
// The byte order of a 32-bit pixel; the default is big-endian (bytes in the order named above).
constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 7 << 12;

constexpr CGColorRenderingIntent kCGRenderingIntentDefault = 0;

// Called when a data provider is released, with the provider's info, data and size.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

static_assert(sizeof(CGPoint) == 16 && sizeof(CGSize) == 16 && sizeof(CGRect) == 32,
              "the declarations describe x86-64 only");

#define PLATFORM_COREGRAPHICS_FUNCTIONS(X)                                                                         \
    X(void, CGContextDrawImage, (CGContextRef c, CGRect rect, CGImageRef image))                                  \
    X(CGDataProviderRef, CGDataProviderCreateWithData,                                                             \
      (void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback releaseData))                 \
    X(void, CGDataProviderRelease, (CGDataProviderRef provider))                                                   \
    X(CGImageRef, CGImageCreate,                                                                                   \
      (size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,             \
       CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider, const CGFloat* decode,          \
       bool shouldInterpolate, CGColorRenderingIntent intent))                                                     \
    X(void, CGImageRelease, (CGImageRef image))

// Calls that the plug-in never makes but a host program needs: an offscreen bitmap to draw into
// and read back, the colour spaces, and the context state that AppKit sets around each view's
// drawing.
#define PLATFORM_COREGRAPHICS_HOST_FUNCTIONS(X)                                                                    \
    X(CGColorSpaceRef, CGColorSpaceCreateDeviceRGB, (void))                                                        \
    X(CGColorSpaceRef, CGColorSpaceRetain, (CGColorSpaceRef space))                                                \
    X(void, CGColorSpaceRelease, (CGColorSpaceRef space))                                                          \
    X(CGContextRef, CGBitmapContextCreate,                                                                         \
      (void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,                      \
       CGColorSpaceRef space, CGBitmapInfo bitmapInfo))                                                            \
    X(void*, CGBitmapContextGetData, (CGContextRef c))                                                             \
    X(size_t, CGBitmapContextGetWidth, (CGContextRef c))                                                           \
    X(size_t, CGBitmapContextGetHeight, (CGContextRef c))                                                          \
    X(size_t, CGBitmapContextGetBytesPerRow, (CGContextRef c))                                                     \
    X(CGBitmapInfo, CGBitmapContextGetBitmapInfo, (CGContextRef c))                                                \
    X(CGContextRef, CGContextRetain, (CGContextRef c))                                                             \
    X(void, CGContextRelease, (CGContextRef c))                                                                    \
    X(void, CGContextSaveGState, (CGContextRef c))                                                                 \
    X(void, CGContextRestoreGState, (CGContextRef c))                                                              \
    X(void, CGContextTranslateCTM, (CGContextRef c, CGFloat tx, CGFloat ty))                                      \
    X(void, CGContextClipToRect, (CGContextRef c, CGRect rect))                                                    \
    X(CGRect, CGContextGetClipBoundingBox, (CGContextRef c))                                                       \
    X(CGImageRef, CGImageRetain, (CGImageRef image))                                                               \
    X(size_t, CGImageGetWidth, (CGImageRef image))                                                                 \
    X(size_t, CGImageGetHeight, (CGImageRef image))
