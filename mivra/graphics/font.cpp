// Font layout, the glyph cache and text drawing; see font.h.
//
// The font's vertical metrics and advance widths come straight from its hhea and hmtx tables
// (read here, bounds-checked); kerning, glyph boxes and rasterisation are stb_truetype's.

#include "mivra/graphics/font.h"

#include <stb/stb_truetype.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/outofmemory.h"
#include "mivra/core/threadlocal.h"
#include "mivra/graphics/coords.h"
#include "mivra/graphics/utf8.h"

namespace mivra {

namespace {

// Glyph boxes stay within +-2^29, so their widths and heights (and box2i's own arithmetic on them)
// fit an int.
int32_t clampCoord(int64_t v) {
    constexpr int64_t kLimit = int64_t(1) << 29;
    return int32_t(std::clamp<int64_t>(v, -kLimit, kLimit));
}

// Walks the tree depth-first and frees only the bitmaps its entries point to; an internal node
// with n keys has n + 1 children, hence the `<=`.
template <typename Node>
void freeBitmaps(Node* node) {
    if (node == nullptr) return;
    for (int i = 0; i < node->numKeys; ++i) std::free(node->keyValues[i].value.pixels);
    if (!node->isLeaf)
        for (int i = 0; i <= node->numKeys; ++i) freeBitmaps(node->children[i]);
}

// Thread-local so that two fonts rasterising at once on different pool workers, each under its own
// mutex, never see each other's refusals.
MIVRA_THREAD_LOCAL bool rasterAllocationRefused = false;

} // namespace

// Returns the refusal to the rasteriser as null, which then leaves the glyph blank, and records it
// for requestGlyph to check.
void* glyphRasterAllocate(size_t bytes) {
    void* block = tryMalloc(bytes);
    if (block == nullptr) rasterAllocationRefused = true;
    return block;
}

GlyphCache::~GlyphCache() { freeBitmaps(tree_.root); }

ImageRef<L8> GlyphCache::requestGlyph(GlyphKey key, int width, int height) {
    // These are the same limits fillText checks, so a zero-area glyph allocates nothing. A NaN
    // scale or shift fails every comparison in the next test and is rejected as well.
    if (width <= 0 || height <= 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) return ImageRef<L8>{};
    // A scale that is not a sensible positive number (a negative or vanishing font size) or a
    // shift that is not a small sub-pixel offset turns the rasteriser's edges into NaN.
    if (!(key.scale >= 1e-6f && key.scale < 1e6f) || !(std::fabs(key.xShift) <= 2.0f) ||
        !(std::fabs(key.yShift) <= 2.0f))
        return ImageRef<L8>{};
    Entry entry;
    // On a hit, the stored width and height are returned, whatever was asked for; fillText skips a
    // view whose size differs from its glyph box.
    if (auto* found = tree_.findKeyValue(key)) {
        entry = found->value;
    } else {
        // Zeroed first: the rasteriser leaves a glyph without contours untouched.
        auto* pixels = static_cast<uint8_t*>(checkedCalloc(size_t(width) * size_t(height), 1));
        // Cleared just before the call, so only allocations made by this rasterisation can set it.
        rasterAllocationRefused = false;
        // The stride is `width` bytes, and the same scale is used on both axes; the returned
        // view's pitch matches this stride.
        stbtt_MakeCodepointBitmapSubpixel(fontInfo_, pixels, width, height, width, key.scale, key.scale, key.xShift,
                                          key.yShift, int(key.ch));
        entry = Entry{pixels, width, height};
        // A glyph left blank for want of memory must not stay in the cache.
        if (rasterAllocationRefused) {
            std::free(pixels);
            outOfMemory();
        }
        // If the insert throws, the fresh bitmap is freed and the exception passes on, so nothing
        // leaks and nothing is cached.
        try {
            tree_.insert(key, entry);
        } catch (...) {
            std::free(pixels);
            throw;
        }
        // Counts misses only; a hit never reaches this line.
        ++rasterised_;
    }
    return ImageRef<L8>{entry.width, entry.height, entry.width, reinterpret_cast<L8*>(entry.pixels)};
}

// `fontInfo_` is declared before `glyphCache_`, so the pointer handed to the cache is already set
// when the cache is built.
Font::Font(std::span<const uint8_t> fontData) : fontData_(fontData), fontInfo_(mallocNew<stbtt_fontinfo>()),
                                                glyphCache_(fontInfo_) {
    // Empty data yields offset -1, which fails the check below without reading any bytes.
    const int offset = fontData.empty() ? -1 : stbtt_GetFontOffsetForIndex(fontData.data(), 0);
    fatalUnless(offset >= 0 && stbtt_InitFont(fontInfo_, fontData.data(), offset) != 0, "unreadable TrueType font");
    const size_t hhea = size_t(fontInfo_->hhea);
    // hhea's ascender, descender and numberOfHMetrics sit at byte offsets 4, 6 and 34, so 36 bytes
    // cover every field read below.
    fatalUnless(fontInfo_->hhea > 0 && hhea + 36 <= fontData.size(), "TrueType font without a complete hhea table");
    // TrueType integers are big-endian.
    auto read16 = [&](size_t at) { return uint16_t((fontData[at] << 8) | fontData[at + 1]); };
    ascent_ = int16_t(read16(hhea + 4));
    descent_ = int16_t(read16(hhea + 6));
    longHorizontalMetrics_ = read16(hhea + 34);
    // This keeps `ascent_ - descent_` positive, so scaleForPixelHeight never divides by zero or
    // flips its sign.
    fatalUnless(ascent_ > descent_, "TrueType font without vertical extent");
    // tabulateKerning reads `tabled_[c].glyph`, so this table must be filled first.
    for (char32_t c = 0; c < kTabled; ++c) tabled_[c] = lookUpMetrics(c);
    try {
        tabulateKerning();
        mutex_.lazyThreadSafeInitialization();
    } catch (...) { // out of memory: no destructor runs for a construction cut short
        std::free(tabledKerning_);
        destroyFree(fontInfo_);
        throw;
    }
}

Font::~Font() {
    mutex_.destroy();
    std::free(tabledKerning_);
    destroyFree(fontInfo_);
}

Font::GlyphMetrics Font::lookUpMetrics(char32_t c) const {
    GlyphMetrics m;
    m.glyph = stbtt_FindGlyphIndex(fontInfo_, int(c));
    m.hasBox = stbtt_GetGlyphBox(fontInfo_, m.glyph, &m.x0, &m.y0, &m.x1, &m.y1) != 0;
    m.advance = advanceWidth(m.glyph);
    return m;
}

// The legacy kern table's pairs among the tabled code points. stb_truetype prefers GPOS
// kerning when a font has it; such a font keeps asking stb_truetype.
void Font::tabulateKerning() {
    if (fontInfo_->gpos != 0) return;
    // Zeroed, so any pair absent from the kern table kerns by 0. The table holds 256 × 256 × 2
    // bytes, 128 KiB.
    tabledKerning_ = static_cast<int16_t*>(checkedCalloc(size_t(kTabled) * kTabled, sizeof(int16_t)));
    const int count = stbtt_GetKerningTableLength(fontInfo_);
    if (count <= 0) return;
    auto* pairs = static_cast<stbtt_kerningentry*>(checkedMalloc(size_t(count) * sizeof(stbtt_kerningentry)));
    // Fewer than `count` pairs may be read; only `read` is used below.
    const int read = stbtt_GetKerningTable(fontInfo_, pairs, count);
    // Code points by glyph: the first code point of each glyph, and the next one with the same glyph.
    const int glyphs = std::max(fontInfo_->numGlyphs, 1);
    // `pairs` is freed before outOfMemory. If that throws, the constructor's handler frees
    // `tabledKerning_`.
    auto* firstCode = static_cast<int16_t*>(tryMalloc(size_t(glyphs) * sizeof(int16_t)));
    if (firstCode == nullptr) {
        std::free(pairs);
        outOfMemory();
    }
    std::fill(firstCode, firstCode + glyphs, int16_t(-1));
    int16_t nextCode[kTabled];
    // Runs downwards so that each glyph's list comes out ascending. For example, if codes 32 and
    // 160 share glyph g, then firstCode[g] = 32, nextCode[32] = 160 and nextCode[160] = -1.
    for (int c = int(kTabled) - 1; c >= 0; --c) {
        const int g = tabled_[c].glyph;
        nextCode[c] = -1;
        if (g < 0 || g >= glyphs) continue;
        nextCode[c] = firstCode[g];
        firstCode[g] = int16_t(c);
    }
    auto codes = [&](int glyph) { return glyph >= 0 && glyph < glyphs ? firstCode[glyph] : int16_t(-1); };
    // Each glyph pair fills every tabled code pair mapping to those glyphs. A later entry for the
    // same cell overwrites an earlier one.
    for (int i = 0; i < read; ++i)
        for (int a = codes(pairs[i].glyph1); a >= 0; a = nextCode[a])
            for (int b = codes(pairs[i].glyph2); b >= 0; b = nextCode[b])
                tabledKerning_[a * int(kTabled) + b] = int16_t(pairs[i].advance);
    std::free(firstCode);
    std::free(pairs);
}

int Font::kernAdvance(char32_t first, char32_t second) const {
    // The table is row-major by first code point.
    if (tabledKerning_ != nullptr && first < kTabled && second < kTabled) return tabledKerning_[first * kTabled + second];
    return stbtt_GetCodepointKernAdvance(fontInfo_, int(first), int(second));
}

float Font::advanceWidth(int glyph) const {
    if (longHorizontalMetrics_ == 0 || fontInfo_->hmtx <= 0) return 0;
    // Each hmtx record is 4 bytes: advance, then left side bearing. Glyphs past numberOfHMetrics
    // reuse the last record's advance.
    const size_t entry = size_t(std::min(glyph, longHorizontalMetrics_ - 1));
    const size_t at = size_t(fontInfo_->hmtx) + 4 * entry;
    // A record past the end of the data gives advance 0 rather than an out-of-bounds read.
    if (at + 2 > fontData_.size()) return 0;
    return float(uint16_t((fontData_[at] << 8) | fontData_[at + 1]));
}

float Font::getHeightOfx(float fontSizePx) const {
    const float scale = scaleForPixelHeight(fontSizePx);
    const int glyph = stbtt_FindGlyphIndex(fontInfo_, 'x');
    int x0, y0, x1, y1;
    // Glyph 0 is the missing glyph. The box's top, y1, is in font units with y pointing up.
    if (glyph == 0 || stbtt_GetGlyphBox(fontInfo_, glyph, &x0, &y0, &x1, &y1) == 0) return float(ascent_) * scale;
    return float(y1) * scale;
}

void Font::layout(std::string_view text, float fontSizePx, float letterSpacingPx, float penX, float penY,
                  LayoutCallback callback, void* context) const {
    if (text.empty() || !allFinite({fontSizePx, letterSpacingPx, penX, penY})) return;
    const float scale = scaleForPixelHeight(fontSizePx);
    const float fy = std::floor(penY);
    const int32_t iy = saturatingTrunc(fy);
    // Rounds to 1/8 pixel. For penY 10.3: fy = 10, 0.3 × 8 = 2.4, which rounds to 2, so the shift
    // is 0.25. A fraction of 0.95 gives 7.6, which rounds to 8, a shift of 1.0.
    const float yShift = std::round((penY - fy) * 8) / 8;
    size_t position = 0;
    char32_t previous = 0;
    // `index` counts code points, not bytes.
    for (int index = 0; position < text.size(); ++index) {
        const char32_t c = decodeUTF8(text, position);
        // Kerning applies only between consecutive code points, so the first has none.
        if (index > 0) penX += float(kernAdvance(previous, c)) * scale;
        if (!std::isfinite(penX)) return; // an absurd size ran the pen off the float range
        const float fx = std::floor(penX);
        const int32_t ix = saturatingTrunc(fx);
        const float xShift = std::round((penX - fx) * 8) / 8;
        const GlyphMetrics m = metrics(c);
        // A glyph without an outline gets an empty box at the pen.
        box2i box(ix, iy, ix, iy);
        if (m.hasBox) {
            // The y axis is flipped (font y up, image y down), so the top is -y1. Floor on the
            // minimum and ceil on the maximum make the box cover the whole outline. The sum is
            // formed in int64 and then clamped, so it cannot overflow.
            box = box2i(clampCoord(int64_t(ix) + saturatingFloor(float(m.x0) * scale + xShift)),
                        clampCoord(int64_t(iy) + saturatingFloor(float(-m.y1) * scale + yShift)),
                        clampCoord(int64_t(ix) + saturatingCeil(float(m.x1) * scale + xShift)),
                        clampCoord(int64_t(iy) + saturatingCeil(float(-m.y0) * scale + yShift)));
        }
        callback(context, GlyphPosition{index, uint32_t(c), box, scale, xShift, yShift});
        // Letter spacing follows every glyph, the last included, but only the pen moves, so no box
        // changes.
        penX += m.advance * scale + letterSpacingPx;
        previous = c;
    }
}

box2i Font::measureText(std::string_view text, float fontSizePx, float letterSpacingPx) const {
    box2i bounds;
    iterateCharacterPositions(text, fontSizePx, letterSpacingPx, 0, 0,
                              [&](const GlyphPosition& g) { bounds = bounds.expand(g.box); });
    return bounds;
}

namespace {

// Colour channels (c × K + old × (255 - K) + 128) >> 8 by coverage K; alpha := the colour's.
void blendGlyphRow(RGBA* row, const uint8_t* coverage, int count, RGBA colour) {
    const __m128i colour16 = _mm_setr_epi16(colour.r, colour.g, colour.b, colour.a, colour.r, colour.g, colour.b,
                                            colour.a);
    // Repeats each pixel's coverage byte across its four channels.
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i alphaBits = _mm_set1_epi32(int32_t(uint32_t(colour.a) << 24));
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    int i = 0;
    // Four pixels per pass; the scalar loop below handles the remainder with the same formula and
    // identical results.
    for (; i + 4 <= count; i += 4) {
        int32_t k4;
        // Copied with memcpy because `coverage` has no alignment.
        std::memcpy(&k4, coverage + i, 4);
        const __m128i k = _mm_shuffle_epi8(_mm_cvtsi32_si128(k4), spread);
        __m128i* p = reinterpret_cast<__m128i*>(row + i);
        const __m128i pixels = _mm_loadu_si128(p);
        auto half4 = [&](__m128i old, __m128i weight) {
            // c × k + old × (255 - k) is at most 255 × 255 = 65025, and 65025 + 128 = 65153 <
            // 65536. So the 16-bit lanes wrap nowhere and the logical shift reads them as
            // unsigned.
            __m128i n = _mm_add_epi16(_mm_mullo_epi16(colour16, weight),
                                      _mm_mullo_epi16(old, _mm_sub_epi16(full, weight)));
            return _mm_srli_epi16(_mm_add_epi16(n, half), 8);
        };
        __m128i lo = half4(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi8(k, zero));
        __m128i hi = half4(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi8(k, zero));
        __m128i result = _mm_packus_epi16(lo, hi);
        // Every alpha byte is replaced by the colour's alpha, regardless of coverage.
        _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(alphaMask, result), alphaBits));
    }
    for (; i < count; ++i) {
        const uint32_t k = coverage[i];
        RGBA& p = row[i];
        p.r = uint8_t((colour.r * k + p.r * (255 - k) + 128) >> 8);
        p.g = uint8_t((colour.g * k + p.g * (255 - k) + 128) >> 8);
        p.b = uint8_t((colour.b * k + p.b * (255 - k) + 128) >> 8);
        p.a = colour.a;
    }
}

} // namespace

