// SQZ decoding. Rounds r = 0, 1, 2, ... visit the bands in a fixed order (sqz_layout.h); a band
// starts in its round (its list of coefficients in scan order, then 4 bits of maximum bit-plane)
// and then gets one bit-plane pass per round until its bit-plane reaches 0:
//
//   sorting     sign bit, then an interleaved Elias-gamma count n (n = 1; while a 0 bit comes,
//               n = 2n + next bit; a 1 bit ends it): the coefficient n - 1 entries after the
//               cursor becomes significant. A count past the end of the list ends the sorting.
//   refinement  one bit per coefficient that was already significant.
//
// A coefficient holds its sign in bit 0 and its magnitude in bits 1..15 while decoding. When the
// data ends, what was read stands; significant coefficients get the middle of the range their
// undecoded bits leave open. Then the inverse wavelet and the colour mode make the pixels.

#include "ravix/codecs/sqz.h"

#include <cstdlib>
#include <cstring>

#include "ravix/codecs/sqz_colour.h"
#include "ravix/codecs/sqz_layout.h"
#include "ravix/codecs/sqz_scan.h"
#include "ravix/codecs/sqz_wavelet.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

using namespace sqz;

namespace {

struct BandState {
    BandInfo info;
    uint32_t* insignificant = nullptr; // in scan order
    uint32_t* significant = nullptr;   // [0, settled) from earlier passes, then this pass's new ones
    uint32_t insignificantCount = 0;
    uint32_t settled = 0;
    uint32_t fresh = 0;
    int maxBitPlane = 0;
    int bitPlane = 0;
    bool started = false;
};

// Largest gamma count worth keeping: anything past a band's size ends the sorting pass.
constexpr uint32_t kGammaCap = 1u << 30;

struct Decoder {
    BitReader in;
    uint16_t* planes[3] = {};
    uint32_t* lists = nullptr; // every band's two lists, in one block
    BandState bands[kMaxBands];
    int bandCount = 0;

    ~Decoder() {
        std::free(lists);
        for (uint16_t* p : planes) std::free(p);
    }

    // One bit-plane pass at the band's current bit-plane; false when the data ran out.
    bool pass(BandState& b) {
        const int p = b.bitPlane;
        if (p <= 0) return true;
        if (b.insignificantCount > 0) {
            uint32_t* list = b.insignificant;
            const uint32_t count = b.insignificantCount;
            uint32_t cursor = 0, kept = 0;
            // Selected entries leave the list; the ones skipped move down to close the gap.
            auto select = [&](uint32_t n, int sign) {
                if (n - 1 >= count - cursor) return false;
                const uint32_t target = cursor + n - 1;
                std::memmove(list + kept, list + cursor, (target - cursor) * sizeof(uint32_t));
                kept += target - cursor;
                const uint32_t element = list[target];
                planes[b.info.plane][element] |= uint16_t(sign | 1 << p);
                b.significant[b.settled + b.fresh++] = element;
                cursor = target + 1;
                return true;
            };
            while (!in.exhausted()) {
                const int sign = in.bit();
                if (in.exhausted()) {
                    select(1, sign);
                    break;
                }
                uint32_t n = 1;
                bool complete = false, cut = false;
                while (!in.exhausted()) {
                    if (in.bit()) {
                        complete = true;
                        break;
                    }
                    if (in.exhausted()) {
                        cut = true; // right after a 0 bit: nothing more happens
                        break;
                    }
                    const uint32_t next = in.bit();
                    n = n < kGammaCap ? 2 * n + next : n;
                }
                if (cut) break;
                if (!select(n, sign) && complete) break;
                if (!complete) break;
            }
            std::memmove(list + kept, list + cursor, (count - cursor) * sizeof(uint32_t));
            b.insignificantCount = kept + (count - cursor);
        }
        for (uint32_t i = 0; i < b.settled && !in.exhausted(); ++i)
            if (in.bit()) planes[b.info.plane][b.significant[i]] |= uint16_t(1 << p);
        if (in.exhausted()) return false;
        b.settled += b.fresh;
        b.fresh = 0;
        b.bitPlane = p - 1;
        return true;
    }

    // The list in scan order and the maximum bit-plane; false when the data ran out first.
    bool start(BandState& b, int scanOrder) {
        const size_t size = size_t(b.info.width) * b.info.height;
        scanBand(scanOrder, b.info.width, b.info.height, b.info.origin, b.info.stride, b.insignificant);
        b.insignificantCount = uint32_t(size);
        b.started = true;
        if (!in.has(kMaxBitPlaneBits)) {
            b.maxBitPlane = b.bitPlane = -1;
            return false;
        }
        b.maxBitPlane = b.bitPlane = int(in.bits(kMaxBitPlaneBits));
        return true;
    }

