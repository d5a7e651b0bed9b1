/*
 * Keeps the registry of modules and each module's numbered top-level variables, where vars and
 * firstUse are parallel arrays indexed by the number varNames gives a name. addModule seeds a new
 * module with the core variables. declareUndefinedVariable reserves a number for a forward
 * reference, and defineModuleVariable fills that number in or adds a new one, reporting clashes
 * through DefineResult.
 */
#include "wren/runtime/modules.h"

#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"

namespace wren {

namespace {

int addVariable(WrenVM* vm, Module* module, std::string_view name, Value value, int line) {
  // Returns -2 once the module holds kMaxModuleVariables names; defineModuleVariable turns that
  // into TooMany.
  if (module->varCount >= kMaxModuleVariables) return -2;
  if (module->varCount == module->varCapacity) {
    // Both arrays grow together, starting at 16 and then doubling, so firstUse has a slot for
    // every variable.
    uint32_t grown = module->varCapacity < 16 ? 16 : module->varCapacity * 2;
    module->vars = resizeArray(vm, module->vars, module->varCapacity, grown);
    module->firstUse = resizeArray(vm, module->firstUse, module->varCapacity, grown);
    module->varCapacity = grown;
  }
  // For a name not yet in the table, intern hands out the next number, which equals varCount, so
  // the value lands in the slot just past the last variable.
  uint32_t index = module->varNames->intern(name);
  module->vars[index] = value;
  module->firstUse[index] = line;
  module->varCount++;
  return static_cast<int>(index);
}

bool isLowercaseName(std::string_view name) { return !name.empty() && name[0] >= 'a' && name[0] <= 'z'; }

}  // namespace

Module* newModule(WrenVM* vm, String* name) {
  TempRoot keep(vm, name);
  auto* m = newObject<Module>(vm, Kind::Module, nullptr);
  m->name = name;
  m->vars = nullptr;
  m->varCount = 0;
  m->varCapacity = 0;
  m->varNames = nullptr;  // registered already: freeing the VM must find no garbage if `new` throws
  m->varNames = new SymbolTable();
  m->firstUse = nullptr;
  m->lastBody = nullptr;
  return m;
}

Module* findModule(WrenVM* vm, std::string_view name) {
  auto it = vm->modules.find(std::string(name));
  return it == vm->modules.end() ? nullptr : it->second;
}

Module* addModule(WrenVM* vm, std::string_view name) {
  Module* module = newModule(vm, newString(vm, name));
  vm->modules[std::string(name)] = module;
  if (Module* core = vm->coreModule) {
    for (uint32_t i = 0; i < core->varCount; i++) addVariable(vm, module, core->varNames->name(i), core->vars[i], 0);
  }
  return module;
}

int findModuleVariable(const Module* module, std::string_view name) {
  uint32_t index = module->varNames->find(name);
  return index == SymbolTable::kMissing ? -1 : static_cast<int>(index);
}

int declareUndefinedVariable(WrenVM* vm, Module* module, std::string_view name, int line) {
  return addVariable(vm, module, name, Value::undefined(), line);
}

DefineResult defineModuleVariable(WrenVM* vm, Module* module, std::string_view name, Value value, int* index,
                                  int* firstUse) {
  int existing = findModuleVariable(module, name);
  if (existing < 0) {
    *index = addVariable(vm, module, name, value, 0);
    return *index == -2 ? DefineResult::TooMany : DefineResult::Ok;
  }
  *index = existing;
  // A defined variable cannot be redefined; only one still holding the undefined marker from its
  // first use is filled in here.
  if (!module->vars[existing].isUndefined()) return DefineResult::AlreadyDefined;
  module->vars[existing] = value;
  // A capitalised name may be used before its definition (a class referring to a later one);
  // a lowercase one may not.
  if (isLowercaseName(name)) {
    *firstUse = module->firstUse[existing];
    return DefineResult::UsedBefore;
  }
  return DefineResult::Ok;
}

Value moduleVariable(const Module* module, std::string_view name) {
  int index = findModuleVariable(module, name);
  return index < 0 ? Value::undefined() : module->vars[index];
}

}  // namespace wren
