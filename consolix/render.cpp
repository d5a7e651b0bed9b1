// The renderer of CSX_Console: layout, invalidation, back buffer, post buffer and output.
//
// The pending invalidation (`pending_`) is shared by `getUpdateRect` and `render`: cells are
// compared when something raised `cellsChanged`, and what was found accumulates until a render
// draws it. Two updates before one render therefore redraw the union of what each found, and
// a render with nothing new draws nothing at all.
//
// The glow (glow.cpp) needs the blur temporary to hold the horizontal pass of every row; every
// event that moves or re-weights the emissive picture (output size, layout, kernel, glow
// options) is a "blur reset": glow and temporary are zeroed and every shiny cell is blurred anew.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "consolix/console.h"
#include "consolix/font.h"
#include "consolix/glow.h"
#include "mivra/core/fatal.h"

namespace consolix {

namespace {

constexpr int kMaxKernelSize = 63;
constexpr size_t kPostAlignment = 64;

// Linear-light weight of a pixel for the glow: each channel squared and weighted by alpha.
mivra::RGBA16 emissiveOf(mivra::RGBA c) {
    const uint32_t a = c.a;
    return {uint16_t(c.r * c.r * a >> 8), uint16_t(c.g * c.g * a >> 8), uint16_t(c.b * c.b * a >> 8),
            uint16_t(a * a * a >> 8)};
}

size_t alignUp(size_t n) { return (n + kPostAlignment - 1) & ~(kPostAlignment - 1); }

} // namespace

void CSX_Console::AlignedFree::operator()(std::byte* p) const {
    ::operator delete[](p, std::align_val_t(kPostAlignment));
}

// ---- Options and output ----

void CSX_Console::options(const CSX_Options& o) {
    mivra::fatalUnless(o.blendMode == 0 || o.blendMode == 1, "CSX_Options: blendMode must be 0 or 1");
    mivra::fatalUnless(o.alignX >= 0 && o.alignX <= 2 && o.alignY >= 0 && o.alignY <= 2,
                       "CSX_Options: alignX and alignY must be 0, 1 or 2");
    mivra::fatalUnless(o.borderColor < 16, "CSX_Options: borderColor must be a palette index");

    const CSX_Options& p = options_;
    bool post = false, output = false, effects = false, blur = false;
    if (o.blendMode != p.blendMode) output = true;
    if (o.alignX != p.alignX || o.alignY != p.alignY || o.borderColor != p.borderColor) post = output = true;
    if (o.borderShiny != p.borderShiny || o.blurAmount != p.blurAmount || o.blurScale != p.blurScale ||
        o.blurForeground != p.blurForeground || o.blurBackground != p.blurBackground)
        blur = true;
    // The noise is baked into the glow result, so changing it must recompute the glow.
    if (o.blurNoise != p.blurNoise || o.blurNoiseAmount != p.blurNoiseAmount) blur = true;
    if (o.tonemapping != p.tonemapping || o.tonemappingRatio != p.tonemappingRatio) post = output = true;
    if (o.crtEmulation != p.crtEmulation) post = output = effects = true;
    if (o.vignette != p.vignette || o.vignetteCenterX != p.vignetteCenterX ||
        o.vignetteCenterY != p.vignetteCenterY || o.vignetteSize != p.vignetteSize ||
        o.vignetteAmount != p.vignetteAmount || o.vignetteColor != p.vignetteColor)
        effects = output = true;

    options_ = o;
    if (post) postAllDirty_ = true;
    if (output) outputAllDirty_ = true;
    if (effects) effectsAllDirty_ = true;
    if (blur) blurReset();
}

void CSX_Console::blurReset() {
    postAllDirty_ = true;
    outputAllDirty_ = true;
    resetGlow();
}

void CSX_Console::resetGlow() {
    if (!glowIsZero_) {
        std::fill_n(glow_, postPixels(), Glow{});
        std::fill_n(blurTemp_, postPixels(), Emissive{});
        glowIsZero_ = true;
    }
    blurAllDirty_ = true;
    cellsChanged_ = true;
}

void CSX_Console::setOutput(mivra::RGBA* pixels, int width, int height, int pitchBytes) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (pixels != out_ || width != outWidth_ || height != outHeight_ || pitchBytes != outPitch_) {
        out_ = pixels;
        outWidth_ = width;
        outHeight_ = height;
        outPitch_ = pitchBytes;
        outputAllDirty_ = true;
    }
    if (width != postWidth_ || height != postHeight_) {
        resizePost(width, height);
        postAllDirty_ = true;
        resetGlow();
    }
}

