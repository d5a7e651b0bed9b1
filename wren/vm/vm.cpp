// The interpreter loop and the VM services around it: calls, fibers' frames and upvalues,
// classes and methods made by bytecode, modules and imports.
#include "wren/vm/vm.h"

#include <cstdio>
#include <cstdlib>

#include "wren/vm/compiler.h"

namespace wren {

namespace {

// Keeps the fiber's open upvalues sorted by stack address, highest first. It walks past every
// upvalue above `local` and returns the one already on that slot if there is one. Otherwise it
// links a new upvalue between `prev` and `upvalue`. Example: with open slots 5 and 2, capturing
// slot 3 stops at 2 with `prev` at 5, and the new upvalue goes between them.
ObjUpvalue* captureUpvalue(WrenVM* vm, ObjFiber* fiber, Value* local) {
  ObjUpvalue* prev = nullptr;
  ObjUpvalue* upvalue = fiber->openUpvalues;
  while (upvalue != nullptr && upvalue->value > local) {
    prev = upvalue;
    upvalue = upvalue->next;
  }
  // Handing back the existing upvalue lets two closures that capture the same local share one
  // cell, so each sees the other's writes.
  if (upvalue != nullptr && upvalue->value == local) return upvalue;
  ObjUpvalue* created = newUpvalue(vm, local);
  created->next = upvalue;
  if (prev == nullptr) fiber->openUpvalues = created;
  else prev->next = created;
  return created;
}

// Because the list is ordered highest address first, every upvalue at or above `last` sits at its
// front, and the loop stops at the first one below. Each closed upvalue copies the slot's current
// value into its own `closed` field and points `value` there, so closures keep the value after the
// stack slot is reused.
void closeUpvalues(ObjFiber* fiber, Value* last) {
  while (fiber->openUpvalues != nullptr && fiber->openUpvalues->value >= last) {
    ObjUpvalue* upvalue = fiber->openUpvalues;
    upvalue->closed = *upvalue->value;
    upvalue->value = &upvalue->closed;
    fiber->openUpvalues = upvalue->next;
  }
}

// Formats the class name and the signature text for `symbol`, so `symbol` must be a valid index
// into the VM's method name table.
void methodNotFound(WrenVM* vm, ObjClass* classObj, int symbol) {
  setErrorValue(vm, stringFormat(vm, "@ does not implement '$'.", objVal(classObj->name),
                                 vm->methodNames.names.data[symbol]->value));
}

bool isBuiltinClass(WrenVM* vm, ObjClass* c) {
  return c == vm->classClass || c == vm->fiberClass || c == vm->fnClass || c == vm->listClass ||
         c == vm->mapClass || c == vm->rangeClass || c == vm->stringClass || c == vm->boolClass ||
         c == vm->nullClass || c == vm->numClass;
}

// Returns null when the inheritance is allowed, or else an error string, with the checks applied
// in this order. A field count of -1 marks a foreign class, both for the superclass and for the
// class being made. Example: a superclass with 200 fields and a new class with 60 gives 260, which
// is over kMaxFields (255) and is rejected.
Value validateSuperclass(WrenVM* vm, Value name, Value superclassValue, int numFields) {
  if (!isClass(superclassValue)) return stringFormat(vm, "Class '@' cannot inherit from a non-class object.", name);
  ObjClass* superclass = asClass(superclassValue);
  if (isBuiltinClass(vm, superclass)) {
    return stringFormat(vm, "Class '@' cannot inherit from built-in class '@'.", name, objVal(superclass->name));
  }
  if (superclass->numFields == -1) {
    return stringFormat(vm, "Class '@' cannot inherit from foreign class '@'.", name, objVal(superclass->name));
  }
  if (numFields == -1 && superclass->numFields > 0) {
    return stringFormat(vm, "Foreign class '@' may not inherit from a class with fields.", name);
  }
  if (superclass->numFields + numFields > kMaxFields) {
    return stringFormat(vm, "Class '@' may not have more than 255 fields, including inherited ones.", name);
  }
  return kNullVal;
}

// Stack: name, superclass -> class. Sets the fiber's error on failure.
void createClass(WrenVM* vm, int numFields, ObjModule* module) {
  // The name is at stackTop[-2] and the superclass at stackTop[-1]. On error both stay on the
  // stack and only the fiber's error is set. On success the class replaces the name and the
  // superclass slot is dropped.
  ObjFiber* fiber = vm->fiber;
  Value name = fiber->stackTop[-2];
  Value superclass = fiber->stackTop[-1];
  Value error = validateSuperclass(vm, name, superclass, numFields);
  if (!isNull(error)) {
    fiber->error = error;
    return;
  }
  ObjClass* cls = newClass(vm, asClass(superclass), numFields, asString(name));
  fiber->stackTop[-2] = objVal(cls);
  fiber->stackTop--;
  // Only foreign classes (numFields -1) ask the host for an allocator and finalizer. CLASS passes
  // a null module, which is never read here.
  if (numFields == -1) bindForeignClass(vm, cls, module);
}

// Returns null when the host installed no binder; bindMethodValue treats that the same as the host
// not knowing the method.
WrenForeignMethodFn findForeignMethod(WrenVM* vm, const char* moduleName, const char* className, bool isStatic,
                                      const char* signature) {
  if (vm->config.bindForeignMethodFn == nullptr) return nullptr;
  return vm->config.bindForeignMethodFn(vm, moduleName, className, isStatic, signature);
}

// A string method value is a foreign signature that the host resolves; any other value is a
// closure. The class name is read before `cls` is switched to the metaclass for static methods, so
// the host sees the class's own name. A module with a null name is reported as "core". On failure
// nothing is bound, and the caller checks the fiber's error.
void bindMethodValue(WrenVM* vm, bool isStatic, int symbol, ObjModule* module, ObjClass* cls, Value methodValue) {
  const char* className = cls->name->value;
  if (isStatic) cls = cls->obj.classObj;
  Method method;
  if (isString(methodValue)) {
    const char* moduleName = module->name != nullptr ? module->name->value : "core";
    method.type = MethodType::Foreign;
    method.as.foreign = findForeignMethod(vm, moduleName, className, isStatic, asString(methodValue)->value);
    if (method.as.foreign == nullptr) {
      setErrorValue(vm, stringFormat(vm, "Could not find foreign method '@' for class $ in module '$'.", methodValue,
                                     className, moduleName));
      return;
    }
  } else {
    method.type = MethodType::Block;
    method.as.closure = asClosure(methodValue);
    bindMethodCode(cls, method.as.closure->fn);
  }
  bindMethod(vm, cls, symbol, method);
}

// Runs a foreign method on the top numArgs stack values; its result ends up in the first.
void callForeign(WrenVM* vm, ObjFiber* fiber, WrenForeignMethodFn foreign, int numArgs) {
  // The API stack starts at the receiver, so slot 0 is the receiver and the foreign method leaves
  // its result there. Resetting stackTop to one past it drops the arguments. Example: numArgs 3
  // with stackTop at slot 10 puts apiStack at slot 7, and stackTop ends at slot 8. The previous
  // apiStack is restored afterwards.
  Value* savedApiStack = vm->apiStack;
  vm->apiStack = fiber->stackTop - numArgs;
  foreign(vm);
  // The foreign method may have grown the stack; apiStack was moved with it.
  fiber->stackTop = vm->apiStack + 1;
  vm->apiStack = savedApiStack;
}

// The allocator must be bound as a foreign method on this very class under "<allocate>" (10
// characters). The symbol is -1 when no foreign class ever registered one, and it is past `count`
// when this class's method array is shorter. The allocator runs with API slot 0 at the frame's
// first slot, which holds the class.
void createForeign(WrenVM* vm, ObjFiber* fiber, Value* stack) {
  ObjClass* cls = asClass(stack[0]);
  int symbol = symbolTableFind(vm->methodNames, "<allocate>", 10);
  if (symbol == -1 || symbol >= cls->methods.count || cls->methods.data[symbol].type != MethodType::Foreign) {
    setErrorValue(vm, stringFormat(vm, "Foreign class '@' has no allocator.", objVal(cls->name)));
    return;
  }
  Value* savedApiStack = vm->apiStack;
  vm->apiStack = stack;
  cls->methods.data[symbol].as.foreign(vm);
  vm->apiStack = savedApiStack;
}

// The error of the current fiber unwinds to the nearest fiber run by try(); if none, the
// stack trace is reported and the VM stops.
void handleRuntimeError(WrenVM* vm) {
  // Walks the caller chain, giving each fiber the error and detaching it from its caller. The
  // first fiber in the Try state hands the error to its caller as the result of the call that ran
  // it, and that caller becomes current.
  ObjFiber* current = vm->fiber;
  Value error = current->error;
  while (current != nullptr) {
    current->error = error;
    if (current->state == FiberState::Try) {
      ObjFiber* caller = current->caller;
      current->caller = nullptr;
      // The caller's top slot is where the result of the call that started the failed fiber
      // belongs.
      caller->stackTop[-1] = error;
      vm->fiber = caller;
      return;
    }
    ObjFiber* caller = current->caller;
    current->caller = nullptr;
    current = caller;
  }
  // The stack trace is printed while vm->fiber still names the fiber that raised the error; only
  // afterwards is the VM stopped.
  printStackTrace(vm);
  vm->fiber = nullptr;
  vm->apiStack = nullptr;
}

// Tests only the first byte for ASCII a–z, so an empty name counts as not local.
bool isLocalName(const char* name) { return name[0] >= 'a' && name[0] <= 'z'; }

// A forward declaration is a quiet NaN with the sign bit clear and the undefined tag in its low
// byte. The line of its first use is held in bits 8 and up, as declareVariable builds it. The
// plain undefined value has the same low bits and is excluded explicitly.
constexpr uint64_t kForwardMask = kSignBit | kQuietNaN | 0xff;
constexpr uint64_t kForwardTag = kQuietNaN | kTagUndefined;
bool isForwardDeclaration(Value v) { return (v & kForwardMask) == kForwardTag && v != kUndefinedVal; }

}  // namespace

// ---- Calls ---------------------------------------------------------------------------------

// A fiber's stack may hold this many values (32 MiB): deeper recursion is a runtime error
// rather than memory exhaustion.
constexpr int kMaxStackSlots = 1 << 22;

// Counts a backward jump or a call against the step limit and checks the stack depth a call
// would need; sets the fiber's error when either runs out.
static bool checkBudget(WrenVM* vm, ObjFiber* fiber, int maxSlots) {
  // The counter is clamped at zero after it runs out, so every later check fails again at once
  // instead of drifting further below zero.
  if (--vm->stepsLeft < 0) {
    vm->stepsLeft = 0;
    setError(vm, "Step limit exceeded.");
    return false;
  }
  // Compares the current depth plus the callee's maxSlots against the cap. Example: depth
  // 4,194,300 plus 10 slots is 4,194,310, which is over 4,194,304, so the call reports stack
  // overflow.
  if (fiber->stackTop - fiber->stack + maxSlots > kMaxStackSlots) {
    setError(vm, "Stack overflow.");
    return false;
  }
  return true;
}

// Doubles the frame array when it is full and makes room on the stack for the callee's maxSlots
// plus one. stackStart is taken from stackTop only after ensureFiberStack, because growing the
// stack may move it. numArgs includes slot 0 (the receiver or the closure). Example: stackTop at
// slot 20 with numArgs 3 gives stackStart at slot 17.
void callFunction(WrenVM* vm, ObjFiber* fiber, ObjClosure* closure, int numArgs) {
  if (fiber->numFrames + 1 > fiber->frameCapacity) {
    int cap = fiber->frameCapacity * 2;
    fiber->frames = static_cast<CallFrame*>(reallocate(vm, fiber->frames, sizeof(CallFrame) * fiber->frameCapacity,
                                                       sizeof(CallFrame) * cap));
    fiber->frameCapacity = cap;
  }
  int needed = static_cast<int>(fiber->stackTop - fiber->stack) + closure->fn->maxSlots + 1;
  ensureFiberStack(vm, fiber, needed);
  CallFrame* frame = &fiber->frames[fiber->numFrames++];
  frame->stackStart = fiber->stackTop - numArgs;
  frame->closure = closure;
  frame->ip = closure->fn->code.data;
}

void setError(WrenVM* vm, const char* message) { vm->fiber->error = newString(vm, message); }
// Any value can become the error; hasError only tests for non-null, so storing null clears it.
void setErrorValue(WrenVM* vm, Value error) { vm->fiber->error = error; }

// Each of the host's allocate and finalize hooks is bound only when it is non-null, under the
// "<allocate>" and "<finalize>" signatures. The finalizer pointer is cast into a foreign-method
// slot, so any reader of "<finalize>" has to cast it back to its own type before calling it.
void bindForeignClass(WrenVM* vm, ObjClass* cls, ObjModule* module) {
  WrenForeignClassMethods methods = {nullptr, nullptr};
  if (vm->config.bindForeignClassFn != nullptr) {
    const char* moduleName = module->name != nullptr ? module->name->value : "core";
    methods = vm->config.bindForeignClassFn(vm, moduleName, cls->name->value);
  }
  Method method;
  method.type = MethodType::Foreign;
  if (methods.allocate != nullptr) {
    method.as.foreign = methods.allocate;
    // symbolTableEnsure adds the signature on first use, which is what later lets createForeign's
    // symbolTableFind succeed.
    bindMethod(vm, cls, symbolTableEnsure(vm, vm->methodNames, "<allocate>", 10), method);
  }
  if (methods.finalize != nullptr) {
    method.as.foreign = reinterpret_cast<WrenForeignMethodFn>(methods.finalize);
    bindMethod(vm, cls, symbolTableEnsure(vm, vm->methodNames, "<finalize>", 10), method);
  }
}

// Interns the signature, so equal signatures get the same VM-wide symbol, which indexes every
// class's method array.
int methodSymbol(WrenVM* vm, const char* signature) {
  return symbolTableEnsure(vm, vm->methodNames, signature, std::strlen(signature));
}

// ---- Modules -------------------------------------------------------------------------------

ObjModule* getModule(WrenVM* vm, Value name) {
  // The modules map is keyed by the name value, with the null key for the core module; a missing
  // entry comes back as undefined.
  Value module = mapGet(vm->modules, name);
  return isUndefined(module) ? nullptr : asModule(module);
}

ObjModule* getCoreModule(WrenVM* vm) { return getModule(vm, kNullVal); }

int defineVariable(WrenVM* vm, ObjModule* module, const char* name, size_t length, Value value, int* line) {
  // The limit is checked before any change, so at 65,536 variables even the definition of a
  // forward declaration fails with -2.
  if (module->variables.count == kMaxModuleVars) return -2;
  // The value is kept as a temporary root while the symbol table and buffer are written, and it is
  // popped on every path before returning.
  if (isObj(value)) pushRoot(vm, asObj(value));
  int symbol = symbolTableFind(module->variableNames, name, length);
  if (symbol == -1) {
    symbol = symbolTableAdd(vm, module->variableNames, name, length);
    bufferWrite(vm, module->variables, value);
  } else if (isForwardDeclaration(module->variables.data[symbol])) {
    // A use earlier in the module declared it; this is its definition.
    if (line != nullptr) *line = static_cast<int>((module->variables.data[symbol] >> 8) & 0xffffffffu);
    module->variables.data[symbol] = value;
    // Only capitalised names may be used before their definition.
    if (isLocalName(name)) symbol = -3;
  } else {
    symbol = -1;
  }
  if (isObj(value)) popRoot(vm);
  return symbol;
}

// Unlike defineVariable, this does not look the name up first. It stores a forward marker that
// carries `line`, and defineVariable later replaces the marker and may report that line.
int declareVariable(WrenVM* vm, ObjModule* module, const char* name, size_t length, int line) {
  if (module->variables.count == kMaxModuleVars) return -2;
  int symbol = symbolTableAdd(vm, module->variableNames, name, length);
  bufferWrite(vm, module->variables, kForwardTag | (static_cast<uint64_t>(line) << 8));
  return symbol;
}

// Returns undefined when the name is absent. A name used but not yet defined yields its forward
// marker, not a real value.
Value findVariable(WrenVM* vm, ObjModule* module, const char* name) {
  int symbol = symbolTableFind(module->variableNames, name, std::strlen(name));
  if (symbol == -1) return kUndefinedVal;
  return module->variables.data[symbol];
}

// On a missing name this sets the fiber's error and returns null, so callers must check hasError
// rather than the value.
Value getModuleVariable(WrenVM* vm, ObjModule* module, Value variableName) {
  ObjString* name = asString(variableName);
  int symbol = symbolTableFind(module->variableNames, name->value, name->length);
  if (symbol != -1) return module->variables.data[symbol];
  setErrorValue(vm, stringFormat(vm, "Could not find a variable named '@' in module '@'.", variableName,
                                 objVal(module->name)));
  return kNullVal;
}

// Reuses an already registered module, or else creates one, registers it under `name` and copies
// in every core variable before compiling. When compilation fails, only a module created by this
// call is removed again, so a later import of that name starts fresh. An existing module keeps
// whatever it had.
static ObjClosure* compileInModule(WrenVM* vm, Value name, const char* source, bool isExpression, bool printErrors) {
  ObjModule* module = getModule(vm, name);
  bool isNew = false;
  if (module == nullptr) {
    isNew = true;
    module = newModule(vm, isNull(name) ? nullptr : asString(name));
    // Rooted only while mapSet inserts it; from then on the modules map holds it.
    pushRoot(vm, &module->obj);
    mapSet(vm, vm->modules, name, objVal(module));
    popRoot(vm);
    // Every module starts with the core module's variables.
    ObjModule* core = getCoreModule(vm);
    // When the core module itself is being created, getCoreModule finds this very module, so
    // nothing is copied.
    if (core != nullptr && core != module) {
      for (int i = 0; i < core->variables.count; i++) {
        ObjString* varName = core->variableNames.names.data[i];
        defineVariable(vm, module, varName->value, varName->length, core->variables.data[i], nullptr);
      }
    }
  }
  ObjClosure* closure = compileModule(vm, module, source, isExpression, printErrors);
  if (closure == nullptr && isNew) mapRemoveKey(vm, vm->modules, name);
  return closure;
}

ObjClosure* compileSource(WrenVM* vm, const char* module, const char* source, bool isExpression, bool printErrors) {
  // A null module name selects the core module's null key.
  Value name = module == nullptr ? kNullVal : newString(vm, module);
  if (isObj(name)) pushRoot(vm, asObj(name));
  ObjClosure* closure = compileInModule(vm, name, source, isExpression, printErrors);
  if (isObj(name)) popRoot(vm);
  return closure;
}

WrenInterpretResult interpretInModule(WrenVM* vm, const char* module, const char* source) {
  ObjClosure* closure = compileSource(vm, module, source, false, true);
  if (closure == nullptr) return WREN_RESULT_COMPILE_ERROR;
  // The closure is rooted while newFiber allocates, since nothing else holds it yet.
  pushRoot(vm, &closure->obj);
  ObjFiber* fiber = newFiber(vm, closure);
  popRoot(vm);
  vm->apiStack = nullptr;
  return runInterpreter(vm, fiber);
}

// Without a host resolver the name is used unchanged. The importer is the module of the function
// in the fiber's top frame. A resolved string different from the one passed in is copied into a VM
// string and then released through reallocateFn with size 0.
static Value resolveModule(WrenVM* vm, Value name) {
  if (vm->config.resolveModuleFn == nullptr) return name;
  ObjFiber* fiber = vm->fiber;
  ObjModule* importer = fiber->frames[fiber->numFrames - 1].closure->fn->module;
  const char* importerName = importer->name != nullptr ? importer->name->value : "core";
  const char* resolved = vm->config.resolveModuleFn(vm, importerName, asString(name)->value);
  if (resolved == nullptr) {
    setErrorValue(vm, stringFormat(vm, "Could not resolve module '@' imported from '$'.", name, importerName));
    return kNullVal;
  }
  // Identity is compared by pointer: getting the very same buffer back means nothing new was
  // allocated and nothing needs freeing.
  if (resolved == asString(name)->value) return name;
  Value result = newString(vm, resolved);
  vm->config.reallocateFn(const_cast<char*>(resolved), 0, vm->config.userData);
  return result;
}

// Returns null when the module is already loaded or on error, and otherwise returns the new
// module's top-level closure for IMPORT_MODULE to call. The resolved name is rooted across the
// host load and the compile. onComplete runs whether or not compilation succeeded.
Value importModule(WrenVM* vm, Value name) {
  name = resolveModule(vm, name);
  if (hasError(vm->fiber)) return kNullVal;
  ObjModule* existing = getModule(vm, name);
  if (existing != nullptr) {
    // A loaded module is not run again; only lastModule is set, which is where IMPORT_VARIABLE
    // reads from.
    vm->lastModule = existing;
    return kNullVal;
  }
  pushRoot(vm, asObj(name));
  WrenLoadModuleResult result = {nullptr, nullptr, nullptr};
  if (vm->config.loadModuleFn != nullptr) result = vm->config.loadModuleFn(vm, asString(name)->value);
  if (result.source == nullptr) {
    setErrorValue(vm, stringFormat(vm, "Could not load module '@'.", name));
    popRoot(vm);
    return kNullVal;
  }
  ObjClosure* closure = compileInModule(vm, name, result.source, false, true);
  if (result.onComplete != nullptr) result.onComplete(vm, asString(name)->value, result);
  if (closure == nullptr) {
    setErrorValue(vm, stringFormat(vm, "Could not compile module '@'.", name));
    popRoot(vm);
    return kNullVal;
  }
  popRoot(vm);
  return objVal(closure);
}

// ---- The interpreter -----------------------------------------------------------------------

WrenInterpretResult runInterpreter(WrenVM* vm, ObjFiber* fiber) {
  // The locals below cache the top frame. STORE_FRAME must run before anything that reads
  // frame->ip or changes frames, and LOAD_FRAME must run after anything that may push or pop
  // frames, grow the stack or switch fibers.
  vm->fiber = fiber;
  fiber->state = FiberState::Root;

  CallFrame* frame;
  Value* stackStart;
  const uint8_t* ip;
  ObjFn* fn;
  int numArgs;
  int symbol;
  Value* args;
  ObjClass* classObj;
  Method* method;

#define PUSH(value) (*fiber->stackTop++ = (value))
#define POP() (*(--fiber->stackTop))
#define DROP() (fiber->stackTop--)
#define PEEK() (*(fiber->stackTop - 1))
#define PEEK2() (*(fiber->stackTop - 2))
#define READ_BYTE() (*ip++)
// Operands are big-endian: bytes 0x01 0x02 read as 258.
#define READ_SHORT() (ip += 2, static_cast<uint16_t>((ip[-2] << 8) | ip[-1]))
#define STORE_FRAME() frame->ip = ip
#define LOAD_FRAME()                                \
  do {                                              \
    frame = &fiber->frames[fiber->numFrames - 1];   \
    stackStart = frame->stackStart;                 \
    ip = frame->ip;                                 \
    fn = frame->closure->fn;                        \
  } while (false)
// Saves ip so the stack trace points at the failing instruction. If a try() fiber caught the
// error, execution continues in that fiber at its stored ip.
#define RUNTIME_ERROR()                                    \
  do {                                                     \
    STORE_FRAME();                                         \
    handleRuntimeError(vm);                                \
    if (vm->fiber == nullptr) return WREN_RESULT_RUNTIME_ERROR; \
    fiber = vm->fiber;                                     \
    LOAD_FRAME();                                          \
    DISPATCH();                                            \
  } while (false)

  // Uses labels as values (a GCC/Clang extension). The table lists one label per opcode from
  // opcodes.h, in the same order as the OpCode enum, so an opcode byte indexes its label directly.
  static void* const dispatchTable[] = {
#define OPCODE(name, effect, operands) &&code_##name,
#include "wren/vm/opcodes.h"
#undef OPCODE
  };
#define DISPATCH() goto* dispatchTable[READ_BYTE()]
#define CASE(name) code_##name

  LOAD_FRAME();
  DISPATCH();

  // Slot 0 of a frame is the receiver or the called closure, and parameters and locals follow it.
  CASE(LOAD_LOCAL_0) : PUSH(stackStart[0]); DISPATCH();
  CASE(LOAD_LOCAL_1) : PUSH(stackStart[1]); DISPATCH();
  CASE(LOAD_LOCAL_2) : PUSH(stackStart[2]); DISPATCH();
  CASE(LOAD_LOCAL_3) : PUSH(stackStart[3]); DISPATCH();
  CASE(LOAD_LOCAL_4) : PUSH(stackStart[4]); DISPATCH();
  CASE(LOAD_LOCAL_5) : PUSH(stackStart[5]); DISPATCH();
  CASE(LOAD_LOCAL_6) : PUSH(stackStart[6]); DISPATCH();
  CASE(LOAD_LOCAL_7) : PUSH(stackStart[7]); DISPATCH();
  CASE(LOAD_LOCAL_8) : PUSH(stackStart[8]); DISPATCH();
  CASE(LOAD_LOCAL) : PUSH(stackStart[READ_BYTE()]); DISPATCH();
  // The value stays on the stack, since an assignment is itself an expression.
  CASE(STORE_LOCAL) : stackStart[READ_BYTE()] = PEEK(); DISPATCH();
  CASE(CONSTANT) : PUSH(fn->constants.data[READ_SHORT()]); DISPATCH();
  CASE(PUSH_NULL) : PUSH(kNullVal); DISPATCH();
  CASE(PUSH_FALSE) : PUSH(kFalseVal); DISPATCH();
  CASE(PUSH_TRUE) : PUSH(kTrueVal); DISPATCH();
  CASE(POP) : DROP(); DISPATCH();
  // An upvalue's value pointer points at the stack slot while it is open and at its own closed
  // field after closeUpvalues.
  CASE(LOAD_UPVALUE) : PUSH(*frame->closure->upvalues[READ_BYTE()]->value); DISPATCH();
  CASE(STORE_UPVALUE) : *frame->closure->upvalues[READ_BYTE()]->value = PEEK(); DISPATCH();
  CASE(LOAD_MODULE_VAR) : PUSH(fn->module->variables.data[READ_SHORT()]); DISPATCH();
  CASE(STORE_MODULE_VAR) : fn->module->variables.data[READ_SHORT()] = PEEK(); DISPATCH();
  // Only used inside methods, where slot 0 holds the instance.
  CASE(LOAD_FIELD_THIS) : {
    uint8_t field = READ_BYTE();
    PUSH(asInstance(stackStart[0])->fields[field]);
    DISPATCH();
  }
  CASE(STORE_FIELD_THIS) : {
    uint8_t field = READ_BYTE();
    asInstance(stackStart[0])->fields[field] = PEEK();
    DISPATCH();
  }
  CASE(LOAD_FIELD) : {
    uint8_t field = READ_BYTE();
    Value receiver = POP();
    PUSH(asInstance(receiver)->fields[field]);
    DISPATCH();
  }
  CASE(STORE_FIELD) : {
    uint8_t field = READ_BYTE();
    Value receiver = POP();
    asInstance(receiver)->fields[field] = PEEK();
    DISPATCH();
  }

// When both operands are numbers, the result overwrites the left operand, the right is dropped,
// and ip skips the unused 2-byte symbol operand. Example: 3 + 4 leaves 7. Otherwise it becomes an
// ordinary two-argument call on the left operand's class.
#define FAST_BINARY(name, index, expr)                          \
  CASE(name) : {                                                \
    Value b = PEEK();                                           \
    Value a = PEEK2();                                          \
    if (isNum(a) && isNum(b)) {                                 \
      double x = asNum(a);                                      \
      double y = asNum(b);                                      \
      fiber->stackTop[-2] = (expr);                             \
      DROP();                                                   \
      ip += 2;                                                  \
      DISPATCH();                                               \
    }                                                           \
    numArgs = 2;                                                \
    symbol = READ_SHORT();                                      \
    args = fiber->stackTop - 2;                                 \
    classObj = getClass(vm, a);                                 \
    goto completeCall;                                          \
  }
  FAST_BINARY(ADD, 0, numVal(x + y))
  FAST_BINARY(SUB, 1, numVal(x - y))
  FAST_BINARY(MUL, 2, numVal(x * y))
  FAST_BINARY(DIV, 3, numVal(x / y))
  FAST_BINARY(LT, 4, boolVal(x < y))
  FAST_BINARY(GT, 5, boolVal(x > y))
  FAST_BINARY(LTE, 6, boolVal(x <= y))
  FAST_BINARY(GTE, 7, boolVal(x >= y))
  FAST_BINARY(EQ, 8, boolVal(x == y))
  FAST_BINARY(NEQ, 9, boolVal(x != y))
#undef FAST_BINARY

  CASE(CALL_0) : CASE(CALL_1) : CASE(CALL_2) : CASE(CALL_3) : CASE(CALL_4) : CASE(CALL_5) : CASE(CALL_6)
      : CASE(CALL_7) : CASE(CALL_8) : CASE(CALL_9) : CASE(CALL_10) : CASE(CALL_11) : CASE(CALL_12)
      : CASE(CALL_13) : CASE(CALL_14) : CASE(CALL_15) : CASE(CALL_16) : {
    // The count includes the receiver and relies on CALL_0..CALL_16 being consecutive. Example:
    // CALL_2 gives numArgs 3.
    numArgs = ip[-1] - static_cast<int>(OpCode::CALL_0) + 1;
    symbol = READ_SHORT();
    args = fiber->stackTop - numArgs;
    classObj = getClass(vm, args[0]);
    goto completeCall;
  }
  CASE(SUPER_0) : CASE(SUPER_1) : CASE(SUPER_2) : CASE(SUPER_3) : CASE(SUPER_4) : CASE(SUPER_5)
      : CASE(SUPER_6) : CASE(SUPER_7) : CASE(SUPER_8) : CASE(SUPER_9) : CASE(SUPER_10) : CASE(SUPER_11)
      : CASE(SUPER_12) : CASE(SUPER_13) : CASE(SUPER_14) : CASE(SUPER_15) : CASE(SUPER_16) : {
    numArgs = ip[-1] - static_cast<int>(OpCode::SUPER_0) + 1;
    symbol = READ_SHORT();
    args = fiber->stackTop - numArgs;
    // The second operand is the constant holding the superclass, so the lookup starts there
    // instead of at the receiver's own class.
    classObj = asClass(fn->constants.data[READ_SHORT()]);
    goto completeCall;
  }

// Methods are a dense array indexed by symbol, so a symbol past the end or a None entry both mean
// the class lacks the method.
completeCall:
  if (symbol >= classObj->methods.count ||
      (method = &classObj->methods.data[symbol])->type == MethodType::None) {
    methodNotFound(vm, classObj, symbol);
    RUNTIME_ERROR();
  }
  switch (method->type) {
    case MethodType::Primitive:
      // True means the result is in args[0]; the arguments above it are dropped.
      if (method->as.primitive(vm, args)) {
        fiber->stackTop = args + 1;
        DISPATCH();
      }
      // An error, or a switch to another fiber.
      STORE_FRAME();
      fiber = vm->fiber;
      if (fiber == nullptr) return WREN_RESULT_SUCCESS;
      if (hasError(fiber)) RUNTIME_ERROR();
      LOAD_FRAME();
      DISPATCH();
    // args[0] is the closure being called. Example: arity 2 called with three arguments (numArgs
    // 4) trims stackTop to args + 3, dropping the third argument.
    case MethodType::FunctionCall: {
      ObjFn* callee = asClosure(args[0])->fn;
      if (numArgs - 1 < callee->arity) {
        setError(vm, "Function expects more arguments.");
        RUNTIME_ERROR();
      }
      // Extra arguments are dropped.
      fiber->stackTop = args + callee->arity + 1;
      if (!checkBudget(vm, fiber, callee->maxSlots)) RUNTIME_ERROR();
      STORE_FRAME();
      callFunction(vm, fiber, asClosure(args[0]), callee->arity + 1);
      LOAD_FRAME();
      DISPATCH();
    }
    case MethodType::Foreign:
      STORE_FRAME();
      // The foreign call may move the stack, so the frame is reloaded before the error check reads
      // from it.
      callForeign(vm, fiber, method->as.foreign, numArgs);
      LOAD_FRAME();
      if (hasError(fiber)) RUNTIME_ERROR();
      DISPATCH();
    case MethodType::Block:
      if (!checkBudget(vm, fiber, method->as.closure->fn->maxSlots)) RUNTIME_ERROR();
      STORE_FRAME();
      callFunction(vm, fiber, method->as.closure, numArgs);
      LOAD_FRAME();
      DISPATCH();
    case MethodType::None: break;
  }
  RUNTIME_ERROR();

  // Offsets are counted from just after the operand.
  CASE(JUMP) : {
    uint16_t offset = READ_SHORT();
    ip += offset;
    DISPATCH();
  }
  CASE(LOOP) : {
    uint16_t offset = READ_SHORT();
    // Backward jumps use the same step budget as checkBudget, but without the stack check.
    if (--vm->stepsLeft < 0) {
      vm->stepsLeft = 0;
      setError(vm, "Step limit exceeded.");
      RUNTIME_ERROR();
    }
    ip -= offset;
    DISPATCH();
  }
  // Pops the condition and jumps only when it is falsy.
  CASE(JUMP_IF) : {
    uint16_t offset = READ_SHORT();
    Value condition = POP();
    if (isFalsy(condition)) ip += offset;
    DISPATCH();
  }
  // A falsy left operand stays as the result and the right side is skipped; otherwise it is
  // dropped and the right side is evaluated.
  CASE(AND) : {
    uint16_t offset = READ_SHORT();
    if (isFalsy(PEEK())) ip += offset;
    else DROP();
    DISPATCH();
  }
  CASE(OR) : {
    uint16_t offset = READ_SHORT();
    if (isFalsy(PEEK())) DROP();
    else ip += offset;
    DISPATCH();
  }
  // Closes any upvalue on the top slot, a captured local leaving scope, before popping it.
  CASE(CLOSE_UPVALUE) : closeUpvalues(fiber, fiber->stackTop - 1); DROP(); DISPATCH();
  CASE(RETURN) : {
    Value result = POP();
    fiber->numFrames--;
    // Every upvalue from this frame's first slot up is closed. numFrames has already dropped, so
    // LOAD_FRAME picks up the caller's frame.
    closeUpvalues(fiber, stackStart);
    if (fiber->numFrames == 0) {
      // The fiber is done: resume its caller, or stop when there is none.
      if (fiber->caller == nullptr) {
        // With no caller, the result is left alone at stack[0] for the host, and the run ends.
        fiber->stack[0] = result;
        fiber->stackTop = fiber->stack + 1;
        return WREN_RESULT_SUCCESS;
      }
      ObjFiber* resuming = fiber->caller;
      fiber->caller = nullptr;
      fiber = resuming;
      vm->fiber = resuming;
      // The resumed caller gets the result in its top slot, where the call that ran this fiber
      // expects it.
      fiber->stackTop[-1] = result;
    } else {
      // The result goes to slot 0, where the caller expects the call's result; the arguments above
      // it are discarded.
      stackStart[0] = result;
      fiber->stackTop = stackStart + 1;
    }
    LOAD_FRAME();
    DISPATCH();
  }
  CASE(CONSTRUCT) : {
    // In a constructor, slot 0 holds the class; it is replaced by the new instance.
    stackStart[0] = newInstance(vm, asClass(stackStart[0]));
    DISPATCH();
  }
  CASE(FOREIGN_CONSTRUCT) : {
    STORE_FRAME();
    createForeign(vm, fiber, stackStart);
    LOAD_FRAME();
    if (hasError(fiber)) RUNTIME_ERROR();
    DISPATCH();
  }
  CASE(CLOSURE) : {
    ObjFn* function = asFn(fn->constants.data[READ_SHORT()]);
    ObjClosure* closure = newClosure(vm, function);
    PUSH(objVal(closure));
    // Each upvalue has two operand bytes: whether it captures a local of this frame, and the slot
    // or enclosing upvalue index. The closure is pushed before the captures, which allocate.
    for (int i = 0; i < function->numUpvalues; i++) {
      uint8_t isLocal = READ_BYTE();
      uint8_t index = READ_BYTE();
      if (isLocal) {
        closure->upvalues[i] = captureUpvalue(vm, fiber, stackStart + index);
      } else {
        closure->upvalues[i] = frame->closure->upvalues[index];
      }
    }
    DISPATCH();
  }
  CASE(CLASS) : {
    // The operand is the field count; plain classes need no module.
    createClass(vm, READ_BYTE(), nullptr);
    if (hasError(fiber)) RUNTIME_ERROR();
    DISPATCH();
  }
  CASE(FOREIGN_CLASS) : {
    createClass(vm, -1, fn->module);
    if (hasError(fiber)) RUNTIME_ERROR();
    DISPATCH();
  }
  CASE(END_CLASS) : {
    // The stack holds the class below its attributes; both are popped.
    Value attributes = PEEK();
    asClass(PEEK2())->attributes = attributes;
    DROP();
    DROP();
    DISPATCH();
  }
  CASE(METHOD_INSTANCE) : CASE(METHOD_STATIC) : {
    // The method value sits below the class. Both are popped only after a successful bind.
    bool isStatic = ip[-1] == static_cast<uint8_t>(OpCode::METHOD_STATIC);
    uint16_t methodSymbol = READ_SHORT();
    ObjClass* cls = asClass(PEEK());
    Value methodValue = PEEK2();
    bindMethodValue(vm, isStatic, methodSymbol, fn->module, cls, methodValue);
    if (hasError(fiber)) RUNTIME_ERROR();
    DROP();
    DROP();
    DISPATCH();
  }
  CASE(END_MODULE) : {
    // Records the module for the IMPORT_VARIABLE instructions that follow, and pushes null as the
    // module body's return value.
    vm->lastModule = fn->module;
    PUSH(kNullVal);
    DISPATCH();
  }
  CASE(IMPORT_MODULE) : {
    Value name = fn->constants.data[READ_SHORT()];
    // The frame is saved first because resolveModule reads the top frame and host code may run.
    STORE_FRAME();
    Value result = importModule(vm, name);
    if (hasError(fiber)) RUNTIME_ERROR();
    PUSH(result);
    // A closure is a new module body and runs at once as a one-slot call. Null means the module
    // was already loaded and nothing runs.
    if (isClosure(result)) {
      callFunction(vm, fiber, asClosure(result), 1);
      LOAD_FRAME();
    }
    DISPATCH();
  }
  CASE(IMPORT_VARIABLE) : {
    Value name = fn->constants.data[READ_SHORT()];
    // Reads from the module set by the last import or END_MODULE.
    Value result = getModuleVariable(vm, vm->lastModule, name);
    if (hasError(fiber)) RUNTIME_ERROR();
    PUSH(result);
    DISPATCH();
  }
  CASE(END) : {
    // Never reached: every function ends with a return.
    std::abort();
  }
#undef PUSH
#undef POP
#undef DROP
#undef PEEK
#undef PEEK2
#undef READ_BYTE
#undef READ_SHORT
#undef STORE_FRAME
#undef LOAD_FRAME
#undef RUNTIME_ERROR
#undef DISPATCH
#undef CASE
}

}  // namespace wren
