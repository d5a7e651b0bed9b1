// The TIFF block of an EXIF segment:
//   "II" or "MM" (byte order), 42, offset of the first directory (IFD)
//   IFD: entry count (16 bits), entries of 12 bytes (tag, type, count, value or offset), offset of
//   the next IFD (0 ends the chain)
// Read here: XResolution (282) and YResolution (283), rationals at an offset; ResolutionUnit (296),
// 16 bits at the start of the value field. The chain is followed for at most kMaxDirectories
// directories, and every offset is checked against the block, so a cycle or a wild offset ends
// the walk instead of looping or reading outside.

#include "ravix/glue/resolution.h"

#include "mivra/core/binrange.h"

namespace ravix {

namespace {

constexpr int kMaxDirectories = 16;
constexpr uint16_t kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296;
constexpr int kUnitInch = 2, kUnitCentimetre = 3;
constexpr float kDefaultResolution = 72;

float perCentimetreToDpi(float v) { return v * 100.0f / kInchesPerMetre; }

struct TiffReader {
    const uint8_t* data;
    size_t length;
    bool bigEndian;

    bool fits(uint64_t offset, uint64_t bytes) const { return offset <= length && bytes <= length - offset; }
    uint16_t u16(size_t at) const {
        return bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at] | data[at + 1] << 8);
    }
    uint32_t u32(size_t at) const {
        return mivra::loadUint32(data + at, bigEndian ? mivra::Endian::big : mivra::Endian::little);
    }
    // A rational at `offset`; 0 when it does not fit or its denominator is 0.
    float rational(uint32_t offset) const {
        if (!fits(offset, 8)) return 0;
        const uint32_t numerator = u32(offset), denominator = u32(offset + 4);
        return denominator == 0 ? 0 : float(double(numerator) / double(denominator));
    }
};

} // namespace

void applyPngPhys(Resolution& r, uint32_t x, uint32_t y, int unit) {
    if (x == 0 || y == 0) return;
    r.aspect = float(x) / float(y);
    if (unit == 1) {
        r.xDpi = float(x) / kInchesPerMetre;
        r.yDpi = float(y) / kInchesPerMetre;
    } else {
        r.xDpi = r.yDpi = -1;
    }
}

void applyJfif(Resolution& r, const uint8_t* p, size_t length) {
    if (length < 7) return;
    const int units = p[2];
    const uint32_t x = uint32_t(p[3] << 8 | p[4]), y = uint32_t(p[5] << 8 | p[6]);
    if (x == 0 || y == 0) return;
    r.aspect = float(x) / float(y);
    if (units == 1) {
        r.xDpi = float(x), r.yDpi = float(y);
    } else if (units == 2) {
        r.xDpi = perCentimetreToDpi(float(x)), r.yDpi = perCentimetreToDpi(float(y));
    } else if (units == 0) {
        r.xDpi = r.yDpi = -1;
    }
}

bool applyExif(Resolution& r, const uint8_t* tiff, size_t length) {
    if (length < 8) return false;
    TiffReader t{tiff, length, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        t.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return false;
    if (t.u16(2) != 42) return false;
    uint32_t offset = t.u32(4);
    if (offset != 0 && !t.fits(offset, 2)) return false;

    float x = kDefaultResolution, y = kDefaultResolution;
    int unit = kUnitInch;
    for (int directory = 0; offset != 0 && directory < kMaxDirectories; ++directory) {
        if (!t.fits(offset, 2)) break;
        const uint32_t entries = t.u16(offset);
        if (!t.fits(uint64_t(offset) + 2, uint64_t(entries) * 12 + 4)) break;
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t entry = offset + 2 + size_t(i) * 12;
            const uint16_t tag = t.u16(entry);
            if (tag == kTagXResolution) x = t.rational(t.u32(entry + 8));
            else if (tag == kTagYResolution) y = t.rational(t.u32(entry + 8));
            else if (tag == kTagResolutionUnit) unit = t.u16(entry + 8);
        }
        offset = t.u32(offset + 2 + size_t(entries) * 12);
    }
    if (unit != kUnitInch && unit != kUnitCentimetre) return true;
    if (x <= 0 || y <= 0) return true; // zero or unreadable: unknown, nothing to divide by
    r.aspect = x / y;
    if (unit == kUnitInch)
        r.xDpi = x, r.yDpi = y;
    else
        r.xDpi = perCentimetreToDpi(x), r.yDpi = perCentimetreToDpi(y);
    return true;
}

} // namespace ravix
