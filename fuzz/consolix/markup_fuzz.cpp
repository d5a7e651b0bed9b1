// Arbitrary bytes as console markup: the interpreter must end, keep the cursor in the grid and
// the state stack within its 32 levels, and write only valid code points.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "consolix/markup.h"
#include "fuzz/consolix/fuzz_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static consolix::fuzz::Screen screen;
    screen.reset();
    consolix::CCLInterpreter(screen.console).interpret(std::string_view(reinterpret_cast<const char*>(data), size));
    screen.check();
    return 0;
}
