// Diagnostics: runtime error reports with stack traces, and a bytecode disassembler.
#include <cstdio>

#include "wren/vm/compiler.h"
#include "wren/vm/vm.h"

namespace wren {

// Functions without a recorded name are reported as "(unknown)".
const char* fnDebugName(ObjFn* fn) { return fn->debug->name != nullptr ? fn->debug->name : "(unknown)"; }

int fnLineAt(ObjFn* fn, const uint8_t* ip) {
  int offset = static_cast<int>(ip - fn->code.data);
  if (offset < 0) offset = 0;
  if (offset >= fn->debug->sourceLines.count) offset = fn->debug->sourceLines.count - 1;
  return offset < 0 ? 0 : fn->debug->sourceLines.data[offset];
}

// Reports the error value first, as text when it is a string, number or bool, then one line per
// frame from the innermost outward. Nothing is reported when the host set no error callback.
void printStackTrace(WrenVM* vm) {
  WrenErrorFn errorFn = vm->config.errorFn;
  if (errorFn == nullptr) return;
  ObjFiber* fiber = vm->fiber;
  Value error = fiber->error;
  if (isString(error)) {
    errorFn(vm, WREN_ERROR_RUNTIME, nullptr, -1, asString(error)->value);
  } else if (isNum(error)) {
    Value text = numToString(vm, asNum(error));
    errorFn(vm, WREN_ERROR_RUNTIME, nullptr, -1, asString(text)->value);
  } else if (isBool(error)) {
    errorFn(vm, WREN_ERROR_RUNTIME, nullptr, -1, asBool(error) ? "true" : "false");
  } else {
    errorFn(vm, WREN_ERROR_RUNTIME, nullptr, -1, "[error object]");
  }
  for (int i = fiber->numFrames - 1; i >= 0; i--) {
    CallFrame* frame = &fiber->frames[i];
    ObjFn* fn = frame->closure->fn;
    // The core module is an implementation detail: its frames are not shown.
    if (fn->module->name == nullptr) continue;
    // ip - 1 looks up the line of the last byte read rather than the next one.
    errorFn(vm, WREN_ERROR_STACK_TRACE, fn->module->name->value, fnLineAt(fn, frame->ip - 1), fnDebugName(fn));
  }
}

namespace {

// Opcode names in the declaration order of opcodes.h, so an OpCode value indexes its own name.
const char* const kOpNames[] = {
#define OPCODE(name, effect, operands) #name,
#include "wren/vm/opcodes.h"
#undef OPCODE
};

}  // namespace

void dumpCode(WrenVM* vm, ObjFn* fn) {
  std::printf("%s: %s\n", fn->module->name != nullptr ? fn->module->name->value : "core", fnDebugName(fn));
  int i = 0;
  int lastLine = -1;
  while (i < fn->code.count) {
    OpCode op = static_cast<OpCode>(fn->code.data[i]);
    int line = fn->debug->sourceLines.data[i];
    if (line != lastLine) std::printf("%4d:", line);
    else std::printf("     ");
    lastLine = line;
    std::printf(" %04d  %-18s", i, kOpNames[static_cast<int>(op)]);
    int operands = opcodeOperandBytes(op);
    if (op == OpCode::CLOSURE) {
      // Two-byte operands are big-endian, with the high byte first.
      int constant = (fn->code.data[i + 1] << 8) | fn->code.data[i + 2];
      ObjFn* inner = asFn(fn->constants.data[constant]);
      // A closure's length varies: two bytes of constant index, plus two bytes for each upvalue of
      // the inner function.
      operands = 2 + inner->numUpvalues * 2;
      std::printf(" %d (%s)", constant, fnDebugName(inner));
    } else if (op >= OpCode::CALL_0 && op <= OpCode::SUPER_16) {
      int symbol = (fn->code.data[i + 1] << 8) | fn->code.data[i + 2];
      // Call and super opcodes carry a method symbol, which is printed by name from the VM's
      // method name table.
      std::printf(" %d '%s'", symbol, vm->methodNames.names.data[symbol]->value);
    } else if (operands == 1) {
      std::printf(" %d", fn->code.data[i + 1]);
    } else if (operands == 2) {
      std::printf(" %d", (fn->code.data[i + 1] << 8) | fn->code.data[i + 2]);
    }
    std::printf("\n");
    i += 1 + operands;
  }
}

}  // namespace wren
