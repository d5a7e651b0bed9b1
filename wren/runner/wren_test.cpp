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
// collects at every allocation; WREN_TINY_HEAP=1 runs with a heap of a few kilobytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"

namespace {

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
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

bool isRelative(const char* name) { return std::strncmp(name, "./", 2) == 0 || std::strncmp(name, "../", 3) == 0; }

// Joins name to the directory of importer and removes "." and ".." components.
std::string resolvePath(const std::string& importer, const std::string& name) {
  std::string dir;
  size_t slash = importer.rfind('/');
  if (slash != std::string::npos) dir = importer.substr(0, slash);
  std::string joined = dir.empty() ? name : dir + "/" + name;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = parts.empty() || parts[0] != ".." ? "." : "";
  for (size_t i = 0; i < parts.size(); i++) {
    if (!result.empty()) result += "/";
    result += parts[i];
  }
  return result;
}

const char* resolveModule(WrenVM*, const char* importer, const char* name) {
  if (!isRelative(name)) return name;
  return copyString(resolvePath(importer, name));
}

void freeSource(WrenVM*, const char*, WrenLoadModuleResult result) { std::free(const_cast<char*>(result.source)); }

WrenLoadModuleResult loadModule(WrenVM*, const char* name) {
  WrenLoadModuleResult result = {nullptr, nullptr, nullptr};
  std::string source;
  if (!readFile(std::string(name) + ".wren", &source)) return result;
  result.source = copyString(source);
  result.onComplete = freeSource;
  return result;
}

void write(WrenVM*, const char* text) { std::fputs(text, stdout); }

void reportError(WrenVM*, WrenErrorType type, const char* module, int line, const char* message) {
  switch (type) {
    case WREN_ERROR_COMPILE: std::fprintf(stderr, "[%s line %d] %s\n", module, line, message); break;
    case WREN_ERROR_RUNTIME: std::fprintf(stderr, "%s\n", message); break;
    case WREN_ERROR_STACK_TRACE: std::fprintf(stderr, "[%s line %d] in %s\n", module, line, message); break;
  }
}

const size_t kInitialHeap = (getenv("WREN_HEAP_MB") ? atoi(getenv("WREN_HEAP_MB")) : 100) * size_t{1024 * 1024};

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
  std::string path = argv[1];
  std::string source;
  if (!readFile(path, &source)) {
    std::fprintf(stderr, "wren_test: cannot read '%s'\n", path.c_str());
    return 66;
  }
  std::string module = path;
  if (module.size() > 5 && module.compare(module.size() - 5, 5, ".wren") == 0) module.resize(module.size() - 5);
  if (!isRelative(module.c_str()) && module[0] != '/') module = "./" + module;

  WrenConfiguration config;
  wrenInitConfiguration(&config);
  config.resolveModuleFn = resolveModule;
  config.loadModuleFn = loadModule;
  config.writeFn = write;
  config.errorFn = reportError;
  config.initialHeapSize = kInitialHeap;
  if (envFlag("WREN_TINY_HEAP")) {
    config.initialHeapSize = 16 * 1024;
    config.minHeapSize = 8 * 1024;
    config.heapGrowthPercent = 10;
  }
  WrenVM* vm = wrenNewVM(&config);
  if (envFlag("WREN_GC_STRESS")) wrenSetCollectOnEveryAllocation(vm, true);
  WrenInterpretResult result = wrenInterpret(vm, module.c_str(), source.c_str());
  if (envFlag("WREN_DUMP")) wrenDumpModule(vm, module.c_str());
  wrenFreeVM(vm);
  std::fflush(stdout);
  switch (result) {
    case WREN_RESULT_COMPILE_ERROR: return 65;
    case WREN_RESULT_RUNTIME_ERROR: return 70;
    default: return 0;
  }
}
