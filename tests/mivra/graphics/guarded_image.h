#pragma once
// An image inside a larger buffer whose margin (the guard band) holds a known pattern, so tests
// can check that drawing never writes outside the image it was given.

#include <cstdint>
#include <vector>

#include "mivra/graphics/image.h"

namespace testutil {

template <typename T>
struct GuardedImage {
    GuardedImage(int width, int height, T background, T guardValue, int guard = 8)
        : w(width), h(height), g(guard), stride(width + 2 * guard), guardValue(guardValue),
          storage(size_t(stride) * size_t(height + 2 * guard), guardValue) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = background;
    }

    T& at(int x, int y) { return storage[size_t(y + g) * size_t(stride) + size_t(x + g)]; }

    mivra::ImageRef<T> ref() { return mivra::ImageRef<T>{w, h, ptrdiff_t(stride * sizeof(T)), &at(0, 0)}; }

    bool guardIntact() const {
        for (int y = 0; y < h + 2 * g; ++y)
            for (int x = 0; x < stride; ++x) {
                bool inside = x >= g && x < g + w && y >= g && y < g + h;
                if (!inside && !(storage[size_t(y) * size_t(stride) + size_t(x)] == guardValue)) return false;
            }
        return true;
    }

    int w, h, g, stride;
    T guardValue;
    std::vector<T> storage;
};

} // namespace testutil