void fillText(const ImageRef<RGBA>& surface, Font& font, std::string_view text, float fontSizePx,
              float letterSpacingPx, RGBA colour, float x, float y, HorizontalAlignment alignX,
              VerticalAlignment alignY) {
    // Taken before any check, and held through measuring and drawing, since both touch the glyph
    // cache.
    MutexLocker locker(font.mutex());
    if (!allFinite({fontSizePx, letterSpacingPx, x, y})) return;
    const float fx = std::floor(x), fy = std::floor(y);
    // The integer origin; the fractional part is passed to layout as the pen, so glyph shifts come
    // from it.
    int64_t ox = saturatingTrunc(fx), oy = saturatingTrunc(fy);
    // The measured box only moves centred text; left and baseline text skip measuring.
    if (alignX == HorizontalAlignment::center || alignY == VerticalAlignment::center) {
        const box2i measured = font.measureText(text, fontSizePx, letterSpacingPx);
        // For example, measured minX 0 and maxX 41 give (0 + 41) / 2 = 20, truncated, so ox moves
        // left by 20.
        if (alignX == HorizontalAlignment::center) ox -= (int64_t(measured.minX) + measured.maxX) / 2;
        if (alignY == VerticalAlignment::center) oy -= (int64_t(measured.minY) + measured.maxY) / 2;
    }
    GlyphCache& cache = font.glyphCache();
    font.iterateCharacterPositions(text, fontSizePx, letterSpacingPx, x - fx, y - fy, [&](const GlyphPosition& g) {
        const int64_t width = int64_t(g.box.maxX) - g.box.minX, height = int64_t(g.box.maxY) - g.box.minY;
        // Checked before requesting, so an oversized glyph is never rasterised or cached.
        if (width <= 0 || height <= 0 || width > GlyphCache::kMaxGlyphSide || height > GlyphCache::kMaxGlyphSide)
            return;
        // Computed in int64, so a far-off origin cannot overflow the clip.
        const int64_t left = ox + g.box.minX, top = oy + g.box.minY;
        const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + width, surface.w);
        const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + height, surface.h);
        // A glyph lying wholly off the surface returns here, before requestGlyph, so it is never
        // rasterised.
        if (x0 >= x1 || y0 >= y1) return;
        const ImageRef<L8> bitmap = cache.requestGlyph(GlyphKey{g.codepoint, g.scale, g.xShift, g.yShift},
                                                       int(width), int(height));
        if (bitmap.w != width || bitmap.h != height) return;
        for (int64_t py = y0; py < y1; ++py) {
            // The coverage row starts at the first column that survives clipping.
            const uint8_t* coverage = &bitmap.scanline(int(py - top))[x0 - left].l;
            blendGlyphRow(surface.scanline(int(py)) + x0, coverage, int(x1 - x0), colour);
        }
    });
}

} // namespace mivra
