// The VM: its state, the interpreter entry points and the services the compiler, the core
// library and the C API share.
//
// Methods are found by a VM-wide symbol number for each signature; every class holds a dense
// array of methods indexed by symbol, filled by copy-down inheritance when the class is made,
// so a call is one array load. Fibers own their stacks and call frames; the interpreter runs
// the current fiber until every fiber is done, one suspends, or an error reaches the root.
#pragma once

#include "wren/vm/value.h"

namespace wren {

constexpr int kMaxTempRoots = 8;
constexpr int kMaxParameters = 16;
constexpr int kMaxMethodName = 64;
constexpr int kMaxMethodSignature = kMaxMethodName + kMaxParameters * 2 + 1;
constexpr int kMaxVariableName = 64;
constexpr int kMaxFields = 255;
constexpr int kMaxModuleVars = 65536;

enum class OpCode : uint8_t {
#define OPCODE(name, effect, operands) name,
#include "wren/vm/opcodes.h"
#undef OPCODE
};

struct Compiler;

}  // namespace wren

struct WrenHandle {
  wren::Value value;
  WrenHandle* prev;
  WrenHandle* next;
};

struct WrenVM {
  wren::ObjClass* boolClass;
  wren::ObjClass* classClass;
  wren::ObjClass* fiberClass;
  wren::ObjClass* fnClass;
  wren::ObjClass* listClass;
  wren::ObjClass* mapClass;
  wren::ObjClass* nullClass;
  wren::ObjClass* numClass;
  wren::ObjClass* objectClass;
  wren::ObjClass* rangeClass;
  wren::ObjClass* stringClass;

  wren::ObjFiber* fiber;          // running fiber, null when none
  wren::ObjMap* modules;          // name (null for core) -> module
  wren::ObjModule* lastModule;    // most recently imported module

  size_t bytesAllocated;
  size_t nextGC;
  bool gcEveryAllocation;
  wren::Obj* first;               // every heap object
  wren::Obj** gray;
  int grayCount;
  int grayCapacity;
  wren::Obj* tempRoots[wren::kMaxTempRoots];
  int numTempRoots;
  WrenHandle* handles;
  wren::Value* apiStack;          // slots of the C API, in the current fiber or a scratch one
  WrenConfiguration config;
  wren::Compiler* compiler;       // compiler being run, its functions are roots
  wren::SymbolTable methodNames;
  // Backward jumps and calls left before "Step limit exceeded." (hosts that run untrusted
  // or fuzzed code set it; practically unlimited otherwise).
  int64_t stepsLeft;
};

namespace wren {

// ---- Temporary roots: objects only held by native code while something allocates ----------
inline void pushRoot(WrenVM* vm, Obj* obj) { vm->tempRoots[vm->numTempRoots++] = obj; }
inline void popRoot(WrenVM* vm) { vm->numTempRoots--; }

void collectGarbage(WrenVM* vm);
void grayObj(WrenVM* vm, Obj* obj);
void grayValue(WrenVM* vm, Value value);
void grayBuffer(WrenVM* vm, Buffer<Value>& buffer);
// Runs the host's finalizer of a foreign object, if its class has one.
void finalizeForeign(WrenVM* vm, ObjForeign* foreign);

// ---- Modules and variables ----------------------------------------------------------------
ObjModule* getModule(WrenVM* vm, Value name);
ObjModule* getCoreModule(WrenVM* vm);
// Returns the symbol, -1 if already defined, -2 if too many variables, -3 if a lowercase
// name was used before this definition (its first use line then goes to *line).
int defineVariable(WrenVM* vm, ObjModule* module, const char* name, size_t length, Value value, int* line);
int declareVariable(WrenVM* vm, ObjModule* module, const char* name, size_t length, int line);
Value findVariable(WrenVM* vm, ObjModule* module, const char* name);

// ---- Running code -------------------------------------------------------------------------
WrenInterpretResult interpretInModule(WrenVM* vm, const char* module, const char* source);
ObjClosure* compileSource(WrenVM* vm, const char* module, const char* source, bool isExpression,
                          bool printErrors);
WrenInterpretResult runInterpreter(WrenVM* vm, ObjFiber* fiber);
void callFunction(WrenVM* vm, ObjFiber* fiber, ObjClosure* closure, int numArgs);
Value importModule(WrenVM* vm, Value name);
Value getModuleVariable(WrenVM* vm, ObjModule* module, Value variableName);
// Sets the current fiber's error to a new string; primitives then return false.
void setError(WrenVM* vm, const char* message);
void setErrorValue(WrenVM* vm, Value error);
inline bool hasError(ObjFiber* fiber) { return !isNull(fiber->error); }
void bindForeignClass(WrenVM* vm, ObjClass* cls, ObjModule* module);
int methodSymbol(WrenVM* vm, const char* signature);
const char* fnDebugName(ObjFn* fn);
int fnLineAt(ObjFn* fn, const uint8_t* ip);

// Diagnostics.
void printStackTrace(WrenVM* vm);
void dumpCode(WrenVM* vm, ObjFn* fn);

// ---- Core library -------------------------------------------------------------------------
void initializeCore(WrenVM* vm);
extern const char kCoreModuleSource[];

}  // namespace wren
