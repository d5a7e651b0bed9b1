/*
 * Parses the source, generates the module body, then either sends every diagnostic to the error
 * callback or wraps the body in a closure. The parser and code generator share one Diagnostics and
 * StackRoom. The result stays on tempRoots for the caller, while compile roots pushed during the
 * call are dropped.
 */
#include "wren/compiler/compile.h"

#include <cstring>

#include "wren/compiler/codegen.h"
#include "wren/runtime/functions.h"
#include "wren/syntax/parser.h"

namespace wren {

Closure* compileModule(WrenVM* vm, Module* module, const char* source) {
  // The size is restored at the end, so roots the code generator pushes (attribute maps, for
  // example) live only through compilation.
  size_t rootLevel = vm->compileRoots.size();
  Diagnostics diagnostics;
  ast::Arena arena;
  StackRoom room;
  Parser parser(vm, module, source, std::strlen(source), vm->config.allowSemicolons != 0, arena, diagnostics, room);
  ast::Function* body = parser.parseModule();
  // Code is generated even after errors: some errors (jumps too long, too many constants)
  // only show there.
  CodeGen codegen(vm, module, diagnostics, source, room);
  Proto* proto = codegen.compile(body);

  Closure* result = nullptr;
  if (diagnostics.any()) {
    if (vm->config.errorFn != nullptr) {
      const char* name = module->name != nullptr ? module->name->bytes() : "core";
      for (const Diagnostics::Entry& e : diagnostics.entries()) {
        vm->config.errorFn(vm, WREN_ERROR_COMPILE, name, e.line, e.message.c_str());
      }
    }
  } else {
    module->lastBody = proto;
    result = newClosure(vm, proto, nullptr);
    vm->tempRoots.push_back(objectValue(result));
  }
  vm->compileRoots.resize(rootLevel);
  return result;
}

}  // namespace wren
