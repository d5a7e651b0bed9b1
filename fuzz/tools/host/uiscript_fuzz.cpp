// Interaction scripts from any bytes: the parser answers, never crashes, and what it accepts
// stays within the limits the host relies on.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/host/uiscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptCommand> commands;
    std::string error;
    const bool parsed = host::parseScript(text, commands, error);
    if (!parsed && (error.empty() || error.find('\n') != std::string::npos)) std::abort(); // one line
    int previousLine = 0;
    for (const host::ScriptCommand& c : commands) {
        if (c.line <= previousLine) std::abort();
        previousLine = c.line;
        // A fresh window may be pictured before its first tick; everything else ticks at least once.
        const int fewest = c.verb == host::ScriptVerb::freshSnapshot ? 0 : 1;
        if (c.count < fewest || c.count > host::kMaxScriptTicks) std::abort();
        if (c.button < 0 || c.button > 2) std::abort();
        if (c.verb == host::ScriptVerb::resize &&
            (c.x < 1 || c.y < 1 || c.x > host::kMaxScriptViewSide || c.y > host::kMaxScriptViewSide))
            std::abort();
        if ((c.verb == host::ScriptVerb::snapshot || c.verb == host::ScriptVerb::freshSnapshot) && c.path.empty())
            std::abort();
        if ((c.verb == host::ScriptVerb::set || c.verb == host::ScriptVerb::expectParam) && c.name.empty()) std::abort();
    }
    return 0;
}
