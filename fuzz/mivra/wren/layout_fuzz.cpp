// Feeds layout scripts to the scripting bridge over the gallery's widgets: the input is module
// "plugin"; its createUI runs, then the editor is laid out at both scales and its raw layer is
// painted. A step limit ends endless loops. Any crash or sanitizer report is a fault; script
// errors are printed and are not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/mivra/wren/gallery/gallery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int64_t kStepLimit = 20000;
    const std::string script(reinterpret_cast<const char*>(data), size);
    mivra::testutil::gallery::Gallery gallery(script.c_str(), kStepLimit);
    gallery.resize(576, 414);
    gallery.resize(720, 518);
    gallery.wren().pollScriptChanges(0.5);
    gallery.paint();
    return 0;
}
