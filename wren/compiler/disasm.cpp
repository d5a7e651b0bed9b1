// wrenDumpModule: the code of every function of a module, one instruction a line, for
// looking at what the code generator made.
#include <cstdio>
#include <set>

#include "wren/compiler/opcodes.h"
#include "wren/include/wren_internal.h"
#include "wren/runtime/functions.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"

using namespace wren;

namespace {

// Prints one function's instructions (offset, line, name, operand units, layout), then the method
// name of each call site, then recurses into its nested functions.
void dumpProto(WrenVM* vm, const Proto* p, std::set<const Proto*>& seen) {
  // A function reached more than once, for example from the body and from a class or variable, is
  // printed only the first time.
  if (!seen.insert(p).second) return;
  std::printf("== %s (registers %u, arity %u)\n", p->name != nullptr ? p->name->bytes() : "?", p->maxRegs, p->arity);
  for (uint32_t pc = 0; pc < p->codeLength;) {
    auto op = static_cast<Op>(p->code[pc]);
    // An op code past the table has no known length, so the walk cannot find the next instruction
    // and stops.
    if (op >= Op::Count) {
      std::printf("%5u  ??? %u\n", pc, p->code[pc]);
      break;
    }
    std::printf("%5u  line %-4d %-12s", pc, lineAt(p, pc), kOpName[static_cast<int>(op)]);
    for (int i = 1; i < kOpLength[static_cast<int>(op)]; i++) std::printf(" %u", p->code[pc + i]);
    std::printf("   ; %s\n", kOpLayout[static_cast<int>(op)]);
    pc += kOpLength[static_cast<int>(op)];
  }
  for (uint32_t i = 0; i < p->siteCount; i++) {
    std::printf("  site %u: %s\n", i, vm->methodNames.name(p->sites[i].symbol).c_str());
  }
  for (uint32_t i = 0; i < p->protoCount; i++) dumpProto(vm, p->protos[i], seen);
}

}  // namespace

void wrenDumpModule(WrenVM* vm, const char* module) {
  Module* m = findModule(vm, module);
  if (m == nullptr) return;
  // Functions are reached from the module's classes and closures held in its variables.
  std::set<const Proto*> seen;
  if (m->lastBody != nullptr) dumpProto(vm, m->lastBody, seen);
  for (uint32_t i = 0; i < m->varCount; i++) {
    Value v = m->vars[i];
    if (isKind(v, Kind::Closure)) dumpProto(vm, as<Closure>(v)->proto, seen);
    if (isKind(v, Kind::Class)) {
      // Both the class and the class in its cls field are walked; one with no method table is
      // skipped.
      for (Class* c : {as<Class>(v), as<Class>(v)->cls}) {
        if (c->methods == nullptr) continue;
        // The table has methodMask + 1 slots. Only code methods whose function belongs to this
        // module are printed, so methods inherited from other modules are left out.
        for (uint32_t k = 0; k <= c->methodMask; k++) {
          const Method& method = c->methods[k];
          if (method.kind == MethodKind::Code && method.closure->proto->module == m) {
            dumpProto(vm, method.closure->proto, seen);
          }
        }
      }
    }
  }
}
