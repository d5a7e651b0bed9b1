#pragma once
// Test pictures for the picture widgets, made here: filmstrips whose frame i is a flat colour
// that names i (red 10 i + 5) with the frame's number written on it, and plain switch pictures.

#include <string>

#include "mivra/graphics/draw.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/image.h"

namespace mivra::testutil {

// The flat colour of frame i.
inline RGBA frameColour(int i) { return RGBA{uint8_t(10 * i + 5), 90, uint8_t(200 - 2 * i), 255}; }

// n frames of w × h stacked vertically; with a font, each frame shows its number.
inline void makeNumberedStrip(OwnedImage<RGBA>& strip, int w, int h, int n, Font* font = nullptr) {
    strip.size(w, h * n);
    for (int i = 0; i < n; ++i) {
        const ImageRef<RGBA> frame = strip.toRef().crop(box2i(0, i * h, w, (i + 1) * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) frame.pixel(x, y) = frameColour(i);
        if (font)
            fillText(frame, *font, std::to_string(i), float(h) * 0.6f, 0, RGBA{250, 250, 250, 255}, float(w) / 2,
                     float(h) / 2, HorizontalAlignment::center, VerticalAlignment::center);
    }
}

// A w × h picture: a flat colour inside a transparent border of `border` pixels.
inline void makeFramedPicture(OwnedImage<RGBA>& picture, int w, int h, int border, RGBA colour) {
    picture.size(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= border && y >= border && x < w - border && y < h - border;
            picture.pixel(x, y) = inside ? colour : RGBA{0, 0, 0, 0};
        }
}

} // namespace mivra::testutil