    // Ends when every band is done or the data runs out.
    void decodeCoefficients(int scanOrder) {
        for (int round = 0;; ++round) {
            if (in.exhausted()) return;
            bool finished = true;
            for (int i = 0; i < bandCount; ++i) {
                BandState& b = bands[i];
                if (b.info.startRound > round) {
                    finished = false;
                    continue;
                }
                if (b.info.startRound == round && !start(b, scanOrder)) return;
                if ((b.info.startRound == round || b.bitPlane != 0) && !pass(b)) return;
                if (b.bitPlane != 0) finished = false;
            }
            if (finished) return;
        }
    }

    // Middle of the range that the undecoded bits leave open.
    void midpointFill() {
        for (int i = 0; i < bandCount; ++i) {
            const BandState& b = bands[i];
            if (!b.started || b.maxBitPlane <= 0 || b.bitPlane <= 1) continue;
            const uint16_t fill = uint16_t((1 << b.bitPlane) - 2);
            for (uint32_t k = 0; k < b.settled; ++k) planes[b.info.plane][b.significant[k]] |= fill;
        }
    }
};

void describe(const Params& p, SQZ_image_descriptor_t* d) {
    if (d == nullptr) return;
    d->colorMode = p.colourMode;
    d->scanOrder = p.scanOrder;
    d->width = p.width;
    d->height = p.height;
    d->levels = uint64_t(p.levels);
    d->numPlanes = uint64_t(planesFor(p.colourMode));
    d->subsampling = p.chromaDelay;
}

} // namespace

int SQZ_decode(const void* source, void* destination, size_t sourceSize, size_t* destinationSize,
               SQZ_image_descriptor_t* descriptor) {
    if (source == nullptr || destinationSize == nullptr || (destination == nullptr && *destinationSize != 0))
        return SQZ_BAD_ARGUMENTS;
    if (sourceSize < size_t(kMinSourceBytes)) return SQZ_BAD_ARGUMENTS;
    // Bits are counted in 64 bits; a stream past 2^61 bytes cannot exist in memory anyway.
    Decoder d;
    d.in.bytes = static_cast<const uint8_t*>(source);
    d.in.limit = uint64_t(sourceSize) * 8;
    Params p;
    if (!readHeader(d.in, p)) return SQZ_BAD_ARGUMENTS;
    describe(p, descriptor);
    if (!paramsSupported(p)) return SQZ_UNSUPPORTED;

    const int planeCount = planesFor(p.colourMode);
    const size_t pixels = size_t(p.width) * p.height;
    const size_t needed = pixels * size_t(planeCount);
    if (*destinationSize < needed) {
        *destinationSize = needed;
        return SQZ_BUFFER_TOO_SMALL;
    }

    for (int i = 0; i < planeCount; ++i) {
        d.planes[i] = static_cast<uint16_t*>(mivra::tryCalloc(pixels, sizeof(uint16_t)));
        if (d.planes[i] == nullptr) return SQZ_OUT_OF_MEMORY;
    }
    // The bands of each plane tile it, so the lists take two entries per coefficient.
    d.lists = static_cast<uint32_t*>(mivra::tryMalloc(needed * 2 * sizeof(uint32_t)));
    if (d.lists == nullptr) return SQZ_OUT_OF_MEMORY;
    BandInfo layout[kMaxBands];
    d.bandCount = layoutBands(p, layout);
    size_t offset = 0;
    for (int i = 0; i < d.bandCount; ++i) {
        d.bands[i].info = layout[i];
        d.bands[i].insignificant = d.lists + offset;
        d.bands[i].significant = d.lists + needed + offset;
        offset += size_t(layout[i].width) * layout[i].height;
    }

    d.decodeCoefficients(p.scanOrder);
    d.midpointFill();

    int16_t* scratch = static_cast<int16_t*>(mivra::tryMalloc(p.width * sizeof(int16_t)));
    if (scratch == nullptr) return SQZ_OUT_OF_MEMORY;
    int16_t* coefficients[3] = {};
    for (int i = 0; i < planeCount; ++i) {
        // Sign and magnitude to two's complement, in place.
        uint16_t* stored = d.planes[i];
        int16_t* signedPlane = reinterpret_cast<int16_t*>(stored);
        for (size_t k = 0; k < pixels; ++k) {
            const int magnitude = stored[k] >> 1;
            signedPlane[k] = int16_t((stored[k] & 1) ? -magnitude : magnitude);
        }
        inverseWavelet(signedPlane, p.width, p.height, p.levels, scratch);
        coefficients[i] = signedPlane;
    }
    std::free(scratch);
    planesToPixels(p.colourMode, coefficients, uint32_t(pixels), static_cast<uint8_t*>(destination));
    return SQZ_OK;
}

} // namespace ravix
