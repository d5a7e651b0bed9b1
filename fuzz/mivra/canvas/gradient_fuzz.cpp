// Gradient stops (positions from raw float bits, colours of any colour-space tag) and gradient
// geometry: the table stays within its bounds and filling never writes outside the image.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "colors/color.h"
#include "fuzz/mivra/canvas/fuzzinput.h"
#include "mivra/canvas/canvas.h"

// Entry point: it builds a gradient from fuzzed stops, checks its lookup table, then fills a
// rectangle with it in a guarded image and checks the border.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzutil::Input in{data, size};
    mivra::CanvasGradient gradient;
    // Between 0 and 11 stops; with zero stops the lookup table must still meet its size bounds.
    const int stops = in.byte() % 12;
    for (int i = 0; i < stops; ++i) {
        // A selector byte below 128 gives a position of byte/255 in [0, 1] (byte 51 gives 0.2);
        // otherwise the position is any float bit pattern.
        const float position = in.byte() < 128 ? float(in.byte()) / 255.0f : in.rawFloat();
        if (in.byte() & 1) {
            const uint32_t c = in.u32();
            gradient.addColorStop(position, mivra::RGBA{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        } else {
            colors::Color colour;
            for (uint8_t& b : colour.value) b = in.byte();
            // The tag is taken modulo 6, so it is one of the values 0 to 5.
            colour.tag = colors::Colorspace(in.byte() % 6);
            gradient.addColorStop(position, colour);
        }
    }
    int n = 0;
    // getLookup writes the table length into n.
    const uint32_t* table = gradient.gradient().getLookup(&n);
    // n is checked against both limits before it is used, so the read below stays inside the
    // table.
    if (n < mivra::Gradient::kMinTable || n > mivra::Gradient::kMaxTable) std::abort();
    // The volatile read of the last entry is kept by the optimizer and reaches the end of the
    // table.
    volatile uint32_t sink = table[n - 1];
    (void)sink;
    if (in.byte() & 1)
        gradient.setLinear(in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate());
    else
        gradient.setElliptical(in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate());
    // A fixed 33x21 image with a 4-pixel guard band, so the stride is 41 pixels and the origin is
    // 4*41+4 = 168 pixels into storage.
    const int w = 33, h = 21, guard = 4, stride = w + 2 * guard;
    std::vector<mivra::RGBA> storage(size_t(stride) * size_t(h + 2 * guard), mivra::RGBA{1, 2, 3, 4});
    mivra::Canvas canvas;
    canvas.initialize(mivra::ImageRef<mivra::RGBA>{w, h, ptrdiff_t(stride) * 4, storage.data() + guard * stride + guard});
    // The scale factors can be NaN, infinite, zero or negative.
    canvas.scale(in.coordinate(), in.coordinate());
    canvas.fillStyle(gradient);
    canvas.setFillRule(mivra::WindingRule(in.byte() & 1));
    canvas.beginPath();
    // Before scaling, the rectangle from (-3,-3) to (37,27) overhangs all four edges of the 33x21
    // image.
    canvas.rect(-3, -3, 40, 30);
    canvas.fill();
    // Any border pixel that no longer holds the sentinel means the fill wrote out of bounds.
    for (int y = 0; y < h + 2 * guard; ++y)
        for (int x = 0; x < stride; ++x) {
            const bool inside = x >= guard && x < guard + w && y >= guard && y < guard + h;
            if (!inside && !(storage[size_t(y) * size_t(stride) + size_t(x)] == mivra::RGBA{1, 2, 3, 4})) std::abort();
        }
    return 0;
}