void CSX_Console::resizeBack(int width, int height) {
    if (width == backWidth_ && height == backHeight_) return;
    const size_t n = size_t(width) * size_t(height);
    backBlock_ = std::make_unique<uint8_t[]>(n * (sizeof(mivra::RGBA) + 1));
    back_ = reinterpret_cast<mivra::RGBA*>(backBlock_.get());
    backMask_ = backBlock_.get() + n * sizeof(mivra::RGBA);
    backWidth_ = width;
    backHeight_ = height;
    allCellsDirty_ = true;
}

void CSX_Console::resizePost(int width, int height) {
    const size_t n = size_t(width) * size_t(height);
    const size_t glowBytes = alignUp(n * sizeof(Glow));
    const size_t emissiveBytes = alignUp(n * sizeof(Emissive));
    const size_t rgbaBytes = alignUp(n * sizeof(mivra::RGBA));
    const size_t diffBytes = alignUp((n + size_t(width)) * sizeof(mivra::RGBA));
    const size_t lineBytes = alignUp(glowScratchPixels(width, height) * sizeof(Glow));
    const size_t total = glowBytes + 2 * emissiveBytes + 2 * rgbaBytes + diffBytes + lineBytes;

    postBlock_.reset();
    std::byte* p = static_cast<std::byte*>(::operator new[](std::max<size_t>(total, 1), std::align_val_t(kPostAlignment)));
    postBlock_.reset(p);
    std::memset(p, 0, total);
    glowIsZero_ = true;
    glow_ = reinterpret_cast<Glow*>(p);
    p += glowBytes;
    emissive_ = reinterpret_cast<Emissive*>(p);
    p += emissiveBytes;
    blurTemp_ = reinterpret_cast<Emissive*>(p);
    p += emissiveBytes;
    post_ = reinterpret_cast<mivra::RGBA*>(p);
    p += rgbaBytes;
    effects_ = reinterpret_cast<mivra::RGBA*>(p);
    p += rgbaBytes;
    colorDiff_ = reinterpret_cast<mivra::RGBA*>(p);
    p += diffBytes;
    blurLine_ = reinterpret_cast<Glow*>(p);
    columnDither_ = std::make_unique<uint32_t[]>(size_t(width));
    columnStripe_ = std::make_unique<uint32_t[]>(size_t(width));
    columnDistance2_ = std::make_unique<float[]>(size_t(width));
    postWidth_ = width;
    postHeight_ = height;
}

// ---- Blink clock and layout ----

void CSX_Console::advanceTime(double dt) {
    const double period = options_.blinkTime / 1000.0;
    if (!(period > 0) || !std::isfinite(period) || !std::isfinite(dt)) {
        blinkAccumulator_ = 0; // no usable period: blinking characters simply stay visible
        blinkOn_ = true;
    } else {
        blinkAccumulator_ += std::min(dt, period);
        blinkOn_ = 0.5 * period > blinkAccumulator_;
        blinkAccumulator_ = std::max(0.0, std::fmod(blinkAccumulator_, period));
    }
    if (blinkOn_ != blinkOnAtInvalidation_) cellsChanged_ = true;
}

