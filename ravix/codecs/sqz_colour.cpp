/*
 * Turns decoded SQZ coefficient planes into 8-bit pixels. planesToPixels picks the colour mode
 * once and hands the picture to picturePixels, which calls toRgb for each pixel with the mode
 * fixed at compile time; colourToRgb does the same for a single pixel. Grey, YCoCg-R and the fixed
 * matrix give bytes directly in integer arithmetic. Oklab cubes three LMS values and maps linear
 * light to sRGB through a 65536-entry table, built once on first use by interpolating the
 * 512-entry table.
 */
#include "ravix/codecs/sqz_colour.h"

#include <algorithm>

#include "ravix/codecs/sqz_layout.h"

namespace ravix::sqz {

// Read only by linearToSrgb at index (v × 511) >> 16 and the entry after it, so the 512 entries
// span linear light 0..65535.
const uint8_t SQZ_linear_to_sRGB[512] = {
      0,   6,  13,  18,  22,  25,  28,  31,  34,  36,  38,  40,  42,  44,  46,  48,
     50,  51,  53,  54,  56,  57,  59,  60,  61,  62,  64,  65,  66,  67,  69,  70,
     71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,
     86,  87,  88,  89,  90,  91,  91,  92,  93,  94,  95,  95,  96,  97,  98,  98,
     99, 100, 101, 101, 102, 103, 103, 104, 105, 106, 106, 107, 108, 108, 109, 110,
    110, 111, 111, 112, 113, 113, 114, 115, 115, 116, 116, 117, 118, 118, 119, 119,
    120, 121, 121, 122, 122, 123, 123, 124, 125, 125, 126, 126, 127, 127, 128, 128,
    129, 129, 130, 130, 131, 132, 132, 133, 133, 134, 134, 135, 135, 136, 136, 137,
    137, 138, 138, 139, 139, 140, 140, 140, 141, 141, 142, 142, 143, 143, 144, 144,
    145, 145, 146, 146, 147, 147, 147, 148, 148, 149, 149, 150, 150, 151, 151, 151,
    152, 152, 153, 153, 154, 154, 154, 155, 155, 156, 156, 156, 157, 157, 158, 158,
    159, 159, 159, 160, 160, 161, 161, 161, 162, 162, 163, 163, 163, 164, 164, 165,
    165, 165, 166, 166, 166, 167, 167, 168, 168, 168, 169, 169, 169, 170, 170, 171,
    171, 171, 172, 172, 172, 173, 173, 174, 174, 174, 175, 175, 175, 176, 176, 176,
    177, 177, 177, 178, 178, 179, 179, 179, 180, 180, 180, 181, 181, 181, 182, 182,
    182, 183, 183, 183, 184, 184, 184, 185, 185, 185, 186, 186, 186, 187, 187, 187,
    188, 188, 188, 189, 189, 189, 190, 190, 190, 191, 191, 191, 192, 192, 192, 193,
    193, 193, 193, 194, 194, 194, 195, 195, 195, 196, 196, 196, 197, 197, 197, 198,
    198, 198, 198, 199, 199, 199, 200, 200, 200, 201, 201, 201, 201, 202, 202, 202,
    203, 203, 203, 204, 204, 204, 204, 205, 205, 205, 206, 206, 206, 206, 207, 207,
    207, 208, 208, 208, 208, 209, 209, 209, 210, 210, 210, 210, 211, 211, 211, 212,
    212, 212, 212, 213, 213, 213, 214, 214, 214, 214, 215, 215, 215, 215, 216, 216,
    216, 217, 217, 217, 217, 218, 218, 218, 218, 219, 219, 219, 220, 220, 220, 220,
    221, 221, 221, 221, 222, 222, 222, 222, 223, 223, 223, 224, 224, 224, 224, 225,
    225, 225, 225, 226, 226, 226, 226, 227, 227, 227, 227, 228, 228, 228, 228, 229,
    229, 229, 229, 230, 230, 230, 230, 231, 231, 231, 231, 232, 232, 232, 232, 233,
    233, 233, 233, 234, 234, 234, 234, 235, 235, 235, 235, 236, 236, 236, 236, 237,
    237, 237, 237, 238, 238, 238, 238, 239, 239, 239, 239, 239, 240, 240, 240, 240,
    241, 241, 241, 241, 242, 242, 242, 242, 243, 243, 243, 243, 243, 244, 244, 244,
    244, 245, 245, 245, 245, 246, 246, 246, 246, 246, 247, 247, 247, 247, 248, 248,
    248, 248, 249, 249, 249, 249, 249, 250, 250, 250, 250, 251, 251, 251, 251, 251,
    252, 252, 252, 252, 253, 253, 253, 253, 253, 254, 254, 254, 254, 255, 255, 255,};

namespace {

uint8_t clampByte(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// Linear light in 1/65536 to an sRGB byte, interpolating the table.
uint8_t linearToSrgb(int64_t v) {
    if (v <= 0) return 0;
    // Keeps i + 1 inside the table: v = 65534 gives t = 33487874 and i = 510, so the highest entry
    // read is 511.
    if (v > 65534) return 255;
    // f is the 16-bit fraction between two entries; for v = 32768, t = 16744448, so i = 255 and f
    // = 0x8000, halfway between entries 255 and 256.
    const int64_t t = v * 511, i = t >> 16, f = t & 0xFFFF;
    const int lo = SQZ_linear_to_sRGB[i], hi = SQZ_linear_to_sRGB[i + 1];
    return clampByte(lo + (((hi - lo) * f) >> 16));
}

// With v in 1/65536, v³ is in 2^-48, and the shift brings it back to 1/65536; v = 65536 (1.0)
// gives 2^48 >> 32 = 65536.
int64_t cube(int64_t v) { return (v * v * v) >> 32; }

// linearToSrgb of every value it distinguishes (0 .. 65535), made once from it: a picture's
// three conversions a pixel become one load each.
struct SrgbTable {
    uint8_t bytes[65536];
    SrgbTable() {
        for (int64_t v = 0; v < 65536; ++v) bytes[v] = linearToSrgb(v);
    }
    // Clamps before indexing, so any int64 input maps to a byte without reading outside the array.
    uint8_t operator()(int64_t v) const { return v <= 0 ? 0 : v > 65535 ? 255 : bytes[v]; }
};

const SrgbTable& srgbTable() {
    // A function-local static, so the 64 KiB table is filled on the first call only; C++
    // guarantees that concurrent first calls initialise it once.
    static const SrgbTable table;
    return table;
}

// One pixel in a colour mode known at compile time, so that the loop over a picture holds no
// switch and inlines the conversion.
template <int Mode>
inline void toRgb(int p0, int p1, int p2, uint8_t rgb[3], const SrgbTable& toSrgb) {
    if constexpr (Mode == ModeYCoCgR) {
        // Here p0 is Y offset by -128, p1 is Co and p2 is Cg; with all three 0 the pixel is 128,
        // 128, 128, and p1 = 10 gives t = 128, b = 123, r = 133.
        const int t = p0 + 128 - (p2 >> 1);
        const int g = p2 + t, b = t - (p1 >> 1), r = b + p1;
        rgb[0] = clampByte(r), rgb[1] = clampByte(g), rgb[2] = clampByte(b);
    } else if constexpr (Mode == ModeOklab) {
        // L in 1/4096 offset by -2048, a and b in 1/4096; LMS in 1/65536 before cubing.
        const int64_t L = int64_t(p0 + 2048) * 16, a = p1, bb = p2;
        const int64_t l = cube(L + ((25974 * a + 14143 * bb) >> 12));
        const int64_t m = cube(L + ((-6918 * a - 4185 * bb) >> 12));
        const int64_t s = cube(L + ((-5864 * a - 84638 * bb) >> 12));
        rgb[0] = toSrgb((267169 * l - 216771 * m + 15137 * s) >> 16);
        rgb[1] = toSrgb((-83127 * l + 171030 * m - 22368 * s) >> 16);
        rgb[2] = toSrgb((-275 * l - 46099 * m + 111909 * s) >> 16);
    } else { // fixed matrix
        const int64_t h = p0 + 221;
        rgb[0] = clampByte((33779 * h + 19051 * int64_t(p2) - 52830 * int64_t(p1)) >> 16);
        rgb[1] = clampByte((41184 * h + 8188 * int64_t(p1) - 50317 * int64_t(p2)) >> 16);
        rgb[2] = clampByte((38182 * h + 37906 * int64_t(p1) + 37420 * int64_t(p2)) >> 16);
    }
}

template <int Mode>
void picturePixels(const int16_t* const planes[3], uint32_t count, uint8_t* out) {
    const SrgbTable& table = srgbTable();
    // out advances three bytes per pixel, so it must hold 3 × count bytes; the three planes are
    // read at the same index.
    for (uint32_t i = 0; i < count; ++i, out += 3) toRgb<Mode>(planes[0][i], planes[1][i], planes[2][i], out, table);
}

} // namespace

void colourToRgb(int mode, int p0, int p1, int p2, uint8_t rgb[3]) {
    switch (mode) {
    case ModeYCoCgR: toRgb<ModeYCoCgR>(p0, p1, p2, rgb, srgbTable()); break;
    case ModeOklab: toRgb<ModeOklab>(p0, p1, p2, rgb, srgbTable()); break;
    // Every other mode, ModeGrey included, takes the fixed-matrix path here.
    default: toRgb<ModeFixedMatrix>(p0, p1, p2, rgb, srgbTable()); break;
    }
}

void planesToPixels(int mode, const int16_t* const planes[3], uint32_t count, uint8_t* out) {
    switch (mode) {
    case ModeGrey:
        // Grey writes one byte per pixel, the coefficient offset by 128 and clamped to 0..255.
        for (uint32_t i = 0; i < count; ++i) out[i] = clampByte(planes[0][i] + 128);
        break;
    case ModeYCoCgR: picturePixels<ModeYCoCgR>(planes, count, out); break;
    case ModeOklab: picturePixels<ModeOklab>(planes, count, out); break;
    default: picturePixels<ModeFixedMatrix>(planes, count, out); break;
    }
}

} // namespace ravix::sqz
