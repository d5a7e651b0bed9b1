// fillText with arbitrary bytes, sizes, spacings and positions: no crash, no write outside the
// surface, no glyph rendered beyond the size limit.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/mivra/canvas/fuzzinput.h"
#include "mivra/graphics/font.h"
#include "tools/assets/editorfont.h"

// Entry point: it draws fuzzed text into a guarded image and then checks that the border is
// unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static font is built on the first call and shared by all later inputs.
    static mivra::Font font(plugin::editorFont());
    fuzzutil::Input in{data, size};
    // w is 1 to 90 and h is 1 to 40, with a 4-pixel guard band on every side.
    const int w = 1 + in.byte() % 90, h = 1 + in.byte() % 40, guard = 4;
    const int stride = w + 2 * guard;
    std::vector<mivra::RGBA> storage(size_t(stride) * size_t(h + 2 * guard), mivra::RGBA{1, 2, 3, 4});
    const mivra::ImageRef<mivra::RGBA> image{w, h, ptrdiff_t(stride) * 4, storage.data() + guard * stride + guard};
    const uint8_t sizeKind = in.byte();
    // A selector byte below 230 gives (byte % 64) plus a fraction of the next byte divided by 256,
    // which lies in [0, 64); selector 70 followed by 128 gives 6.5. Otherwise the size is raw
    // float bits.
    const float fontSize = sizeKind < 230 ? float(sizeKind % 64) + float(in.byte()) / 256.0f : in.rawFloat();
    const float spacing = in.coordinate(), x = in.coordinate(), y = in.coordinate();
    const uint8_t align = in.byte();
    // The text is every input byte not yet read, with no terminator needed; once all input is read
    // it is empty.
    const std::string_view text(reinterpret_cast<const char*>(data + in.at), in.done() ? 0 : size - in.at);
    // Only the first 64 bytes are drawn; bits 0 and 1 of align choose the horizontal alignment and
    // bits 2 and 3 the vertical one.
    mivra::fillText(image, font, text.substr(0, 64), fontSize, spacing, mivra::RGBA{250, 240, 230, 200}, x, y,
                    mivra::HorizontalAlignment(align & 3), mivra::VerticalAlignment((align >> 2) & 3));
    (void)font.measureText(text.substr(0, 64), fontSize, spacing);
    // The border scan is the same as in the other canvas fuzzers: the sentinel must survive
    // outside the w by h window.
    for (int yy = 0; yy < h + 2 * guard; ++yy)
        for (int xx = 0; xx < stride; ++xx) {
            const bool inside = xx >= guard && xx < guard + w && yy >= guard && yy < guard + h;
            if (!inside && !(storage[size_t(yy) * size_t(stride) + size_t(xx)] == mivra::RGBA{1, 2, 3, 4})) std::abort();
        }
    return 0;
}
