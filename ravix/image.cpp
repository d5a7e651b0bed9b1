/*
 * Implements the moves and handover of an Image's pixels, loading from memory, and the layout
 * arithmetic of pixel buffers. `loadFromMemory` identifies the format over a read-only memory
 * stream and passes the image to that format's plugin, which reports any failure through `fail`.
 * `allocatePixelStorage` turns layout constraints into a pitch, a layer offset and a first-pixel
 * address inside one realloc'd block. `getAdHocLayoutConstraints` works the other way and derives
 * the constraints that an existing buffer already meets.
 */
#include "ravix/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mivra/core/fatal.h"
#include "ravix/formats.h"
#include "ravix/iostream.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

Image::Image(Image&& other) noexcept { *this = std::move(other); }

// The source keeps its sizes but loses its pixels, and reads as an empty image afterwards.
Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    freeAllocation();
    type = other.type;
    layout = other.layout;
    data = std::exchange(other.data, nullptr);
    allocation = std::exchange(other.allocation, nullptr);
    width = other.width;
    height = other.height;
    layers = other.layers;
    pitch = other.pitch;
    layerOffset = other.layerOffset;
    error = other.error;
    pixelAspectRatio = other.pixelAspectRatio;
    dpi = other.dpi;
    other.type = NoPixelType;
    other.error = kErrorNoType;
    return *this;
}

void Image::freeAllocation() {
    std::free(allocation);
    allocation = nullptr;
    data = nullptr;
}

// Ownership passes to the caller; the pointer returned is the block for `free`, not `data`.
void* Image::releaseAllocation() {
    void* block = allocation;
    allocation = nullptr;
    data = nullptr;
    type = NoPixelType;
    error = kErrorNoType;
    return block;
}

bool Image::loadFromMemory(const uint8_t* bytes, size_t length, int flags) {
    freeAllocation();
    type = NoPixelType;
    error = kErrorNoType;

    MemoryStreamState state = memoryStreamOver(bytes, length);
    IOStream io = kMemoryStream;
    ImageFormat format = identifyFormatFromStream(io, &state);
    // The error is cleared only after identification, so the outcome of the plugin's load alone
    // decides the result.
    error = nullptr;
    if (format == FormatUnidentified)
        fail(kErrorUnidentified);
    else if (g_plugins[format].load == nullptr)
        fail(kErrorNotInThisBuild);
    else
        g_plugins[format].load(*this, &io, &state, 0, flags, nullptr);
    // If a write through the stream reallocated the buffer, the stream owns it and it is freed
    // here.
    if (state.ownsBuffer) std::free(state.bytes);
    return error == nullptr;
}

namespace {

// The multiple must be positive; roundUp(10, 4) gives 12.
int64_t roundUp(int64_t value, int64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// Largest power of two up to 128 that divides `value` (128 for 0).
int largestPowerOfTwoDividing(uint64_t value) {
    int power = 1;
    while (power < 128 && value % uint64_t(power * 2) == 0) power *= 2;
    return power;
}

// Gives the exponent of a power of two (8 gives 3); for other values it rounds up.
int log2Exact(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) ++bits;
    return bits;
}

constexpr int kMaxLayers = 0x3FFFFF;
// `layerOffset` is an int32_t, so the stride between layers must fit in one.
constexpr int64_t kMaxLayerOffset = 0x7FFFFFFF;

} // namespace