void CSX_Console::recomputeLayout() {
    const CSX_FontDesc& font = BUILTIN_FONTS[fontIndex_];
    const int gridW = columns_ * font.glyphWidth, gridH = rows_ * font.glyphHeight;
    const int scale = std::min(std::max(1, gridW > 0 ? outWidth_ / gridW : 1),
                               std::max(1, gridH > 0 ? outHeight_ / gridH : 1));
    const int remX = std::max(0, outWidth_ - gridW * scale);
    const int remY = std::max(0, outHeight_ - gridH * scale);
    const auto place = [](int align, int rem) { return align == 0 ? 0 : align == 1 ? rem / 2 : rem; };
    const int offX = place(options_.alignX, remX), offY = place(options_.alignY, remY);

    if (offX != offsetX_ || offY != offsetY_ || scale != scaleX_ || scale != scaleY_) {
        offsetX_ = offX;
        offsetY_ = offY;
        scaleX_ = scaleY_ = scale;
        // The emissive picture moves with the layout: the glow is recomputed at the new place.
        blurReset();
    }

    // The glow size follows the scale and `blurScale`; it is checked on every layout so that a
    // changed `blurScale` takes effect without waiting for a change of the output size.
    const double wanted = double(font.glyphWidth) * scale * double(options_.blurScale) * 2.5 + 0.5;
    int size = wanted >= 1 ? int(std::min(wanted, double(kMaxKernelSize))) : 1;
    if (size % 2 == 0) ++size;
    size = std::min(size, kMaxKernelSize);
    if (size != kernelSize_) {
        kernelSize_ = size;
        makeGaussianKernel(size, (size - 1) * 0.125, 0.0, kernel_.data());
        resetGlow();
        effectsAllDirty_ = true;
    }
}

void CSX_Console::computeChangedColors() {
    for (int i = 0; i < 16; ++i) colorChanged_[i] = palette_[i] != previousPalette_[i];
    const mivra::RGBA border = palette_[options_.borderColor];
    if (border != lastBorderColor_) {
        // The margin around the grid is only ever written as a whole.
        postAllDirty_ = true;
        outputAllDirty_ = true;
        lastBorderColor_ = border;
    }
}

// ---- Invalidation ----

CSX_Console::Damage CSX_Console::invalidateChars() {
    if (!cellsChanged_) return pending_;
    cellsChanged_ = false;

    rect_t changed, glow, shinyNow;
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            const size_t i = size_t(y) * columns_ + x;
            const CSX_Cell& c = cells_[i];
            const CSX_Cell& p = previous_[i];
            const bool isChanged = allCellsDirty_ || c != p || colorChanged_[c.colour & 15] ||
                                   colorChanged_[c.colour >> 4] ||
                                   ((c.style & CSX_BLINK) && blinkOn_ != blinkOnAtInvalidation_);
            const rect_t cellRect{x, y, x + 1, y + 1};
            if (c.style & CSX_SHINY) shinyNow = shinyNow.united(cellRect);
            if (!isChanged) continue;
            dirty_[i] = 1;
            changed = changed.united(cellRect);
            if ((c.style | p.style) & CSX_SHINY) glow = glow.united(cellRect);
        }
    }
    if (blurAllDirty_) glow = shinyNow;
    blurAllDirty_ = false;
    blinkOnAtInvalidation_ = blinkOn_;
    // Accumulated, not replaced: two updates before one render would otherwise leave the first
    // one's cells (a blink flip among them) undrawn.
    pending_.changed = pending_.changed.united(changed);
    pending_.glow = pending_.glow.united(glow);
    return pending_;
}

// ---- Back buffer ----

void CSX_Console::drawCharToBack(int column, int row) {
    const CSX_Cell& cell = cells_[size_t(row) * columns_ + column];
    const uint8_t* glyph = getGlyphData(BUILTIN_FONTS[fontIndex_], cell.glyph);
    const mivra::RGBA fg = palette_[cell.colour & 15], bg = palette_[cell.colour >> 4];
    const bool hidden = (cell.style & CSX_BLINK) && !blinkOn_;
    for (int i = 0; i < kGlyphHeight; ++i) {
        unsigned bits = (cell.style & CSX_UNDERLINE) && i == kGlyphHeight - 1 ? 0xFF : glyph[i];
        if (cell.style & CSX_BOLD) bits |= bits >> 1;
        if (hidden) bits = 0;
        const size_t at = size_t(row * kGlyphHeight + i) * backWidth_ + size_t(column) * kGlyphWidth;
        for (int x = 0; x < kGlyphWidth; ++x) {
            const bool set = bits >> (7 - x) & 1;
            back_[at + x] = set ? fg : bg;
            backMask_[at + x] = set;
        }
    }
}

// ---- Post buffer ----

rect_t CSX_Console::transformRectToOutputCoord(const rect_t& r) const {
    if (r.empty()) return r;
    const int fw = kGlyphWidth * scaleX_, fh = kGlyphHeight * scaleY_;
    const rect_t o{r.left * fw + offsetX_, r.top * fh + offsetY_, r.right * fw + offsetX_, r.bottom * fh + offsetY_};
    if (o.empty()) return o;
    return o.clipped(outWidth_, outHeight_);
}

