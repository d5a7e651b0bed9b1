#pragma once
// Pixel views and owned images of the drawing code.
//
// `ImageRef` is a non-owning view (width, height, signed pitch in bytes, first pixel) copied
// freely; every drawing routine draws into one. `OwnedImage` owns a malloc'd pixel buffer and may
// keep a margin around its visible area: `border` pixels on the left, above and below, and
// `borderRight` on the right, so readers can sample just outside the picture (the compositor's
// normal pass reads one pixel left, above and below the depth map and two to its right). A row
// alignment, when asked for, pads the pitch to a multiple of it and aligns the first visible pixel
// of every row; the compositor's pictures ask for 16 so SIMD loads and stores can be aligned,
// and spare pixels after each row are a right margin without a border (`size(w, h, 0, 3, 16)`).
//
// Buffers always come from malloc/realloc and go back through free, so the pixels a decoder
// allocated can be adopted without a copy: the three loaders at the end decode the editor's
// embedded pictures through the image library and adopt its pixels. Nothing here throws or locks;
// running out of memory and impossible sizes are fatal.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mivra/graphics/pixels.h"
#include "mivra/math/box.h"

namespace mivra {

template <typename T>
struct ImageRef {
    int32_t w = 0;
    int32_t h = 0;
    ptrdiff_t pitch = 0; // bytes from one row to the next
    T* pixels = nullptr; // pixel (0, 0)

    T* scanline(int y) const {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(y) * pitch);
    }
    T& pixel(int x, int y) const { return scanline(y)[x]; }

    // The view of `rect`, clipped to the image: its pixel (0, 0) is the clipped rectangle's min
    // corner, and the pitch is kept.
    ImageRef crop(box2i rect) const {
        box2i clipped = box2i(0, 0, w, h).intersection(rect);
        if (clipped.empty()) return ImageRef{0, 0, pitch, pixels};
        return ImageRef{clipped.width(), clipped.height(), pitch, scanline(clipped.minY) + clipped.minX};
    }
};

template <typename T>
class OwnedImage {
public:
    OwnedImage() = default;
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage();

    // Sets the visible size and the margins and reallocates the buffer: the pitch is
    // (width + border + borderRight) pixels rounded up to `rowAlignment` bytes (a power of two up
    // to 4096), the buffer holds height + 2 × border rows, and data() is the first visible pixel,
    // aligned to `rowAlignment`. Old pixels are not kept in any defined arrangement. When the
    // memory cannot be had (outOfMemory()), the image keeps its old size and buffer.
    void size(int width, int height, int border = 0, int borderRight = 0, int rowAlignment = 1);

    // Takes over decoded pixels: `allocation` came from malloc and is freed with free; `data` is
    // pixel (0, 0) inside it. The previous buffer is freed; there is no margin.
    void adopt(int width, int height, T* data, int pitch, void* allocation);

    ImageRef<T> toRef() const { return ImageRef<T>{w_, h_, pitch_, data_}; }

    int width() const { return w_; }
    int height() const { return h_; }
    int pitch() const { return pitch_; }
    int border() const { return border_; }
    int borderRight() const { return borderRight_; }
    T* data() const { return data_; }
    void* buffer() const { return buffer_; }
    T* scanline(int y) const {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(data_) + ptrdiff_t(y) * pitch_);
    }
    T& pixel(int x, int y) const { return scanline(y)[x]; }

    // Refreshes the margin next to the parts of the image's edges that `rect` (visible
    // coordinates, clipped to the image) touches, by copying the nearest edge pixels outwards.
    void replicateBordersTouching(box2i rect);

private:
    int32_t w_ = 0;
    int32_t h_ = 0;
    T* data_ = nullptr;
    int32_t pitch_ = 0;
    void* buffer_ = nullptr;
    int32_t border_ = 0;
    int32_t borderRight_ = 0;
};

extern template class OwnedImage<L8>;
extern template class OwnedImage<L16>;
extern template class OwnedImage<RGBA>;
extern template class OwnedImage<RGBA16>;
extern template class OwnedImage<RGBf>;
extern template class OwnedImage<RGBAf>;
extern template class OwnedImage<Lf>;

// Loaders of embedded pictures (any format the image library identifies). Each returns a new heap
// image without margin that the caller owns and destroys with destroyFree. The pictures are built
// into the product, so a decoding error, a size mismatch or a failed conversion is a fatal stop.

// Colour from one picture, alpha from a second one reduced to 8-bit grey.
OwnedImage<RGBA>* loadImageSeparateAlpha(std::span<const uint8_t> colourBytes, std::span<const uint8_t> alphaBytes);

// 8-bit RGBA with straight alpha (an opaque picture gets alpha 255), the decoded pixels adopted.
OwnedImage<RGBA>* loadOwnedImageRGBA(std::span<const uint8_t> bytes);

// Colour from one picture, every alpha set to `alpha`.
OwnedImage<RGBA>* loadImageWithFilledAlpha(std::span<const uint8_t> colourBytes, uint8_t alpha);

// A 16-bit depth map: 8-bit RGB pictures as the average of their channels times 257, any other
// picture converted to 16-bit grey by the image library.
OwnedImage<L16>* loadOwnedImageDepth(std::span<const uint8_t> depthBytes);

} // namespace mivra
