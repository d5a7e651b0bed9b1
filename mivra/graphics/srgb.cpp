#include "mivra/graphics/srgb.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

// The smallest float not below x.
float floatAtLeast(double x) {
    float f = float(x);
    if (double(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

SRGBTables buildTables() {
    SRGBTables t;
    for (int code = 0; code < 256; ++code) {
        t.toLinear[code] = float(srgbToLinear(code / 255.0));
        t.toUnit[code] = float(code) / 255.0f;
    }
    // starts[k]: the least float that rounds to code k or above (its interval begins halfway
    // between codes k - 1 and k).
    float starts[257];
    starts[0] = 0;
    for (int k = 1; k < 256; ++k) starts[k] = floatAtLeast(srgbToLinear((k - 0.5) / 255.0));
    starts[256] = std::numeric_limits<float>::infinity();

    int code = 0;
    for (int b = 0; b < SRGBTables::kBuckets; ++b) {
        uint32_t lowBits = SRGBTables::kLowestBits + (uint32_t(b) << 15);
        uint32_t highBits = lowBits + (1u << 15);
        float low, high;
        std::memcpy(&low, &lowBits, 4);
        std::memcpy(&high, &highBits, 4);
        while (low >= starts[code + 1]) ++code;
        // A step inside the bucket shares its high bits; none is a step past every low 15 bits.
        uint32_t stepBits = 0x8000;
        if (starts[code + 1] < high) {
            std::memcpy(&stepBits, &starts[code + 1], 4);
            stepBits -= lowBits;
        }
        t.bucket[b] = uint32_t(code + 1) << 16 | stepBits;
        fatalUnless(code + 2 > 256 || starts[code + 2] >= high, "sRGB table: two code steps in one bucket");
    }
    return t;
}

} // namespace

const SRGBTables& srgbTables() {
    static const SRGBTables tables = buildTables();
    return tables;
}

} // namespace mivra
