#pragma once
// CSX_Console: a fixed grid of character cells with a 16-colour palette, a small stack of drawing
// states and an incremental renderer.
//
// Text output (console.cpp, markup.cpp) writes cells and raises `cellsChanged`. Rendering
// (render.cpp, glow.cpp, effects.cpp) turns the grid into pixels in five stages: changed cells
// are drawn into the back buffer (one pixel per font pixel), copied scaled into the post buffer
// and, for shiny cells, into the emissive buffer; the emissive buffer is blurred into the glow;
// the effects stage mixes post buffer and glow with the screen effects; the result is copied or
// blended into the owner's output image. Each stage works only on what changed, and the owner
// can ask beforehand which output rectangle the next render will write (`getUpdateRect`): the
// two share one pending invalidation, so the cells are compared once per update.
//
// The console has no lock: one thread at a time (its owner serialises).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "consolix/effects.h"
#include "consolix/options.h"
#include "consolix/rectlist.h"
#include "consolix/xpbuffers.h"
#include "mivra/graphics/pixels.h"

namespace consolix {

// Style flags of a cell.
enum CSX_Style : uint8_t {
    CSX_SHINY = 1,     // the glyph feeds the glow
    CSX_BOLD = 2,      // each glyph row OR-ed with itself shifted one pixel right
    CSX_UNDERLINE = 4, // last glyph row fully set
    CSX_BLINK = 8,     // hidden during the off half of the blink period
};

struct CSX_Cell {
    uint32_t glyph = ' ';
    uint8_t colour = 0x08; // background index << 4 | foreground index
    uint8_t style = 0;
    constexpr bool operator==(const CSX_Cell&) const = default;
};

// What clearing and scrolling write, whatever the drawing state.
inline constexpr CSX_Cell kBlankCell{' ', 0x08, 0};

struct CSX_State {
    uint8_t background = 0;
    uint8_t foreground = 8;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    uint8_t style = 0;
    constexpr bool operator==(const CSX_State&) const = default;
};

// Frame characters of `box`: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using CSX_BoxChars = std::array<uint32_t, 8>;

class CSX_Console {
public:
    static constexpr int kStackSize = 32;

    // The two rectangles of one invalidation: cells to redraw and cells whose glow must be
    // recomputed (in cells); `backToPost` returns the same pair in output pixels.
    struct Damage {
        rect_t changed;
        rect_t glow;
        bool operator==(const Damage&) const = default;
    };

    CSX_Console();
    ~CSX_Console();
    CSX_Console(const CSX_Console&) = delete;
    CSX_Console& operator=(const CSX_Console&) = delete;

    // ---- Grid and printing ----

