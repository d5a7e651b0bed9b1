// Canvas paths and transforms from arbitrary floats (NaN and infinities included): nothing may
// crash, hang or write outside the image.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/mivra/canvas/fuzzinput.h"
#include "mivra/canvas/canvas.h"

// Entry point called once per input: it plays fuzzed canvas calls into an image that sits inside a
// larger buffer, then checks the border around the image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzutil::Input in{data, size};
    // byte() yields zero past the end, so an empty input still gets a 1x1 image; otherwise w is 1
    // to 70 and h is 1 to 50, with an 8-pixel guard band on every side.
    const int w = 1 + in.byte() % 70, h = 1 + in.byte() % 50, guard = 8;
    const int stride = w + 2 * guard;
    // Every pixel, border included, starts as the sentinel {1,2,3,4}; any border pixel that
    // differs afterwards was written out of bounds.
    std::vector<mivra::RGBA> storage(size_t(stride) * size_t(h + 2 * guard), mivra::RGBA{1, 2, 3, 4});
    // The pitch is in bytes, four per pixel, and the origin is pixel (guard, guard); for w=10 the
    // stride is 26 and the origin is 8*26+8 = 216 pixels into storage.
    const mivra::ImageRef<mivra::RGBA> image{w, h, ptrdiff_t(stride) * 4, storage.data() + guard * stride + guard};
    mivra::Canvas canvas;
    canvas.initialize(image);
    canvas.beginPath();
    // At most 64 operations; done() is only tested between operations, so an operation cut short
    // reads zeros for its missing values.
    for (int op = 0; op < 64 && !in.done(); ++op) {
        switch (in.byte() % 12) {
        case 0: canvas.moveTo(in.coordinate(), in.coordinate()); break;
        case 1: canvas.lineTo(in.coordinate(), in.coordinate()); break;
        case 2: {
            float v[6];
            for (float& f : v) f = in.coordinate();
            canvas.bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case 3: canvas.rect(in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()); break;
        case 4: canvas.arc(in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(), in.byte() & 1); break;
        case 5: canvas.fill(); break;
        case 6: canvas.beginPath(); break;
        case 7: canvas.translate(in.coordinate(), in.coordinate()); break;
        case 8: canvas.scale(in.coordinate(), in.coordinate()); break;
        case 9: canvas.fillCircle(in.coordinate(), in.coordinate(), in.coordinate()); break;
        case 10: canvas.setFillRule(mivra::WindingRule(in.byte() & 1)); break;
        case 11: {
            const uint32_t c = in.u32();
            // The lowest byte of c goes to the first channel and the highest to the last.
            canvas.fillStyle(mivra::RGBA{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            canvas.setCompositeOperation(mivra::CompositeOp(in.byte() % 7));
            break;
        }
        }
    }
    // The final fill draws whatever path remains, so paths are filled even when no fill operation
    // was chosen.
    canvas.fill();
    for (int y = 0; y < h + 2 * guard; ++y)
        for (int x = 0; x < stride; ++x) {
            // Inside means the w by h window that starts at (guard, guard) in storage coordinates;
            // every other pixel belongs to the border.
            const bool inside = x >= guard && x < guard + w && y >= guard && y < guard + h;
            const mivra::RGBA p = storage[size_t(y) * size_t(stride) + size_t(x)];
            if (!inside && !(p == mivra::RGBA{1, 2, 3, 4})) std::abort();
        }
    return 0;
}