void CSX_Console::copyCharBackToPost(int column, int row, bool shiny) {
    const int s = scaleX_;
    const bool glowFg = shiny && options_.blurForeground, glowBg = shiny && options_.blurBackground;
    for (int i = 0; i < kGlyphHeight; ++i) {
        const int backY = row * kGlyphHeight + i;
        const int y0 = offsetY_ + backY * scaleY_;
        const int ya = std::max(y0, 0), yb = std::min(y0 + scaleY_, outHeight_);
        if (ya >= yb) continue;
        for (int j = 0; j < kGlyphWidth; ++j) {
            const int backX = column * kGlyphWidth + j;
            const size_t b = size_t(backY) * backWidth_ + backX;
            const mivra::RGBA c = back_[b];
            const bool glows = backMask_[b] ? glowFg : glowBg;
            const Emissive e = glows ? emissiveOf(c) : Emissive{};
            const int x0 = offsetX_ + backX * s;
            const int xa = std::max(x0, 0), xb = std::min(x0 + s, outWidth_);
            if (xa >= xb) continue;
            const size_t at = size_t(ya) * postWidth_;
            std::fill(post_ + at + xa, post_ + at + xb, c);
            std::fill(emissive_ + at + xa, emissive_ + at + xb, e);
        }
        // The other rows of the block repeat the first.
        const int xa = std::max(offsetX_ + column * kGlyphWidth * s, 0);
        const int xb = std::min(offsetX_ + (column + 1) * kGlyphWidth * s, outWidth_);
        if (xa >= xb) continue;
        const size_t first = size_t(ya) * postWidth_ + xa;
        for (int y = ya + 1; y < yb; ++y) {
            const size_t at = size_t(y) * postWidth_ + xa;
            std::copy_n(post_ + first, xb - xa, post_ + at);
            std::copy_n(emissive_ + first, xb - xa, emissive_ + at);
        }
    }
}

size_t CSX_Console::postPixels() const {
    return postBlock_ ? size_t(postWidth_) * size_t(postHeight_) : 0;
}

namespace {

// Fills the pixels of a width x height buffer outside `inner` (already clipped).
template <class T>
void fillAround(T* buffer, int width, int height, const rect_t& inner, T value) {
    if (inner.empty()) {
        std::fill_n(buffer, size_t(width) * size_t(height), value);
        return;
    }
    std::fill_n(buffer, size_t(inner.top) * width, value);
    for (int y = inner.top; y < inner.bottom; ++y) {
        T* row = buffer + size_t(y) * width;
        std::fill(row, row + inner.left, value);
        std::fill(row + inner.right, row + width, value);
    }
    std::fill(buffer + size_t(inner.bottom) * width, buffer + size_t(height) * width, value);
}

} // namespace

CSX_Console::Damage CSX_Console::backToPost(const Damage& cells) {
    Damage px;
    px.glow = transformRectToOutputCoord(cells.glow);
    const rect_t whole{0, 0, outWidth_, outHeight_};
    const auto copyCells = [&](const rect_t& r, bool onlyDirty) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const size_t i = size_t(y) * columns_ + x;
                if (onlyDirty && !dirty_[i]) continue;
                copyCharBackToPost(x, y, cells_[i].style & CSX_SHINY);
            }
    };
    if (!postAllDirty_) {
        px.changed = transformRectToOutputCoord(cells.changed);
        copyCells(cells.changed, true);
    } else {
        // Every cell is copied below: the border colour goes only around the grid.
        const mivra::RGBA border = palette_[options_.borderColor];
        const rect_t grid = transformRectToOutputCoord({0, 0, columns_, rows_});
        if (postBlock_) {
            fillAround(post_, postWidth_, postHeight_, grid, border);
            fillAround(emissive_, postWidth_, postHeight_, grid, options_.borderShiny ? emissiveOf(border) : Emissive{});
        }
        if (options_.borderShiny) px.glow = whole;
        px.changed = whole;
        copyCells({0, 0, columns_, rows_}, false);
    }
    postAllDirty_ = false;
    return px;
}

// ---- Output ----

