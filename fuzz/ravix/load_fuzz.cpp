// libFuzzer target for Image::loadFromMemory on one format (chosen at build time). The input's
// start is forced to the format's signature so every run reaches its loader. Pictures that
// declare more than kMaxFuzzPixels are skipped: decoding them is legitimate but takes seconds
// and gigabytes, which would only measure the fuzzer's patience.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ravix/image.h"

#ifndef FUZZ_FORMAT
#error "FUZZ_FORMAT must name the format"
#endif

namespace {

constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 20;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct Format {
    const uint8_t* signature;
    size_t signatureLength;
    // Declared width × height, or 0 when the input is too short to tell.
    uint64_t (*declaredPixels)(const std::vector<uint8_t>& bytes);
};

uint64_t qoiPixels(const std::vector<uint8_t>& b) { return b.size() < 12 ? 0 : uint64_t(be32(&b[4])) * be32(&b[8]); }
uint64_t pngPixels(const std::vector<uint8_t>& b) { return b.size() < 24 ? 0 : uint64_t(be32(&b[16])) * be32(&b[20]); }
uint64_t sqzPixels(const std::vector<uint8_t>& b) {
    if (b.size() < 5) return 0;
    const uint64_t w = (uint64_t(b[1]) << 8 | b[2]) + 1, h = (uint64_t(b[3]) << 8 | b[4]) + 1;
    return w * h;
}
// The largest height × width of anything that looks like a start-of-frame marker: the decoder
// resynchronises past damaged segments, so the first one found by walking may not be the one used.
uint64_t jpegPixels(const std::vector<uint8_t>& b) {
    uint64_t largest = 0;
    for (size_t at = 0; at + 9 <= b.size(); ++at) {
        const uint8_t marker = b[at + 1];
        const bool frame = b[at] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) largest = std::max(largest, (uint64_t(b[at + 5]) << 8 | b[at + 6]) * (uint64_t(b[at + 7]) << 8 | b[at + 8]));
    }
    return largest;
}

constexpr uint8_t kJpeg[] = {0xFF, 0xD8};
constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kQoi[] = {'q', 'o', 'i', 'f'};
constexpr uint8_t kQoix[] = {'q', 'o', 'i', 'x'};
constexpr uint8_t kSqz[] = {0xA5};

const Format kFormats[] = {
    {kJpeg, sizeof kJpeg, jpegPixels}, {kPng, sizeof kPng, pngPixels}, {kQoi, sizeof kQoi, qoiPixels},
    {kQoix, sizeof kQoix, qoiPixels},  {kSqz, sizeof kSqz, sqzPixels},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Format& format = kFormats[FUZZ_FORMAT];
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < format.signatureLength) bytes.resize(format.signatureLength);
    std::memcpy(bytes.data(), format.signature, format.signatureLength);
    if (format.declaredPixels(bytes) > kMaxFuzzPixels) return 0;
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
