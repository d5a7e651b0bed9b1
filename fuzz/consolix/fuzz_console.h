#pragma once
// Shared by the console's fuzz targets: one console, its output, and the invariants checked
// after every input.

#include <cstdlib>
#include <vector>

#include "consolix/console.h"

namespace consolix::fuzz {

struct Screen {
    CSX_Console console;
    std::vector<mivra::RGBA> output = std::vector<mivra::RGBA>(96 * 64);

    Screen() {
        console.size(32, 20);
        CSX_Options o;
        o.blendMode = 1;
        o.allowOutputCaching = true;
        o.crtEmulation = true;
        o.vignette = true;
        console.options(o);
        console.setOutput(output.data(), 96, 64, 96 * 4);
    }

    // A fresh screen for each input: clear cells and states, then draw.
    void reset() {
        console.size(32, 20);
        while (console.depth() > 1) console.popState();
    }

    // Renders and checks what no input may break.
    void check() {
        console.render();
        const CSX_State& s = console.state();
        if (console.depth() < 1 || console.depth() > CSX_Console::kStackSize) std::abort();
        if (s.cursorX < 0 || s.cursorX >= 32 || s.cursorY < 0 || s.cursorY >= 20) std::abort();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x)
                if ((console.cell(x, y).glyph >= 0xD800 && console.cell(x, y).glyph <= 0xDFFF) ||
                    console.cell(x, y).glyph > 0x10FFFF)
                    std::abort();
    }
};

} // namespace consolix::fuzz
