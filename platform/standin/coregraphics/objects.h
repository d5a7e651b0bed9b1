#pragma once
// The CoreGraphics stand-in's objects: reference-counted colour spaces, data providers, images
// and bitmap contexts, each with a check word that tells a live object from a stray pointer.
// Misuse that real CoreGraphics answers with a crash (releasing past zero, a foreign pointer)
// stops the process with a message naming the call.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/standin/coregraphics.h"

namespace standin {

[[noreturn]] void cgFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

class CGObject {
public:
    enum class Kind { colorSpace, dataProvider, image, context };
    explicit CGObject(Kind kind);
    CGObject(const CGObject&) = delete;
    CGObject& operator=(const CGObject&) = delete;
    virtual ~CGObject();

    Kind kind() const { return kind_; }
    void retain();
    void release(); // destroys the object at zero

private:
    static constexpr uint64_t kCheck = 0x4347536f626a6563; // "CGSobjec"
    uint64_t check_ = kCheck;
    Kind kind_;
    std::atomic<long> retainCount_{1};

    template <typename T>
    friend T* checkedObject(void* object, CGObject::Kind kind, const char* caller);
};

// The object behind a CoreGraphics reference of the given kind; stops on a stray pointer or a
// reference of another kind. Null stays null.
template <typename T>
T* checkedObject(void* object, CGObject::Kind kind, const char* caller) {
    if (object == nullptr) return nullptr;
    auto* cg = static_cast<T*>(object);
    if (cg->check_ != CGObject::kCheck || cg->kind_ != kind) cgFail("%s: %p is not a live object of its kind", caller, object);
    return cg;
}

// Where the components of a pixel lie in memory and what alpha means.
struct PixelFormat {
    enum class Alpha { none, premultiplied, straight };
    int bytesPerPixel = 4;
    int red = 0, green = 1, blue = 2;
    int alphaIndex = -1; // -1: no alpha byte (skipped or absent)
    Alpha alpha = Alpha::none;
};

// The format of 8-bit components in `bitsPerPixel` described by `info`; false for formats the
// stand-in does not take.
bool pixelFormatOf(size_t bitsPerComponent, size_t bitsPerPixel, CGBitmapInfo info, PixelFormat& out);

struct RGBA8 {
    uint8_t r, g, b, a; // premultiplied
};

RGBA8 readPixel(const PixelFormat& format, const uint8_t* pixel);
// Source over destination, in premultiplied terms.
void blendPixel(const PixelFormat& format, uint8_t* pixel, RGBA8 source);

} // namespace standin

struct CGColorSpaceObject : standin::CGObject {
    CGColorSpaceObject() : CGObject(Kind::colorSpace) {}
};

struct CGDataProviderObject : standin::CGObject {
    CGDataProviderObject() : CGObject(Kind::dataProvider) {}
    ~CGDataProviderObject() override;
    void* info = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    CGDataProviderReleaseDataCallback releaseData = nullptr;
};

struct CGImageObject : standin::CGObject {
    CGImageObject() : CGObject(Kind::image) {}
    ~CGImageObject() override;
    size_t width = 0, height = 0, bytesPerRow = 0;
    standin::PixelFormat format;
    CGColorSpaceObject* space = nullptr;     // retained
    CGDataProviderObject* provider = nullptr; // retained
};

struct CGContextObject : standin::CGObject {
    CGContextObject() : CGObject(Kind::context) {}
    ~CGContextObject() override;
    struct GState {
        CGFloat tx = 0, ty = 0; // the current transform: a translation
        CGRect clip{};          // in device space
    };
    uint8_t* data = nullptr;
    std::vector<uint8_t> ownData; // when the caller passed no memory
    size_t width = 0, height = 0, bytesPerRow = 0;
    CGBitmapInfo bitmapInfo = 0;
    standin::PixelFormat format;
    CGColorSpaceObject* space = nullptr; // retained
    GState state;
    std::vector<GState> savedStates;
};
