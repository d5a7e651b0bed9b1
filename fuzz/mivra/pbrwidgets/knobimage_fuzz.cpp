// Knob pictures are embedded, but loadKnobImage decodes whatever bytes it is given: any picture
// format, any sample depth, any shape. Whatever comes in, it returns null or a strip whose width
// is its frame count times its height, with colours premultiplied (never above their alpha).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/ravix/fuzzpictures.h"

#include "mivra/core/nogc.h"
#include "mivra/pbrwidgets/imageknob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzzpictures::tooLargeToFuzz(std::vector<uint8_t>(data, data + size))) return 0;
    mivra::KnobImage* knob = mivra::loadKnobImage(std::span<const uint8_t>(data, size));
    if (knob == nullptr) return 0;
    const ravix::Image& image = knob->image;
    if (image.height <= 0 || image.width != knob->frameCount() * image.height) std::abort();
    if (!knob->isLegacy()) {
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const mivra::RGBA16*>(image.row(y));
            for (int x = 0; x < image.width; ++x)
                if (row[x].r > row[x].a || row[x].g > row[x].a || row[x].b > row[x].a) std::abort();
        }
    }
    mivra::destroyFree(knob);
    return 0;
}
