#pragma once
// TrueType text: `Font`, its glyph cache, and `fillText`.
//
// A `Font` wraps a TrueType file held in memory (the bytes stay the caller's) and lays strings
// out with the font's pair kerning, letter spacing and 1/8-pixel positioning. Every glyph bitmap
// it renders is kept in a per-font cache keyed by (code point, scale, x shift, y shift) for the
// font's life, so steady drawing is a lookup and a blend. Parsing, metrics, kerning and glyph
// rasterisation are stb_truetype's; everything else is here.
//
// Widgets draw text from the editor's pool workers: `fillText` holds the font's mutex for the
// whole call, which protects the cache. The layout queries (`getHeightOfx`, `measureText`,
// `iterateCharacterPositions`) read only immutable data and take no lock.
//
// Sizes come from layout scripts, so bad values are expected: a non-finite size, spacing or
// position draws nothing, and a glyph whose box exceeds 2048 × 2048 pixels is neither rendered
// nor cached (one absurd size must not exhaust the host's memory).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "mivra/core/btree.h"
#include "mivra/core/sync.h"
#include "mivra/graphics/image.h"
#include "mivra/graphics/pixels.h"
#include "mivra/math/box.h"

struct stbtt_fontinfo;

namespace mivra {

// A glyph bitmap's identity. Shifts are multiples of 1/8 pixel from 0 to 1 inclusive.
struct GlyphKey {
    uint32_t ch = 0;
    float scale = 0;
    float xShift = 0;
    float yShift = 0;
};

// Keys order by scale, then y shift, then code point, then x shift.
struct GlyphKeyOrder {
    bool operator()(const GlyphKey& a, const GlyphKey& b) const {
        if (a.scale != b.scale) return a.scale < b.scale;
        if (a.yShift != b.yShift) return a.yShift < b.yShift;
        if (a.ch != b.ch) return a.ch < b.ch;
        return a.xShift < b.xShift;
    }
};

// stb_truetype's allocator (its STBTT_malloc): the system's, behind the refusal hook. The
// rasteriser meets a refusal by leaving the glyph blank; this notes it, on the calling thread, for
// the glyph cache.
void* glyphRasterAllocate(size_t bytes);

// Glyph bitmaps (8-bit coverage, rows of `width` bytes) by key; only ever grows.
class GlyphCache {
public:
    static constexpr int kMaxGlyphSide = 2048;

    explicit GlyphCache(const stbtt_fontinfo* fontInfo) : fontInfo_(fontInfo) {}
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;
    ~GlyphCache();

    // The glyph's coverage (pitch = width), rendered on first request. A zero-area glyph gives an
    // empty view and takes no memory; a side above kMaxGlyphSide gives an empty view too. Memory
    // that cannot be had (also the rasteriser's) is outOfMemory(), with nothing cached.
    ImageRef<L8> requestGlyph(GlyphKey key, int width, int height);

    uint64_t size() const { return tree_.count; }
    // Bitmaps rendered so far: a glyph drawn again is not rendered again.
    uint64_t rasterisedCount() const { return rasterised_; }

private:
    struct Entry {
        uint8_t* pixels;
        int32_t width, height;
    };
    BTree<GlyphKey, Entry, GlyphKeyOrder> tree_;
    const stbtt_fontinfo* fontInfo_;
    uint64_t rasterised_ = 0;
};

enum class HorizontalAlignment : int32_t { left = 0, center = 1 };
enum class VerticalAlignment : int32_t { baseline = 0, center = 1 };

// One laid-out code point: `box` is its pixel box (y down), empty for a glyph without outline.
struct GlyphPosition {
    int index;
    uint32_t codepoint;
    box2i box;
    float scale;
    float xShift;
    float yShift;
};

class Font {
public:
    // Reads the font at index 0 of `fontData`; a font that cannot be read is a fatal stop.
    explicit Font(std::span<const uint8_t> fontData);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // Height of 'x' above the baseline; the ascent when the font has no 'x'.
    float getHeightOfx(float fontSizePx) const;

    // The union of the glyph boxes of the string laid out from pen (0, 0).
    box2i measureText(std::string_view text, float fontSizePx, float letterSpacingPx) const;

    // Lays the string out from (penX, penY) and calls `callback(const GlyphPosition&)` once per
    // code point; invalid UTF-8 comes as U+FFFD.
    template <typename Callback>
    void iterateCharacterPositions(std::string_view text, float fontSizePx, float letterSpacingPx, float penX,
                                   float penY, Callback&& callback) const {
        using F = std::remove_reference_t<Callback>;
        layout(text, fontSizePx, letterSpacingPx, penX, penY,
               [](void* context, const GlyphPosition& g) { (*static_cast<F*>(context))(g); }, &callback);
    }

    // Pixel scale of a size: size / (ascent - descent).
    float scaleForPixelHeight(float fontSizePx) const { return fontSizePx / float(ascent_ - descent_); }

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    GlyphCache& glyphCache() { return glyphCache_; }
    UncheckedMutex& mutex() { return mutex_; }

private:
    // What layout needs of a glyph, in font units.
    struct GlyphMetrics {
        int32_t glyph = 0;
        bool hasBox = false;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float advance = 0;
    };

    using LayoutCallback = void (*)(void* context, const GlyphPosition& glyph);
    void layout(std::string_view text, float fontSizePx, float letterSpacingPx, float penX, float penY,
                LayoutCallback callback, void* context) const;
    float advanceWidth(int glyph) const;
    GlyphMetrics lookUpMetrics(char32_t c) const;
    GlyphMetrics metrics(char32_t c) const { return c < kTabled ? tabled_[c] : lookUpMetrics(c); }
    int kernAdvance(char32_t first, char32_t second) const;
    void tabulateKerning();

    // Metrics and pair kerning of the first 256 code points are looked up once, at construction:
    // the editor's texts are Latin-1, and steady text drawing then makes no table searches.
    static constexpr char32_t kTabled = 256;

    std::span<const uint8_t> fontData_;
    stbtt_fontinfo* fontInfo_;
    GlyphMetrics tabled_[kTabled];
    int16_t* tabledKerning_ = nullptr; // kTabled × kTabled, or null when kerning comes from GPOS
    int ascent_ = 0;
    int descent_ = 0;
    int longHorizontalMetrics_ = 0;
    GlyphCache glyphCache_;
    UncheckedMutex mutex_;
};

// Draws `text` with its pen at (x, y) taken down to whole pixels: `left` starts the text there,
// `center` centres its measured box on it horizontally; `baseline` puts the baseline at y,
// `center` centres the box vertically. Colour channels are blended by glyph coverage, and the
// colour's alpha is written over each glyph's whole box. Holds the font's mutex.
void fillText(const ImageRef<RGBA>& surface, Font& font, std::string_view text, float fontSizePx,
              float letterSpacingPx, RGBA colour, float x, float y,
              HorizontalAlignment alignX = HorizontalAlignment::left,
              VerticalAlignment alignY = VerticalAlignment::baseline);

} // namespace mivra
