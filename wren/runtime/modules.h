// Modules: the registry of loaded modules and their top-level variables.
//
// A module's variables are numbered in definition order; compiled code reads and writes them
// by number. A name used before its definition is declared with the undefined marker and the
// line of that first use; the compiler reports it if the module ends without a definition.
// A new module starts with a copy of every core variable (Object, List, System, ...).
#pragma once

#include <string_view>

#include "wren/runtime/vm.h"

namespace wren {

constexpr uint32_t kMaxModuleVariables = 65536;

Module* newModule(WrenVM* vm, String* name);
Module* findModule(WrenVM* vm, std::string_view name);
// Creates the module, registers it under its name, and copies the core variables into it.
Module* addModule(WrenVM* vm, std::string_view name);

int findModuleVariable(const Module* module, std::string_view name);  // -1 if absent
// Declares a variable used before its definition; -2 when the module is full.
int declareUndefinedVariable(WrenVM* vm, Module* module, std::string_view name, int line);

enum class DefineResult { Ok, AlreadyDefined, TooMany, UsedBefore };
// Defines a variable (or gives a value to one declared by its use). On UsedBefore (a lowercase
// name used before its definition) *firstUse holds that line; *index is valid unless TooMany.
DefineResult defineModuleVariable(WrenVM* vm, Module* module, std::string_view name, Value value, int* index,
                                  int* firstUse);
// The value, or undefined when the module has no such (defined) variable.
Value moduleVariable(const Module* module, std::string_view name);

}  // namespace wren
