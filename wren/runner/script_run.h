// Running a script file as the conformance suite expects (the wren_test contract), in this
// process: the file is module "./<path without .wren>", imports starting with "./" or "../"
// resolve against the importing module's directory, a module's source is the file of its
// name plus ".wren" (below `root`), output and errors are collected as the runner prints them.
#pragma once

#include <string>

namespace wren_runner {

struct ScriptOptions {
  std::string root = ".";          // folder the module names are relative to
  size_t initialHeap = 100u << 20;  // the runner's heap: large, so timings measure the VM
  bool collectAlways = false;      // stress mode: a collection at every allocation
  bool tinyHeap = false;           // a heap of a few kilobytes
};

struct ScriptResult {
  std::string out;
  std::string err;
  int exitCode = 0;  // 0, 65 after a compile error, 70 after a runtime error
};

// The module name of a script path: "test/a/b.wren" -> "./test/a/b".
std::string moduleNameOf(const std::string& path);

// Runs the file `path` (relative to options.root). Output goes to `out` of the result unless
// `echo` is set, in which case it goes to standard output and errors to standard error as
// they come.
ScriptResult runScript(const std::string& path, const ScriptOptions& options, bool echo = false);

}  // namespace wren_runner