    // Sets the grid size, blanks every cell and resets the top drawing state.
    void size(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Writes UTF-8 text at the cursor with wrap and scroll; ill-formed bytes show U+FFFD.
    void print(std::string_view utf8);
    // Writes one character at the cursor (clipped when the cursor is outside the grid) and
    // advances it, wrapping to the next row.
    void putChar(uint32_t c);
    // Cursor to column 0 of the next row, scrolling the grid up when it leaves the last row.
    void newline();
    // Frames (x, y, w, h) with the top state's colours and style; nothing when w or h < 2.
    void box(int x, int y, int w, int h, const CSX_BoxChars& chars);
    // Writes `c` at (x, y) with the top state's colours and style, if inside the grid.
    void writeCell(int x, int y, uint32_t c);

    // Each coordinate is taken only when it lies inside the grid.
    void setCursor(int x, int y);
    void setForeground(int index);
    void setBackground(int index);
    void setStyle(uint8_t flags);
    void pushState();
    void popState();
    CSX_State& state() { return stack_[depth_ - 1]; }
    const CSX_State& state() const { return stack_[depth_ - 1]; }
    int depth() const { return depth_; }

    // Blanks every cell; cursor and drawing state stay.
    void clearCells();
    void setPaletteColor(int index, mivra::RGBA colour);
    mivra::RGBA paletteColor(int index) const { return palette_[index]; }
    const CSX_Cell& cell(int x, int y) const { return cells_[size_t(y) * columns_ + x]; }

    // ---- Rendering ----

    // Stores the options; a change marks what depends on the changed fields. Broken
    // preconditions (an unknown blend mode or alignment, a border colour beyond the palette)
    // stop the process.
    void options(const CSX_Options& o);
    const CSX_Options& options() const { return options_; }
    // The owner's output image (not owned); rows `pitchBytes` apart.
    void setOutput(mivra::RGBA* pixels, int width, int height, int pitchBytes);
    // Advances the blink clock by dt seconds.
    void advanceTime(double dt);
    // The output rectangle the next `render` writes (empty when nothing changed).
    rect_t getUpdateRect();
    // Brings the output up to date.
    void render();

    // Layout of the grid in the output, as of the last `render` or `getUpdateRect` (-1 before).
    int scaleX() const { return scaleX_; }
    int scaleY() const { return scaleY_; }
    int offsetX() const { return offsetX_; }
    int offsetY() const { return offsetY_; }
    int kernelSize() const { return kernelSize_; }
    const float* kernel() const { return kernel_.data(); }
    bool blinkOn() const { return blinkOn_; }
    // One byte per cell, 1 where the pending invalidation redraws the cell.
    const uint8_t* dirtyBytes() const { return dirty_.get(); }

    // Steps of `render`, in pipeline order.
    void recomputeLayout();
    void computeChangedColors();
    Damage invalidateChars();
    void drawCharToBack(int column, int row);
    Damage backToPost(const Damage& cells);
    void copyCharBackToPost(int column, int row, bool shiny);
    rect_t transformRectToOutputCoord(const rect_t& cells) const;
    void applyBlur(const rect_t& glowPixels);
    void applyEffects(const rect_t& changedPixels);
    void postToOut(const rect_t& changedCells);

    // Reused by the picture reader for every picture drawn into this console.
    XPPictureBuffer& pictureBuffer() { return pictureBuffer_; }
    XPDecompressor& decompressor() { return decompressor_; }

private:
    using Emissive = mivra::RGBA16; // r², g², b² and a³ weighted by alpha, >> 8
    using Glow = mivra::RGBAf;

    void scrollUp();
    // applyBlur in two steps: the horizontal pass (returning the rectangle of glow pixels to
    // recompute) and the vertical pass over some rows of that rectangle.
    rect_t blurRows(const rect_t& glowPixels);
    void blurColumns(const rect_t& rows);
    // applyEffects in two steps: the rectangle to recompute, then the effects over some rows of it.
    rect_t effectsArea(const rect_t& changedPixels);
    void effectsOver(const rect_t& rows);
    // The two stages by bands of rows, each band's glow and colour difference read while cached.
    void applyBlurAndEffects(const rect_t& glowPixels, const rect_t& changedPixels);
    void resizeBack(int width, int height);
    void resizePost(int width, int height);
    void resetGlow();
    void blurReset();
    size_t postPixels() const; // 0 until the first output

    // Grid (text output).
    int32_t fontIndex_ = 0;
    int32_t columns_ = 0, rows_ = 0;
    CSX_Options options_;
    std::unique_ptr<CSX_Cell[]> cells_;     // current cells, then the previous cells
    CSX_Cell* previous_ = nullptr;
    std::unique_ptr<uint8_t[]> dirty_;

    // Blink clock.
    double blinkAccumulator_ = 0;
    bool blinkOn_ = true;
    bool blinkOnAtInvalidation_ = true;

    std::array<mivra::RGBA, 16> palette_{};
    bool allCellsDirty_ = true;
    bool cellsChanged_ = true;
    bool postAllDirty_ = true;
    bool outputAllDirty_ = true;
    std::array<mivra::RGBA, 16> previousPalette_{};
    std::array<bool, 16> colorChanged_{};
    mivra::RGBA lastBorderColor_{};

    // Pending invalidation, in cells: what the next render redraws.
    Damage pending_;

    // Back buffer: colour and glyph mask per font pixel, one allocation.
    int32_t backWidth_ = -1, backHeight_ = -1;
    std::unique_ptr<uint8_t[]> backBlock_;
    mivra::RGBA* back_ = nullptr;
    uint8_t* backMask_ = nullptr;

    // Post block, at output size: post, glow, effects, colour difference, emissive, blur temporary.
    int32_t postWidth_ = -1, postHeight_ = -1;
    struct AlignedFree {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte[], AlignedFree> postBlock_;
    mivra::RGBA* post_ = nullptr;
    Glow* glow_ = nullptr;
    mivra::RGBA* effects_ = nullptr;
    mivra::RGBA* colorDiff_ = nullptr; // Y, Cb, Cr, A; width x (height + 1), the last row padding
    Emissive* emissive_ = nullptr;
    Emissive* blurTemp_ = nullptr;     // the horizontal pass of the glow
    mivra::RGBAf* blurLine_ = nullptr; // scratch of the blur: a row and its sums, or a strip of columns
    // Per-column tables of the effects stage (output width).
    std::unique_ptr<uint32_t[]> columnDither_; // dither bits of Cb << 8 | those of Cr << 16
    std::unique_ptr<uint32_t[]> columnStripe_;
    std::unique_ptr<float[]> columnDistance2_;

    bool glowIsZero_ = true; // glow and blur temporary hold only zeros (spares zeroing them again)
    bool blurAllDirty_ = true;
    bool effectsAllDirty_ = true;
    int32_t kernelSize_ = 0;
    std::array<float, 63> kernel_{};

    XPPictureBuffer pictureBuffer_;
    XPDecompressor decompressor_;

    std::array<CSX_State, kStackSize> stack_{};
    int32_t depth_ = 1;

    // Output (not owned).
    mivra::RGBA* out_ = nullptr;
    int32_t outWidth_ = 0, outHeight_ = 0, outPitch_ = 0;

    int32_t scaleX_ = -1, scaleY_ = -1, offsetX_ = -1, offsetY_ = -1;
};

} // namespace consolix
