#pragma once
// Picture signatures and the sizes their headers declare, read the way each decoder reads them, so
// fuzz targets can skip pictures larger than kMaxFuzzPixels: decoding them is legitimate but takes
// seconds and gigabytes, which would only measure the fuzzer's patience (and time out under load).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzzpictures {

constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 18;

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct Format {
    const uint8_t* signature;
    size_t signatureLength;
    // Declared width × height, or 0 when the input is too short to tell.
    uint64_t (*declaredPixels)(const std::vector<uint8_t>& bytes);
};

inline uint64_t qoiPixels(const std::vector<uint8_t>& b) { return b.size() < 12 ? 0 : uint64_t(be32(&b[4])) * be32(&b[8]); }
inline uint64_t pngPixels(const std::vector<uint8_t>& b) { return b.size() < 24 ? 0 : uint64_t(be32(&b[16])) * be32(&b[20]); }
inline uint64_t sqzPixels(const std::vector<uint8_t>& b) {
    if (b.size() < 5) return 0;
    const uint64_t w = (uint64_t(b[1]) << 8 | b[2]) + 1, h = (uint64_t(b[3]) << 8 | b[4]) + 1;
    return w * h;
}
// The largest height × width of anything that looks like a start-of-frame marker: the decoder
// resynchronises past damaged segments, so the first one found by walking may not be the one used.
inline uint64_t jpegPixels(const std::vector<uint8_t>& b) {
    uint64_t largest = 0;
    for (size_t at = 0; at + 9 <= b.size(); ++at) {
        const uint8_t marker = b[at + 1];
        const bool frame = b[at] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) largest = std::max(largest, (uint64_t(b[at + 5]) << 8 | b[at + 6]) * (uint64_t(b[at + 7]) << 8 | b[at + 8]));
    }
    return largest;
}

inline constexpr uint8_t kJpeg[] = {0xFF, 0xD8};
inline constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr uint8_t kQoi[] = {'q', 'o', 'i', 'f'};
inline constexpr uint8_t kQoix[] = {'q', 'o', 'i', 'x'};
inline constexpr uint8_t kSqz[] = {0xA5};

// In the order of the loaders' FUZZ_FORMAT index.
inline const Format kFormats[] = {
    {kJpeg, sizeof kJpeg, jpegPixels}, {kPng, sizeof kPng, pngPixels}, {kQoi, sizeof kQoi, qoiPixels},
    {kQoix, sizeof kQoix, qoiPixels},  {kSqz, sizeof kSqz, sqzPixels},
};

// True when the bytes start with a known signature whose header declares more than the cap.
inline bool tooLargeToFuzz(const std::vector<uint8_t>& bytes) {
    for (const Format& f : kFormats)
        if (bytes.size() >= f.signatureLength && std::memcmp(bytes.data(), f.signature, f.signatureLength) == 0 &&
            f.declaredPixels(bytes) > kMaxFuzzPixels)
            return true;
    return false;
}

} // namespace fuzzpictures
