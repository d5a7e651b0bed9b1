// wren_test: runs one script file as the conformance tests expect.
//
//   wren_test test/language/foo/bar.wren
//
// The file is interpreted as module "./test/language/foo/bar". Imports starting with "./" or
// "../" resolve against the importing module's directory; a module's source is the file of
// its name plus ".wren". Output goes to standard output, errors to standard error, and the
// exit status is 65 after a compile error, 70 after a runtime error, 0 otherwise.
//
// The VM starts with a 100 MB heap, so that timings measure the VM rather than collections
// forced by a small first heap. Environment (for the test harness): WREN_GC_STRESS=1
// collects at every allocation; WREN_TINY_HEAP=1 runs with a heap of a few kilobytes;
// WREN_DUMP=1 prints the compiled code of the module afterwards.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wren/runner/script_run.h"

namespace {

bool envFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wren_test FILE.wren\n");
    return 64;
  }
  wren_runner::ScriptOptions options;
  options.collectAlways = envFlag("WREN_GC_STRESS");
  options.tinyHeap = envFlag("WREN_TINY_HEAP");
  wren_runner::ScriptResult result = wren_runner::runScript(argv[1], options, true);
  if (result.exitCode == 66) std::fprintf(stderr, "wren_test: %s", result.err.c_str());
  std::fflush(stdout);
  return result.exitCode;
}