void CSX_Console::postToOut(const rect_t& changedCells) {
    rect_t r = transformRectToOutputCoord(changedCells).grown(kernelSize_ / 2).clipped(outWidth_, outHeight_);
    if (!options_.allowOutputCaching || outputAllDirty_) r = {0, 0, outWidth_, outHeight_};
    outputAllDirty_ = false;
    if (r.empty() || !out_) return;
    for (int y = r.top; y < r.bottom; ++y) {
        const mivra::RGBA* src = effects_ + size_t(y) * postWidth_;
        auto* dst = reinterpret_cast<mivra::RGBA*>(reinterpret_cast<uint8_t*>(out_) + ptrdiff_t(y) * outPitch_);
        if (options_.blendMode == 1) {
            std::copy(src + r.left, src + r.right, dst + r.left);
            continue;
        }
        for (int x = r.left; x < r.right; ++x) {
            const mivra::RGBA s = src[x];
            mivra::RGBA& d = dst[x];
            const uint32_t a = s.a, na = 255 - a;
            // (s a + d (255 - a)) / 255, exact for every 8-bit product.
            d.r = uint8_t((s.r * a + d.r * na) * 32897u >> 23);
            d.g = uint8_t((s.g * a + d.g * na) * 32897u >> 23);
            d.b = uint8_t((s.b * a + d.b * na) * 32897u >> 23);
            d.a = uint8_t((s.a * a + d.a * na) * 32897u >> 23);
        }
    }
}

void CSX_Console::applyBlurAndEffects(const rect_t& glowPixels, const rect_t& changedPixels) {
    // A band's glow (16 bytes a pixel) and colour difference stay in the second-level cache
    // between the vertical pass that writes them and the effects that read them. Bands start at
    // multiples of an even height, so no block of the colour difference spans two bands; the
    // vertical pass of a band reads the temporary's rows around it, whichever band they lie in
    // (converting them again, which only an area larger than the cache repays).
    constexpr int kBandRows = 32;
    constexpr size_t kCachedGlowBytes = size_t(1) << 20;
    const rect_t blur = blurRows(glowPixels);
    const rect_t effects = effectsArea(changedPixels);
    const rect_t all = blur.united(effects);
    if (size_t(all.width()) * size_t(all.height()) * sizeof(Glow) <= kCachedGlowBytes) {
        blurColumns(blur);
        effectsOver(effects);
        return;
    }
    const auto rowsOf = [](const rect_t& r, int top, int bottom) {
        const rect_t band{r.left, std::max(r.top, top), r.right, std::min(r.bottom, bottom)};
        return band.empty() || band.top > band.bottom ? rect_t{} : band;
    };
    for (int top = all.top; top < all.bottom;) {
        const int bottom = (top / kBandRows + 1) * kBandRows;
        blurColumns(rowsOf(blur, top, bottom));
        effectsOver(rowsOf(effects, top, bottom));
        top = bottom;
    }
}

void CSX_Console::render() {
    recomputeLayout();
    computeChangedColors();
    const Damage cells = invalidateChars();

    for (int y = cells.changed.top; y < cells.changed.bottom; ++y)
        for (int x = cells.changed.left; x < cells.changed.right; ++x)
            if (dirty_[size_t(y) * columns_ + x]) drawCharToBack(x, y);
    allCellsDirty_ = false;
    std::copy_n(cells_.get(), size_t(columns_) * size_t(rows_), previous_);

    const Damage px = backToPost(cells);
    previousPalette_ = palette_;

    applyBlurAndEffects(px.glow, px.changed);
    postToOut(cells.changed);

    // The pending invalidation is drawn: a render with nothing new draws nothing.
    for (int y = cells.changed.top; y < cells.changed.bottom; ++y)
        std::fill_n(dirty_.get() + size_t(y) * columns_ + cells.changed.left, cells.changed.width(), 0);
    pending_ = {};
}

rect_t CSX_Console::getUpdateRect() {
    recomputeLayout();
    computeChangedColors();
    const rect_t whole{0, 0, outWidth_, outHeight_};
    if (outputAllDirty_ || !options_.allowOutputCaching) return whole;
    const Damage cells = invalidateChars();
    if (cells.changed.empty()) return {};
    return transformRectToOutputCoord(cells.changed).grown(kernelSize_ / 2).clipped(outWidth_, outHeight_);
}

} // namespace consolix
