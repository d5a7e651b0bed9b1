// Arbitrary bytes as a gzip-compressed REXPaint picture, drawn with every layer, then rendered.

#include <cstddef>
#include <cstdint>
#include <span>

#include "consolix/xp.h"
#include "fuzz/consolix/fuzz_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static consolix::fuzz::Screen screen;
    screen.reset();
    consolix::XPInterpreter::draw(screen.console, std::span<const uint8_t>(data, size), ~0u);
    screen.check();
    return 0;
}
