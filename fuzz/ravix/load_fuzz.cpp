// libFuzzer target for Image::loadFromMemory on one format (chosen at build time). The input's
// start is forced to the format's signature so every run reaches its loader; pictures too large
// to fuzz are skipped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/ravix/fuzzpictures.h"
#include "ravix/image.h"

#ifndef FUZZ_FORMAT
#error "FUZZ_FORMAT must name the format"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzpictures::Format& format = fuzzpictures::kFormats[FUZZ_FORMAT];
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < format.signatureLength) bytes.resize(format.signatureLength);
    std::memcpy(bytes.data(), format.signature, format.signatureLength);
    if (format.declaredPixels(bytes) > fuzzpictures::kMaxFuzzPixels) return 0;
    // Flags from the last byte, so conversions and the decoders' component requests vary too.
    static constexpr int kFlagSets[] = {0, ravix::LoadAsRgb | ravix::LoadAddAlpha | ravix::Load8Bit,
                                        ravix::LoadAsGrey | ravix::LoadDropAlpha, ravix::Load16Bit | 0x25,
                                        ravix::LoadFloat | ravix::LoadPremultiplied | ravix::LayoutFlipped,
                                        ravix::LoadAsGrey | ravix::LoadAsRgb};
    const int flags = size > 0 ? kFlagSets[data[size - 1] % 6] : 0;
    ravix::Image image;
    image.loadFromMemory(bytes.data(), bytes.size(), flags);
    if (image.error == nullptr && image.hasData()) {
        volatile uint8_t sink = image.data[0]; // the first pixel exists
        (void)sink;
    }
    return 0;
}
