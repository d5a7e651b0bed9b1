// The grid of CSX_Console: cells, drawing states, palette and text output. Rendering lives in
// render.cpp; every write here only raises `cellsChanged` for the renderer to compare.

#include "consolix/console.h"

#include <algorithm>

#include "consolix/font.h"
#include "consolix/palette.h"
#include "consolix/utf8.h"

namespace consolix {

// Each of the kPaletteSize entries is filled from predefinedColor with first argument 0.
CSX_Console::CSX_Console() {
    for (int i = 0; i < kPaletteSize; ++i) palette_[i] = predefinedColor(0, i);
}

CSX_Console::~CSX_Console() = default;

// Negative sizes count as 0. The cell buffers are reallocated only when the dimensions change: one
// block of 2 × count cells holds the current grid followed by the previous one.
void CSX_Console::size(int columns, int rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    if (columns != columns_ || rows != rows_) {
        const size_t count = size_t(columns) * size_t(rows);
        cells_ = std::make_unique<CSX_Cell[]>(2 * count);
        previous_ = cells_.get() + count;
        dirty_ = std::make_unique<uint8_t[]>(count);
        columns_ = columns;
        rows_ = rows;
        allCellsDirty_ = true;
        // The old pending rectangles describe the old grid, so they are dropped with it.
        pending_ = {};
    }
    const CSX_FontDesc& font = BUILTIN_FONTS[fontIndex_];
    // The back buffer is one pixel per font pixel; for example 80 × 25 cells with 8 × 16 glyphs
    // gives 640 × 400.
    resizeBack(columns * font.glyphWidth, rows * font.glyphHeight);

    const size_t count = size_t(columns_) * size_t(rows_);
    std::fill_n(cells_.get(), count, kBlankCell);
    state() = CSX_State{};
    cellsChanged_ = true;
    // The previous cells and palette are set to the freshly blanked grid and the current palette,
    // so later comparisons start from this state.
    std::copy_n(cells_.get(), count, previous_);
    previousPalette_ = palette_;
    lastBorderColor_ = palette_[0];
}

void CSX_Console::putChar(uint32_t c) {
    CSX_State& s = state();
    if (s.cursorX >= 0 && s.cursorX < columns_ && s.cursorY >= 0 && s.cursorY < rows_) {
        // The colour byte is background << 4 | foreground; for example background 1 and foreground
        // 14 give 0x1E.
        cells_[size_t(s.cursorY) * columns_ + s.cursorX] = {c, uint8_t(s.background << 4 | (s.foreground & 15)),
                                                            s.style};
        cellsChanged_ = true;
    }
    // The cursor advances even when the write was clipped.
    ++s.cursorX;
    if (s.cursorX >= columns_) newline();
}

// The loop ends only because each decodeUtf8 call moves p forward.
void CSX_Console::print(std::string_view utf8) {
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) putChar(decodeUtf8(p, end));
}

void CSX_Console::newline() {
    CSX_State& s = state();
    s.cursorX = 0;
    if (rows_ == 0) return; // no grid yet: nothing to scroll, the cursor stays
    ++s.cursorY;
    // A loop rather than a single scroll, so a cursor several rows below the grid is pulled back
    // onto the last row; for example rows 25 and cursorY 30 scroll seven times and end on row 24.
    while (s.cursorY >= rows_) {
        scrollUp();
        --s.cursorY;
    }
}

void CSX_Console::scrollUp() {
    const size_t rowCells = size_t(columns_);
    // std::copy runs forward and the destination starts before the source, so the overlapping move
    // is well defined.
    std::copy(cells_.get() + rowCells, cells_.get() + rowCells * rows_, cells_.get());
    std::fill_n(cells_.get() + rowCells * (rows_ - 1), rowCells, kBlankCell);
    cellsChanged_ = true;
}

void CSX_Console::writeCell(int x, int y, uint32_t c) {
    if (x < 0 || x >= columns_ || y < 0 || y >= rows_) return;
    const CSX_State& s = state();
    cells_[size_t(y) * columns_ + x] = {c, uint8_t(s.background << 4 | (s.foreground & 15)), s.style};
    cellsChanged_ = true;
}

// Corners first, then edges; each writeCell clips, so a frame partly off the grid is drawn partly.
// With x 2, y 1, w 4 and h 3, the top edge covers columns 3 and 4.
void CSX_Console::box(int x, int y, int w, int h, const CSX_BoxChars& chars) {
    if (w < 2 || h < 2) return;
    const int right = x + w - 1, bottom = y + h - 1;
    writeCell(x, y, chars[0]);
    writeCell(right, y, chars[2]);
    writeCell(x, bottom, chars[5]);
    writeCell(right, bottom, chars[7]);
    for (int i = x + 1; i < right; ++i) {
        writeCell(i, y, chars[1]);
        writeCell(i, bottom, chars[6]);
    }
    for (int j = y + 1; j < bottom; ++j) {
        writeCell(x, j, chars[3]);
        writeCell(right, j, chars[4]);
    }
}

void CSX_Console::setCursor(int x, int y) {
    CSX_State& s = state();
    if (x >= 0 && x < columns_) s.cursorX = x;
    if (y >= 0 && y < rows_) s.cursorY = y;
}

// Indices are kept to a nibble so that a cell's colour byte always names palette entries.
void CSX_Console::setForeground(int index) { state().foreground = uint8_t(index & 15); }
void CSX_Console::setBackground(int index) { state().background = uint8_t(index & 15); }
void CSX_Console::setStyle(uint8_t flags) { state().style = flags; }

// The new top starts as a copy of the one below; a push at depth kStackSize is ignored.
void CSX_Console::pushState() {
    if (depth_ >= kStackSize) return;
    stack_[depth_] = stack_[depth_ - 1];
    ++depth_;
}

// Depth never drops below 1, so state() always indexes a valid entry.
void CSX_Console::popState() { depth_ = std::max(depth_ - 1, 1); }

void CSX_Console::clearCells() {
    std::fill_n(cells_.get(), size_t(columns_) * size_t(rows_), kBlankCell);
    cellsChanged_ = true;
}

void CSX_Console::setPaletteColor(int index, mivra::RGBA colour) {
    // The index is masked to 0 to 15, and setting an entry to its current colour raises no change.
    mivra::RGBA& entry = palette_[index & 15];
    if (entry == colour) return;
    entry = colour;
    cellsChanged_ = true;
}

} // namespace consolix
