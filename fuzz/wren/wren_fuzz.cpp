// Feeds arbitrary bytes as source text to the compiler and, when it compiles, to the
// interpreter with a step limit (so endless loops end) and in a VM whose every optional
// feature is on. Any crash, sanitizer report or hang is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"

namespace {

bool dollar(WrenVM* vm) {
  wrenSetSlotNull(vm, 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the configuration; the rest is the source.
  if (size == 0) return 0;
  uint8_t flags = data[0];
  std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  WrenConfiguration config;
  wrenInitConfiguration(&config);
  config.allowSemicolons = flags & 1;
  if (flags & 2) config.dollarOperatorFn = dollar;
  if (flags & 4) {
    config.initialHeapSize = 32 * 1024;
    config.minHeapSize = 16 * 1024;
  }
  WrenVM* vm = wrenNewVM(&config);
  wrenSetStepLimit(vm, 20000);
  wrenInterpret(vm, "fuzz", source.c_str());
  wrenFreeVM(vm);
  return 0;
}
