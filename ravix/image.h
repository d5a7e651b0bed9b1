#pragma once
// `Image`: one decoded picture with its pixel type, layout, physical size hints and an error text.
//
// The library throws nothing and takes no locks: every call runs on the caller's thread and touches
// only the image it is given. Pixel memory comes from malloc/realloc/free. Failures leave a static
// text in `error` and the type NoPixelType; callers compare `error` with null.
//
// Row y of layer l starts at data + l * layerOffset + y * pitch; pitch is negative when rows are
// stored bottom to top. Owners of pixel buffers (the drawing code) take the allocation over with
// `releaseAllocation`, so decoded pixels are adopted without a copy.

#include <cstddef>
#include <cstdint>

#include "ravix/pixeltype.h"

namespace ravix {

// Error texts; static, compared by callers with null and shown as they stand.
inline constexpr const char* kErrorUninitialized = "Uninitialized image";
inline constexpr const char* kErrorNoType = "Image has no type";
inline constexpr const char* kErrorUnidentified = "Unidentified image format";
inline constexpr const char* kErrorNotInThisBuild = "Cannot decode this image format in this build";
inline constexpr const char* kErrorInvalidFlags = "Invalid image decoding flags";
inline constexpr const char* kErrorIO = "I/O failure while decoding image";
inline constexpr const char* kErrorAllocation = "Allocation failure while decoding image";
inline constexpr const char* kErrorDecoding = "Image decoding failed";
inline constexpr const char* kErrorTooLarge = "Can't have an image that exceeds Ravix size limitations";
inline constexpr const char* kErrorComponents = "Invalid number of component for image";
inline constexpr const char* kErrorOutOfMemory = "Out of memory";
inline constexpr const char* kErrorUnsupportedConversion = "Unsupported image pixel type conversion";

// Largest width or height of an image, and the most bytes one pixel buffer may take.
inline constexpr int64_t kMaxImageDimension = 0x1000000;
inline constexpr int64_t kMaxImageBytes = 0x800000000;

struct Image {
    PixelType type = NoPixelType;
    LayoutConstraints layout = 0;
    uint8_t* data = nullptr;    // first pixel of row 0 of layer 0
    void* allocation = nullptr; // what `free` releases
    int32_t width = 0;
    int32_t height = 0;
    int32_t layers = 0;
    int32_t pitch = 0;
    int32_t layerOffset = 0;
    const char* error = kErrorUninitialized;
    float pixelAspectRatio = -1; // horizontal over vertical resolution, -1 unknown
    float dpi = -1;              // vertical resolution in dots per inch, -1 unknown

    Image() = default;
    ~Image() { freeAllocation(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Decodes `bytes` (format found from its first bytes) and converts the result to what the
    // load flags ask for. True when `error` is null afterwards.
    bool loadFromMemory(const uint8_t* bytes, size_t length, int flags);

    // Converts in place to `target` laid out to meet `layout`.
    bool convertTo(PixelType target, LayoutConstraints layout);

    // The constraints that the current buffer already meets.
    LayoutConstraints getAdHocLayoutConstraints() const;

    bool hasData() const { return data != nullptr; }
    uint8_t* row(int y, int layer = 0) const {
        return data + int64_t(layer) * layerOffset + int64_t(y) * pitch;
    }

    // Hands the allocation to the caller (who frees it with `free`): the image keeps no pixels,
    // its type becomes NoPixelType and its error "Image has no type".
    void* releaseAllocation();

    // Frees the pixels; the other fields stay as they are.
    void freeAllocation();

    // Records a failure: error text set, type NoPixelType. Pixels are kept.
    void fail(const char* message) {
        error = message;
        type = NoPixelType;
    }
};

struct PixelStorage {
    uint8_t* data = nullptr;
    void* allocation = nullptr;
    int32_t pitch = 0;
    int32_t layerOffset = 0;
    bool error = false;
};

// Reallocates `existing` (may be null) to hold `layers` layers of width × height pixels of `type`
// meeting `layout`, with `bonusBytes` free for the caller at the start of the allocation.
// On failure `existing` is still valid and owned by the caller.
PixelStorage allocatePixelStorage(void* existing, PixelType type, int width, int height, int layers,
                                  LayoutConstraints layout, int bonusBytes, bool zeroed);

} // namespace ravix
