#pragma once
// Helpers of the console tests: the grid as text, a rendered output image, and pictures as files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "consolix/console.h"
#include "mivra/graphics/pixels.h"

namespace consolix::testutil {

// Row y of the grid as UTF-8 (U+0000 shown as a space).
std::string rowText(const CSX_Console& console, int y);

// `n` cells of row y from column x, as UTF-8 (U+0000 shown as a space).
std::string cellsText(const CSX_Console& console, int x, int y, int n);

// The whole grid, one line per row.
std::string gridText(const CSX_Console& console);

// An output image the console renders into, with a pitch wider than its rows so that a
// renderer that ignores the pitch is caught.
struct Output {
    int width, height, pitchPixels;
    std::vector<mivra::RGBA> pixels;

    Output(int w, int h, mivra::RGBA fill = {1, 2, 3, 4})
        : width(w), height(h), pitchPixels(w + 3), pixels(size_t(pitchPixels) * h, fill) {}
    mivra::RGBA& at(int x, int y) { return pixels[size_t(y) * pitchPixels + x]; }
    const mivra::RGBA& at(int x, int y) const { return pixels[size_t(y) * pitchPixels + x]; }
    void attach(CSX_Console& c) { c.setOutput(pixels.data(), width, height, pitchPixels * 4); }
    // The visible pixels, packed.
    std::vector<mivra::RGBA> packed() const;
};

// A case description as a test name: its words capitalised and joined, other characters dropped.
std::string testName(std::string_view description);

// Plain options: copy to the output, cached updates, no glow noise and no screen effects.
CSX_Options plainOptions();

// The options of the editor's console widget: copy, cached updates, blink period 1000 ms, the
// television picture and a vignette (amount 0.35, size 1.05, colour (0, 0, 20, 255)).
CSX_Options widgetOptions();

// A console of 32 x 20 cells.
void makeGrid(CSX_Console& console);

} // namespace consolix::testutil