PixelStorage allocatePixelStorage(void* existing, PixelType type, int width, int height, int layers,
                                  LayoutConstraints layout, int bonusBytes, bool zeroed) {
    PixelStorage out;
    mivra::fatalUnless(isValidPixelType(type), "allocatePixelStorage: no pixel type");
    if (layers > kMaxLayers || width < 0 || height < 0 || layers < 0 || bonusBytes < 0 ||
        width > kMaxImageDimension || height > kMaxImageDimension) {
        out.error = true;
        return out;
    }
    const int64_t border = layoutBorder(layout);
    const int64_t multiple = layoutRowMultiple(layout);
    const int64_t trailing = layoutTrailing(layout);
    const int64_t alignment = layoutAlignment(layout);
    const int64_t pixelBytes = bytesPerPixel(type);

    // Extra pixels per row cover both the row multiple and the trailing pixels. For width 10,
    // border 1, multiple 4 and trailing 3: roundUp(11, 4) - 10 = 2, and max(2, 3) = 3. For Rgba8
    // with 16-byte alignment the pitch becomes roundUp(14 × 4, 16) = 64.
    const int64_t extra = std::max(roundUp(width + border, multiple) - width, trailing);
    const int64_t pitch = roundUp((border + width + extra) * pixelBytes, alignment);
    const int64_t layerBytes = (height + 2 * border) * pitch;
    // The alignment - 1 bytes of slack let `data` be rounded up to the alignment inside the block.
    const int64_t total = layers * layerBytes + bonusBytes + alignment - 1;
    // Checked before reallocating, so a refused request leaves `existing` untouched.
    if (total >= kMaxImageBytes + 1 || (layers >= 2 && layerBytes > kMaxLayerOffset)) {
        out.error = true;
        return out;
    }

    void* block = nullptr;
    // A zero-byte request frees `existing` and returns no allocation and a null `data`.
    if (total == 0) {
        std::free(existing);
    } else {
        block = mivra::tryRealloc(existing, size_t(total));
        if (block == nullptr) {
            out.error = true;
            return out;
        }
        if (zeroed) std::memset(block, 0, size_t(total));
    }
    out.allocation = block;
    out.pitch = int32_t(pitch);
    out.layerOffset = layers < 2 ? 0 : int32_t(layerBytes);
    if (block != nullptr) {
        // The first pixel lies past the bonus bytes, the border rows and the left border pixels,
        // then is rounded up to the alignment.
        uintptr_t first = uintptr_t(block) + uintptr_t(bonusBytes + border * pitch + border * pixelBytes);
        out.data = reinterpret_cast<uint8_t*>(roundUp(int64_t(first), alignment));
    }
    // For flipped storage, `data` points at the last row and the pitch is negated, so row(y) walks
    // up through memory.
    if (layout & LayoutFlipped) {
        if (height > 1 && out.data != nullptr) out.data += (height - 1) * pitch;
        out.pitch = -out.pitch;
    }
    return out;
}

LayoutConstraints Image::getAdHocLayoutConstraints() const {
    mivra::fatalUnless(isValidPixelType(type), "getAdHocLayoutConstraints: no pixel type");
    const int64_t p = pitch < 0 ? -int64_t(pitch) : pitch;
    const int64_t s = bytesPerPixel(type);
    // The gap is the number of whole pixels in each row's pitch beyond the width.
    const int64_t gap = (p - int64_t(width) * s) / s;

    int multiple = layoutRowMultiple(layout);
    // The gap and the width's divisibility each allow a row multiple. With width 10 and a pitch of
    // 13 pixels, the gap of 3 allows 4 and the width allows 2, so the multiple is 4 and the
    // trailing bits are 2 (T = 3).
    multiple = std::max(multiple, gap > 6 ? 8 : gap > 2 ? 4 : gap > 0 ? 2 : 1);
    multiple = std::max(multiple, width % 8 == 0 ? 8 : width % 4 == 0 ? 4 : width % 2 == 0 ? 2 : 1);
    const int trailingBits = gap > 6 ? 3 : gap > 2 ? 2 : gap > 0 ? 1 : 0;
    // The alignment is the largest power of two, at most 128, that divides both the data address
    // and |pitch|.
    const int alignment = std::min(largestPowerOfTwoDividing(uintptr_t(data)), largestPowerOfTwoDividing(uint64_t(p)));

    // The fields are packed as bits 0-1, 2-3 and 4-6, and the border bits (0x180) are carried over
    // from the stored layout.
    int result = log2Exact(multiple) | trailingBits << 2 | log2Exact(alignment) << 4 | (layout & 0x180);
    if (pitch >= 0) result |= LayoutNotFlipped;
    // A pitch of zero sets both the flipped and the not-flipped flags.
    if (pitch <= 0) result |= LayoutFlipped;
    if (pitch >= 0 && (layers < 2 || int64_t(layerOffset) == int64_t(height) * p)) result |= LayoutGapless;
    return LayoutConstraints(result);
}

} // namespace ravix
