#include "mivra/graphics/image.h"

#include <cstdlib>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/largeblock.h"
#include "mivra/core/outofmemory.h"

namespace mivra {

namespace {

// The most bytes one picture may take; the image library refuses larger ones too.
constexpr int64_t kMaxImageBytes = 0x800000000;
constexpr int kMaxRowAlignment = 4096;

// The first visible pixel of every row is aligned: the pitch is a multiple of the alignment, so
// it is enough to align row 0's.
template <typename T>
T* firstVisiblePixel(void* buffer, int border, int64_t pitch, int64_t align) {
    uintptr_t firstVisible = reinterpret_cast<uintptr_t>(buffer) + uintptr_t(int64_t(border) * int64_t(sizeof(T)));
    firstVisible = (firstVisible + uintptr_t(align - 1)) & ~uintptr_t(align - 1);
    return reinterpret_cast<T*>(firstVisible + uintptr_t(int64_t(border) * pitch));
}

} // namespace

template <typename T>
OwnedImage<T>::~OwnedImage() {
    std::free(buffer_);
    buffer_ = nullptr;
}

template <typename T>
void OwnedImage<T>::size(int width, int height, int border, int borderRight, int rowAlignment) {
    constexpr int64_t bpp = sizeof(T);
    fatalUnless(width >= 0 && height >= 0 && border >= 0 && borderRight >= 0, "OwnedImage: negative size");
    fatalUnless(rowAlignment >= 1 && rowAlignment <= kMaxRowAlignment && (rowAlignment & (rowAlignment - 1)) == 0,
                "OwnedImage: row alignment must be a power of two up to 4096");
    int64_t align = rowAlignment;
    int64_t pitch = (int64_t(width) + border + borderRight) * bpp;
    pitch = (pitch + align - 1) / align * align;
    int64_t rows = int64_t(height) + 2 * int64_t(border);
    fatalUnless(pitch <= INT32_MAX && rows * pitch <= kMaxImageBytes, "OwnedImage: picture too large");
    int64_t bytes = rows * pitch;

    // The same geometry keeps the buffer and its pixels: a widget that sizes its scratch at every
    // redraw must not allocate on a steady frame.
    if (buffer_ != nullptr && bytes != 0 && width == w_ && height == h_ && border == border_ &&
        borderRight == borderRight_ && pitch == pitch_ && data_ == firstVisiblePixel<T>(buffer_, border, pitch, align))
        return;

    void* grown = nullptr;
    if (bytes != 0) {
        // A refusal leaves everything as it was. A large picture takes a fresh block laid out for
        // huge pages (its old pixels are not kept anyway).
        const size_t need = size_t(bytes + align - 1);
        if (need >= kLargeBlockBytes) {
            grown = checkedLargeBlock(need);
            std::free(buffer_);
        } else {
            grown = checkedRealloc(buffer_, need);
        }
    } else {
        std::free(buffer_);
    }
    w_ = width;
    h_ = height;
    border_ = border;
    borderRight_ = borderRight;
    pitch_ = int32_t(pitch);
    buffer_ = grown;
    data_ = grown != nullptr ? firstVisiblePixel<T>(buffer_, border, pitch, align) : nullptr;
}

template <typename T>
void OwnedImage<T>::adopt(int width, int height, T* data, int pitch, void* allocation) {
    if (allocation != buffer_) std::free(buffer_);
    w_ = width;
    h_ = height;
    data_ = data;
    pitch_ = pitch;
    buffer_ = allocation;
    border_ = 0;
    borderRight_ = 0;
}

template <typename T>
void OwnedImage<T>::replicateBordersTouching(box2i rect) {
    if (w_ <= 0 || h_ <= 0) return;
    // A rectangle reaching past an edge touches it; the pipeline passes clipped ones.
    rect = box2i(0, 0, w_, h_).intersection(rect);
    if (rect.empty()) return;
    const bool left = rect.minX == 0, right = rect.maxX == w_, top = rect.minY == 0, bottom = rect.maxY == h_;
    const int b = border_, br = borderRight_;

    auto fill = [&](int x0, int x1, int y0, int y1, T value) {
        for (int y = y0; y < y1; ++y) {
            T* row = scanline(y);
            for (int x = x0; x < x1; ++x) row[x] = value;
        }
    };
    auto copyRowSpan = [&](int fromY, int y0, int y1) {
        const T* source = scanline(fromY) + rect.minX;
        for (int y = y0; y < y1; ++y) std::memcpy(scanline(y) + rect.minX, source, size_t(rect.width()) * sizeof(T));
    };

    if (top) {
        if (left) fill(-b, 0, -b, 0, pixel(0, 0));
        copyRowSpan(0, -b, 0);
        if (right) fill(w_, w_ + br, -b, 0, pixel(w_ - 1, 0));
    }
    if (left)
        for (int y = rect.minY; y < rect.maxY; ++y) fill(-b, 0, y, y + 1, pixel(0, y));
    if (right)
        for (int y = rect.minY; y < rect.maxY; ++y) fill(w_, w_ + br, y, y + 1, pixel(w_ - 1, y));
    if (bottom) {
        if (left) fill(-b, 0, h_, h_ + b, pixel(0, h_ - 1));
        copyRowSpan(h_ - 1, h_, h_ + b);
        if (right) fill(w_, w_ + br, h_, h_ + b, pixel(w_ - 1, h_ - 1));
    }
}

template class OwnedImage<L8>;
template class OwnedImage<L16>;
template class OwnedImage<RGBA>;
template class OwnedImage<RGBA16>;
template class OwnedImage<RGBf>;
template class OwnedImage<RGBAf>;
template class OwnedImage<Lf>;

} // namespace mivra
