/*
 * Runs one script file in a fresh VM and collects what it prints. runScript reads the file and
 * fills a configuration whose callbacks all reach a Session through the VM's user data. It
 * interprets the source under the name moduleNameOf gives, frees the VM and maps the outcome to an
 * exit code. Imports pass through resolveModule, which rewrites relative names against the
 * importer, and loadModule, which reads "<name>.wren" below the root and returns a malloc'd copy
 * that freeSource releases. write and reportError either echo to the standard streams or append to
 * the result.
 */
#include "wren/runner/script_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"

namespace wren_runner {

namespace {

// State shared by every callback; it lives on runScript's stack, so the VM must be freed before
// runScript returns, as it is.
struct Session {
  const ScriptOptions* options;
  ScriptResult* result;
  bool echo;
};

// Valid only for VMs made by runScript, whose user data is a Session.
Session& session(WrenVM* vm) { return *static_cast<Session*>(wrenGetUserData(vm)); }

// False only when the file cannot be opened; out is cleared first so it holds just this file's
// bytes.
bool readFile(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  out->clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

char* copyString(const std::string& s) {
  // The NUL is copied too, and malloc is used so that free can release the copy.
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// Only "./" and "../" prefixes count as relative, so "meta" or "/x/y" are returned unchanged by
// resolveModule.
bool isRelative(const char* name) { return std::strncmp(name, "./", 2) == 0 || std::strncmp(name, "../", 3) == 0; }

// The file of a path: below the root unless the path is absolute.
std::string fileOf(const ScriptOptions& options, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : options.root + "/" + path;
}

// Joins name to the directory of importer and removes "." and ".." components.
std::string resolvePath(const std::string& importer, const std::string& name) {
  std::string dir;
  size_t slash = importer.rfind('/');
  if (slash != std::string::npos) dir = importer.substr(0, slash);
  std::string joined = dir.empty() ? name : dir + "/" + name;
  bool absolute = joined[0] == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  // Using <= lets the part after the last slash, or a trailing empty part, be visited once.
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part == "..") {
      // A ".." with nothing to pop stays in a relative path: "../../x" joined to "a" gives "../x".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {  // above the root directory is the root directory
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // Worked case: importer "./test/a/b" and name "../c" give parts ["test","c"] and the result
  // "./test/c", in the same "./" form that moduleNameOf produces.
  std::string result = absolute || (!parts.empty() && parts[0] == "..") ? "" : ".";
  for (const std::string& part : parts) {
    if (!result.empty() || absolute) result += "/";
    result += part;
  }
  if (result.empty()) result.push_back('/');  // the root directory itself
  return result;
}

// The resolver's result is freed by the VM through its allocator (the system one here).
const char* resolveModule(WrenVM*, const char* importer, const char* name) {
  if (!isRelative(name)) return name;
  return copyString(resolvePath(importer, name));
}

void freeSource(WrenVM*, const char*, WrenLoadModuleResult result) { std::free(const_cast<char*>(result.source)); }

WrenLoadModuleResult loadModule(WrenVM* vm, const char* name) {
  WrenLoadModuleResult result = {nullptr, nullptr, nullptr};
  std::string source;
  // The name is already resolved, e.g. "./test/c" is read from root + "/./test/c.wren"; an
  // unreadable file leaves source null, which means not found.
  if (!readFile(fileOf(*session(vm).options, std::string(name) + ".wren"), &source)) return result;
  result.source = copyString(source);
  result.onComplete = freeSource;
  return result;
}

void write(WrenVM* vm, const char* text) {
  Session& s = session(vm);
  if (s.echo) {
    std::fputs(text, stdout);
  } else {
    s.result->out += text;
  }
}

void reportError(WrenVM* vm, WrenErrorType type, const char* module, int line, const char* message) {
  char prefix[64] = "";
  std::string text;
  switch (type) {
    case WREN_ERROR_COMPILE:
      std::snprintf(prefix, sizeof prefix, " line %d] ", line);
      text = std::string("[") + module + prefix + message + "\n";
      break;
    case WREN_ERROR_RUNTIME: text = std::string(message) + "\n"; break;
    case WREN_ERROR_STACK_TRACE:
      std::snprintf(prefix, sizeof prefix, " line %d] in ", line);
      text = std::string("[") + module + prefix + message + "\n";
      break;
  }
  Session& s = session(vm);
  if (s.echo) {
    std::fputs(text.c_str(), stderr);
  } else {
    s.result->err += text;
  }
}

}  // namespace

std::string moduleNameOf(const std::string& path) {
  std::string module = path;
  // Only a name longer than ".wren" loses the suffix; then "./" is added unless the name is
  // relative or absolute: "test/a/b.wren" becomes "./test/a/b".
  if (module.size() > 5 && module.compare(module.size() - 5, 5, ".wren") == 0) module.resize(module.size() - 5);
  if (!isRelative(module.c_str()) && module[0] != '/') module = "./" + module;
  return module;
}

ScriptResult runScript(const std::string& path, const ScriptOptions& options, bool echo) {
  ScriptResult result;
  std::string source;
  if (!readFile(fileOf(options, path), &source)) {
    result.err = "cannot read '" + path + "'\n";
    // 66 is reported before any VM exists, so no script output precedes it.
    result.exitCode = 66;
    return result;
  }
  Session s{&options, &result, echo};
  WrenConfiguration config;
  wrenInitConfiguration(&config);
  config.resolveModuleFn = resolveModule;
  config.loadModuleFn = loadModule;
  config.writeFn = write;
  config.errorFn = reportError;
  config.initialHeapSize = options.initialHeap;
  config.userData = &s;
  // The tiny heap overrides all three heap settings, including the initialHeap set just above.
  if (options.tinyHeap) {
    config.initialHeapSize = 16 * 1024;
    config.minHeapSize = 8 * 1024;
    config.heapGrowthPercent = 10;
  }
  WrenVM* vm = wrenNewVM(&config);
  // Stress mode starts after wrenNewVM, so the VM's own setup runs without it.
  if (options.collectAlways) wrenSetCollectOnEveryAllocation(vm, true);
  std::string module = moduleNameOf(path);
  WrenInterpretResult outcome = wrenInterpret(vm, module.c_str(), source.c_str());
  // The dump runs whatever the outcome, and before wrenFreeVM, which would discard the module.
  if (std::getenv("WREN_DUMP") != nullptr) wrenDumpModule(vm, module.c_str());
  wrenFreeVM(vm);
  switch (outcome) {
    case WREN_RESULT_COMPILE_ERROR: result.exitCode = 65; break;
    case WREN_RESULT_RUNTIME_ERROR: result.exitCode = 70; break;
    // Only success reaches the default and gives 0.
    default: result.exitCode = 0; break;
  }
  return result;
}

}  // namespace wren_runner
