// Imports: resolving a module name, loading and compiling a module the first time, and
// reading its variables.
#include <string>

#include "wren/compiler/compile.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"

namespace wren {

bool importModule(WrenVM* vm, Module* importer, String* name, Module** module, Closure** body) {
  std::string canonical(view(name));
  if (vm->config.resolveModuleFn != nullptr) {
    const char* importerName = importer != nullptr && importer->name != nullptr ? importer->name->bytes() : "core";
    const char* resolved = vm->config.resolveModuleFn(vm, importerName, name->bytes());
    if (resolved == nullptr) {
      failFormat(vm, "Could not resolve module '%s' imported from '%s'.", name->bytes(), importerName);
      return false;
    }
    canonical = resolved;
    if (resolved != name->bytes()) vm->config.reallocateFn(const_cast<char*>(resolved), 0, vm->config.userData);
  }
  *body = nullptr;
  if (Module* loaded = findModule(vm, canonical)) {
    *module = loaded;
    return true;
  }
  WrenLoadModuleResult loaded{nullptr, nullptr, nullptr};
  if (vm->config.loadModuleFn != nullptr) loaded = vm->config.loadModuleFn(vm, canonical.c_str());
  if (loaded.source == nullptr) {
    failFormat(vm, "Could not load module '%s'.", canonical.c_str());
    return false;
  }
  // Registered before it runs, so that an import cycle finds it.
  Module* m = addModule(vm, canonical);
  Closure* compiled = compileModule(vm, m, loaded.source);
  if (loaded.onComplete != nullptr) loaded.onComplete(vm, canonical.c_str(), loaded);
  if (compiled == nullptr) {
    failFormat(vm, "Could not compile module '%s'.", canonical.c_str());
    return false;
  }
  // The caller stores the body in a register before anything else allocates.
  vm->tempRoots.pop_back();
  *module = m;
  *body = compiled;
  return true;
}

bool importVariable(WrenVM* vm, Module* module, String* name, Value* result) {
  Value v = moduleVariable(module, view(name));
  if (v.isUndefined()) {
    failFormat(vm, "Could not find a variable named '%s' in module '%s'.", name->bytes(),
               module->name != nullptr ? module->name->bytes() : "core");
    return false;
  }
  *result = v;
  return true;
}

}  // namespace wren
