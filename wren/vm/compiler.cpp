// Compiler infrastructure: tokens, bytecode emission, scopes, variables and signatures.
#include "wren/vm/compiler.h"

#include <cstdio>

namespace wren {

namespace {

// Stack effect of each opcode, built by expanding every OPCODE entry of opcodes.h in order, so the
// array is indexed by the opcode's numeric value; emitOp adds the entry to numSlots.
constexpr int kStackEffects[] = {
#define OPCODE(name, effect, operands) effect,
#include "wren/vm/opcodes.h"
#undef OPCODE
};

// Operand byte count of each opcode, expanded from the same list in the same order as
// kStackEffects, so both arrays share one index; CLOSURE's trailing upvalue bytes are not counted
// here (see instructionLength).
constexpr int kOperandBytes[] = {
#define OPCODE(name, effect, operands) operands,
#include "wren/vm/opcodes.h"
#undef OPCODE
};

}  // namespace

// ---- Errors and tokens ---------------------------------------------------------------------

static void errorAtTokenV(Compiler* c, Token* token, const char* format, va_list args);

// Reports at parser->previous, the token just consumed, which is usually the one the grammar
// rejected.
void error(Compiler* c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  errorAtTokenV(c, &c->parser->previous, format, args);
  va_end(args);
}

static void errorAt(Compiler* c, Token* token, const char* format, ...) {
  va_list args;
  va_start(args, format);
  errorAtTokenV(c, token, format, args);
  va_end(args);
}

// Builds an "Error at ..." label for the token and hands it with the caller's format and arguments
// to reportError.
static void errorAtTokenV(Compiler* c, Token* token, const char* format, va_list args) {
  // The lexer has already reported an error token.
  if (token->type == TokenType::Error) {
    // The flag is still set so endCompiler returns null for the function, but no second message is
    // printed for the same token.
    c->parser->hasError = true;
    return;
  }
  // Room for the 10-character "Error at '" prefix, a name cut to kMaxVariableName, the closing
  // quote and the terminator.
  char label[10 + kMaxVariableName + 4];
  if (token->type == TokenType::Line) {
    std::snprintf(label, sizeof label, "Error at newline");
  } else if (token->type == TokenType::Eof) {
    std::snprintf(label, sizeof label, "Error at end of file");
  } else {
    // Longer tokens are truncated, e.g. a 300-character string literal shows only its first
    // kMaxVariableName characters.
    int length = token->length <= kMaxVariableName ? token->length : kMaxVariableName;
    std::snprintf(label, sizeof label, "Error at '%.*s'", length, token->start);
  }
  reportError(c->parser, token->line, label, format, args);
}

// Advances only on a hit; on a miss the token stream is left untouched, so callers can try several
// alternatives in turn.
bool match(Compiler* c, TokenType expected) {
  if (peek(c) != expected) return false;
  nextToken(c->parser);
  return true;
}

// Always advances one token first, then checks what was consumed, so a mismatched token is skipped
// rather than retried.
void consume(Compiler* c, TokenType expected, const char* message) {
  nextToken(c->parser);
  if (c->parser->previous.type != expected) {
    // The message goes through "%s" so any '%' inside it is printed literally rather than read as
    // a format directive.
    error(c, "%s", message);
    // If the wanted token comes next, treat the current one as spurious.
    if (peek(c) == expected) nextToken(c->parser);
  }
}

// Returns true if at least one newline was present and swallows the whole run, so blank lines
// count as a single separator.
bool matchLine(Compiler* c) {
  if (!match(c, TokenType::Line)) return false;
  while (match(c, TokenType::Line)) {
  }
  return true;
}

void ignoreNewlines(Compiler* c) { matchLine(c); }

// Requires at least one newline, then skips any further blank lines.
void consumeLine(Compiler* c, const char* message) {
  consume(c, TokenType::Line, message);
  ignoreNewlines(c);
}

void allowSemicolon(Compiler* c) { match(c, TokenType::Semicolon); }

// ---- Emission ------------------------------------------------------------------------------

int emitByte(Compiler* c, int byte) {
  // Every code byte gets one matching source-line entry, so code and debug->sourceLines stay the
  // same length and share indices.
  WrenVM* vm = c->parser->vm;
  bufferWrite(vm, c->fn->code, static_cast<uint8_t>(byte));
  bufferWrite(vm, c->fn->debug->sourceLines, c->parser->previous.line);
  // The offset of the byte just written, which callers use to patch it later.
  return c->fn->code.count - 1;
}

// Raw emitByte leaves numSlots alone; only opcodes go through the stack-effect table, and maxSlots
// keeps the highest count reached.
void emitOp(Compiler* c, OpCode op) {
  emitByte(c, static_cast<int>(op));
  c->numSlots += kStackEffects[static_cast<int>(op)];
  if (c->numSlots > c->fn->maxSlots) c->fn->maxSlots = c->numSlots;
}

// Big-endian: 300 is written as 0x01 then 0x2C.
void emitShort(Compiler* c, int arg) {
  emitByte(c, (arg >> 8) & 0xff);
  emitByte(c, arg & 0xff);
}

int emitByteArg(Compiler* c, OpCode op, int arg) {
  emitOp(c, op);
  return emitByte(c, arg);
}

void emitShortArg(Compiler* c, OpCode op, int arg) {
  emitOp(c, op);
  emitShort(c, arg);
}

// Writes a 0xffff placeholder and returns the offset of its first byte, for patchJump to
// overwrite.
int emitJump(Compiler* c, OpCode op) {
  emitOp(c, op);
  emitByte(c, 0xff);
  return emitByte(c, 0xff) - 1;
}

void patchJump(Compiler* c, int offset) {
  // Distance from the end of the two-byte operand to the current end of code: op at 10, offset 11,
  // count 20 gives 20-11-2 = 7, so the jump lands at 20.
  int jump = c->fn->code.count - offset - 2;
  // The distance must fit the 16-bit operand; the error is reported and the bytes are still
  // written.
  if (jump > kMaxJump - 1) error(c, "Too much code to jump over.");
  c->fn->code.data[offset] = static_cast<uint8_t>((jump >> 8) & 0xff);
  c->fn->code.data[offset + 1] = static_cast<uint8_t>(jump & 0xff);
}

void emitLoop(Compiler* c, int loopStart) {
  // Back over the LOOP instruction itself too: one op byte and two operand bytes.
  int offset = c->fn->code.count - loopStart + 3;
  if (offset > kMaxJump - 1) error(c, "Loop body too large.");
  emitShortArg(c, OpCode::LOOP, offset);
}

// Returns the constant's index, reusing an earlier slot when an equal value was already added;
// once an error has occurred nothing is added and -1 is returned.
int addConstant(Compiler* c, Value constant) {
  if (c->parser->hasError) return -1;
  WrenVM* vm = c->parser->vm;
  if (c->constants != nullptr) {
    Value existing = mapGet(c->constants, constant);
    // The map stores each constant's index as a number, so a hit returns that earlier slot.
    if (isNum(existing)) return static_cast<int>(asNum(existing));
  }
  // Indices are emitted as 16-bit operands, so at most kMaxConstants (65536) distinct values fit.
  if (c->fn->constants.count >= kMaxConstants) {
    error(c, "A function may only contain %d unique constants.", kMaxConstants);
    return -1;
  }
  // Keeps an object constant rooted while the buffer growth and the map creation below allocate.
  if (isObj(constant)) pushRoot(vm, asObj(constant));
  bufferWrite(vm, c->fn->constants, constant);
  if (c->constants == nullptr) c->constants = newMap(vm);
  mapSet(vm, c->constants, constant, numVal(c->fn->constants.count - 1));
  if (isObj(constant)) popRoot(vm);
  return c->fn->constants.count - 1;
}

// A -1 index after an error is harmless: endCompiler discards the whole function when hasError is
// set.
void emitConstant(Compiler* c, Value value) { emitShortArg(c, OpCode::CONSTANT, addConstant(c, value)); }

// ---- Compilers and scopes ------------------------------------------------------------------

void initCompiler(Compiler* c, Parser* parser, Compiler* parent, bool isMethod) {
  c->parser = parser;
  c->parent = parent;
  c->loop = nullptr;
  c->enclosingClass = nullptr;
  c->isMethod = isMethod;
  c->isInitializer = false;
  c->attributes = kNullVal;
  c->hasRuntimeAttributes = false;
  c->fn = nullptr;
  c->constants = nullptr;
  // Compilers nest as a stack through vm->compiler; endCompiler restores the parent.
  parser->vm->compiler = c;
  // Slot 0 is reserved: it is "this" in a method and nameless otherwise, and resolveLocal skips
  // nameless slots.
  c->numLocals = 1;
  c->numSlots = 1;
  c->locals[0].name = isMethod ? "this" : nullptr;
  c->locals[0].length = isMethod ? 4 : 0;
  c->locals[0].depth = -1;
  c->locals[0].isUpvalue = false;
  // Only the top-level compiler starts at -1, meaning module scope; declareVariable and
  // defineVariable treat depth -1 as "make a module variable".
  c->scopeDepth = parent == nullptr ? -1 : 0;
  // fn was nulled first so that, if this allocation runs the collector while vm->compiler already
  // points here, markCompiler skips it.
  c->fn = newFunction(parser->vm, parser->module, 1);
}

ObjFn* endCompiler(Compiler* c, const char* debugName, int debugNameLength) {
  WrenVM* vm = c->parser->vm;
  // After any error no END or CLOSURE is emitted; the compiler is simply unlinked.
  if (c->parser->hasError) {
    vm->compiler = c->parent;
    return nullptr;
  }
  // END is also the marker at which bindMethodCode stops scanning.
  emitOp(c, OpCode::END);
  setFunctionName(vm, c->fn, debugName, debugNameLength);
  if (c->parent != nullptr) {
    int constant = addConstant(c->parent, objVal(c->fn));
    // CLOSURE is followed by an isLocal flag and index byte per upvalue, the layout
    // instructionLength depends on.
    emitShortArg(c->parent, OpCode::CLOSURE, constant);
    for (int i = 0; i < c->fn->numUpvalues; i++) {
      emitByte(c->parent, c->upvalues[i].isLocal ? 1 : 0);
      emitByte(c->parent, c->upvalues[i].index);
    }
  }
  vm->compiler = c->parent;
  return c->fn;
}

void pushScope(Compiler* c) { c->scopeDepth++; }

// Emits POP, or CLOSE_UPVALUE for captured locals, for every local at or deeper than depth, newest
// first, without changing numLocals, so a jump out of a loop can discard its locals while the
// compiler keeps them.
int discardLocals(Compiler* c, int depth) {
  int local = c->numLocals - 1;
  while (local >= 0 && c->locals[local].depth >= depth) {
    // Bypass the slot tracking: the locals are still there for the compiler.
    emitByte(c, static_cast<int>(c->locals[local].isUpvalue ? OpCode::CLOSE_UPVALUE : OpCode::POP));
    local--;
  }
  // Count of discarded locals: numLocals 5 with slots 3 and 4 inside gives local 2, so 5-2-1 = 2.
  return c->numLocals - local - 1;
}

void popScope(Compiler* c) {
  int popped = discardLocals(c, c->scopeDepth);
  // numSlots is adjusted by hand because discardLocals bypassed emitOp's tracking.
  c->numLocals -= popped;
  c->numSlots -= popped;
  c->scopeDepth--;
}

// Performs no bounds check; declareVariable tests kMaxLocals before calling.
int addLocal(Compiler* c, const char* name, int length) {
  Local* local = &c->locals[c->numLocals];
  local->name = name;
  local->length = length;
  local->depth = c->scopeDepth;
  local->isUpvalue = false;
  return c->numLocals++;
}

// ---- Variables -----------------------------------------------------------------------------

int declareVariable(Compiler* c, Token* token) {
  if (token->length > kMaxVariableName) {
    errorAt(c, token, "Variable name cannot be longer than %d characters.", kMaxVariableName);
  }
  // At module scope the name becomes a module variable initialised to null, and its symbol or a
  // negative error code is returned.
  if (c->scopeDepth == -1) {
    int line = -1;
    int symbol = defineVariable(c->parser->vm, c->parser->module, token->start, token->length, kNullVal, &line);
    if (symbol == -1) {
      errorAt(c, token, "Module variable is already defined.");
    } else if (symbol == -2) {
      errorAt(c, token, "Too many module variables defined.");
    } else if (symbol == -3) {
      errorAt(c, token, "Variable '%.*s' referenced before this definition (first use at line %d).", token->length,
            token->start, line);
    }
    return symbol;
  }
  for (int i = c->numLocals - 1; i >= 0; i--) {
    Local* local = &c->locals[i];
    // Only the current scope is searched, so shadowing a name from an outer scope is allowed.
    if (local->depth < c->scopeDepth) break;
    if (local->length == token->length && std::memcmp(local->name, token->start, token->length) == 0) {
      errorAt(c, token, "Variable is already declared in this scope.");
      // The existing slot is returned so compilation can continue after the error.
      return i;
    }
  }
  if (c->numLocals == kMaxLocals) {
    errorAt(c, token, "Cannot declare more than %d variables in one scope.", kMaxLocals);
    return -1;
  }
  return addLocal(c, token->start, token->length);
}

int declareNamedVariable(Compiler* c) {
  consume(c, TokenType::Name, "Expect variable name.");
  return declareVariable(c, &c->parser->previous);
}

void defineVariable(Compiler* c, int symbol) {
  // A local is already in its stack slot.
  if (c->scopeDepth >= 0) return;
  emitShortArg(c, OpCode::STORE_MODULE_VAR, symbol);
  emitOp(c, OpCode::POP);
}

// Searches newest first so an inner declaration shadows an outer one of the same name.
int resolveLocal(Compiler* c, const char* name, int length) {
  for (int i = c->numLocals - 1; i >= 0; i--) {
    if (c->locals[i].length == length && c->locals[i].name != nullptr &&
        std::memcmp(name, c->locals[i].name, length) == 0) {
      return i;
    }
  }
  return -1;
}

static int addUpvalue(Compiler* c, bool isLocal, int index) {
  // Capturing the same variable twice yields one shared upvalue entry.
  for (int i = 0; i < c->fn->numUpvalues; i++) {
    if (c->upvalues[i].index == index && c->upvalues[i].isLocal == isLocal) return i;
  }
  if (c->fn->numUpvalues == kMaxUpvalues) {
    error(c, "Cannot capture more than %d upvalues.", kMaxUpvalues);
    // Returns 0 after the error so the caller still gets a usable index.
    return 0;
  }
  c->upvalues[c->fn->numUpvalues].isLocal = isLocal;
  c->upvalues[c->fn->numUpvalues].index = index;
  return c->fn->numUpvalues++;
}

int findUpvalue(Compiler* c, const char* name, int length, bool stopAtMethod) {
  // The top-level compiler has no enclosing function to capture from.
  if (c->parent == nullptr) return -1;
  if (stopAtMethod && c->isMethod) return -1;
  int local = resolveLocal(c->parent, name, length);
  if (local != -1) {
    // Marks the parent's local as captured so the parent closes it with CLOSE_UPVALUE instead of
    // popping it.
    c->parent->locals[local].isUpvalue = true;
    return addUpvalue(c, true, local);
  }
  // Otherwise the variable is sought further out, and this function captures the parent's upvalue,
  // forming a chain.
  int upvalue = findUpvalue(c->parent, name, length, stopAtMethod);
  if (upvalue != -1) return addUpvalue(c, false, upvalue);
  return -1;
}

Variable resolveNonmodule(Compiler* c, const char* name, int length, bool stopAtMethod) {
  Variable v;
  v.scope = Scope::Local;
  v.index = resolveLocal(c, name, length);
  if (v.index != -1) return v;
  v.scope = Scope::Upvalue;
  // When neither lookup succeeds the result is an Upvalue with index -1, which callers must check.
  v.index = findUpvalue(c, name, length, stopAtMethod);
  return v;
}

void loadVariable(Compiler* c, Variable v) {
  switch (v.scope) {
    case Scope::Local:
      // Slots 0 to 8 have one-byte opcodes laid out contiguously from LOAD_LOCAL_0, e.g. slot 3
      // emits LOAD_LOCAL_0 + 3.
      if (v.index <= 8) {
        emitOp(c, static_cast<OpCode>(static_cast<int>(OpCode::LOAD_LOCAL_0) + v.index));
      } else {
        emitByteArg(c, OpCode::LOAD_LOCAL, v.index);
      }
      break;
    case Scope::Upvalue: emitByteArg(c, OpCode::LOAD_UPVALUE, v.index); break;
    case Scope::Module: emitShortArg(c, OpCode::LOAD_MODULE_VAR, v.index); break;
  }
}

void storeVariable(Compiler* c, Variable v) {
  switch (v.scope) {
    case Scope::Local: emitByteArg(c, OpCode::STORE_LOCAL, v.index); break;
    case Scope::Upvalue: emitByteArg(c, OpCode::STORE_UPVALUE, v.index); break;
    case Scope::Module: emitShortArg(c, OpCode::STORE_MODULE_VAR, v.index); break;
  }
}

void loadCoreVariable(Compiler* c, const char* name) {
  size_t length = std::strlen(name);
  int symbol = symbolTableFind(c->parser->module->variableNames, name, length);
  // Only while the core module itself compiles can a core class be defined later.
  if (symbol == -1) {
    // Declares the name as a not-yet-defined module variable at the current line, so the load
    // compiles now and the definition can follow.
    symbol = declareVariable(c->parser->vm, c->parser->module, name, length, c->parser->previous.line);
  }
  emitShortArg(c, OpCode::LOAD_MODULE_VAR, symbol);
}

// stopAtMethod is false so "this" inside a block argument reaches the method's slot 0 through
// upvalues.
void loadThis(Compiler* c) { loadVariable(c, resolveNonmodule(c, "this", 4, false)); }

Compiler* getEnclosingClassCompiler(Compiler* c) {
  while (c != nullptr) {
    if (c->enclosingClass != nullptr) return c;
    c = c->parent;
  }
  return nullptr;
}

ClassInfo* getEnclosingClass(Compiler* c) {
  Compiler* cc = getEnclosingClassCompiler(c);
  return cc == nullptr ? nullptr : cc->enclosingClass;
}

// ---- Signatures ----------------------------------------------------------------------------

static void signatureParameterList(char name[], int* length, int numParams, char left, char right) {
  name[(*length)++] = left;
  for (int i = 0; i < numParams && i < kMaxParameters; i++) {
    if (i > 0) name[(*length)++] = ',';
    name[(*length)++] = '_';
  }
  name[(*length)++] = right;
}

// The name followed by a type-specific suffix: arity-2 Method gives "(_,_)", Getter nothing,
// Setter "=(_)", SubscriptSetter of arity 2 "[_]=(_)"; initializers get the "init " prefix.
void signatureToString(Signature* s, char name[], int* length) {
  *length = 0;
  if (s->type == SignatureType::Initializer) {
    std::memcpy(name, "init ", 5);
    *length = 5;
  }
  std::memcpy(name + *length, s->name, s->length);
  *length += s->length;
  switch (s->type) {
    case SignatureType::Method:
    case SignatureType::Initializer: signatureParameterList(name, length, s->arity, '(', ')'); break;
    case SignatureType::Getter: break;
    case SignatureType::Setter:
      name[(*length)++] = '=';
      signatureParameterList(name, length, 1, '(', ')');
      break;
    case SignatureType::Subscript: signatureParameterList(name, length, s->arity, '[', ']'); break;
    case SignatureType::SubscriptSetter:
      signatureParameterList(name, length, s->arity - 1, '[', ']');
      name[(*length)++] = '=';
      signatureParameterList(name, length, 1, '(', ')');
      break;
  }
  name[*length] = '\0';
}

int methodSymbolOf(Compiler* c, const char* name, int length) {
  // Symbols live in one VM-wide table, so the same signature string maps to the same symbol in
  // every class.
  return symbolTableEnsure(c->parser->vm, c->parser->vm->methodNames, name, length);
}

int signatureSymbol(Compiler* c, Signature* s) {
  char name[kMaxMethodSignature + 8];
  int length;
  signatureToString(s, name, &length);
  return methodSymbolOf(c, name, length);
}

void callSignature(Compiler* c, OpCode instruction, Signature* s) {
  int symbol = signatureSymbol(c, s);
  // Arity selects the opcode: CALL_0 with arity 2 becomes CALL_2, relying on the opcodes being
  // contiguous.
  emitShortArg(c, static_cast<OpCode>(static_cast<int>(instruction) + s->arity), symbol);
  if (instruction == OpCode::SUPER_0) {
    // The superclass is filled in when the method is bound to its class.
    emitShort(c, addConstant(c, kNullVal));
  }
}

void callMethod(Compiler* c, int numArgs, const char* name, int length) {
  int symbol = methodSymbolOf(c, name, length);
  emitShortArg(c, static_cast<OpCode>(static_cast<int>(OpCode::CALL_0) + numArgs), symbol);
}

// ---- Collector and binding support ---------------------------------------------------------

void markCompiler(WrenVM* vm, Compiler* c) {
  // The parser is shared by the whole chain, so its three token values are marked once before
  // walking the parents.
  if (c == nullptr) return;
  grayValue(vm, c->parser->next.value);
  grayValue(vm, c->parser->current.value);
  grayValue(vm, c->parser->previous.value);
  for (; c != nullptr; c = c->parent) {
    if (c->fn != nullptr) grayObj(vm, &c->fn->obj);
    if (c->constants != nullptr) grayObj(vm, &c->constants->obj);
    grayValue(vm, c->attributes);
    if (ClassInfo* info = c->enclosingClass) {
      if (info->name != nullptr) grayObj(vm, &info->name->obj);
      for (int i = 0; i < info->fields.names.count; i++) grayObj(vm, &info->fields.names.data[i]->obj);
      grayValue(vm, info->classAttributes);
      grayValue(vm, info->methodAttributes);
    }
  }
}

static int instructionLength(const uint8_t* code, const Value* constants, int ip) {
  OpCode op = static_cast<OpCode>(code[ip]);
  if (op == OpCode::CLOSURE) {
    int constant = (code[ip + 1] << 8) | code[ip + 2];
    ObjFn* fn = asFn(constants[constant]);
    // CLOSURE's length depends on its function: two upvalues give 1+2+2*2 = 7 bytes.
    return 1 + 2 + fn->numUpvalues * 2;
  }
  return 1 + kOperandBytes[static_cast<int>(op)];
}

// Walks the method's bytecode instruction by instruction until END, recursing into nested closures
// so block arguments inside the method are bound too.
void bindMethodCode(ObjClass* classObj, ObjFn* fn) {
  int ip = 0;
  for (;;) {
    OpCode op = static_cast<OpCode>(fn->code.data[ip]);
    if (op == OpCode::LOAD_FIELD_THIS || op == OpCode::STORE_FIELD_THIS || op == OpCode::LOAD_FIELD ||
        op == OpCode::STORE_FIELD) {
      // Field indices were compiled relative to the class's own fields.
      fn->code.data[ip + 1] = static_cast<uint8_t>(fn->code.data[ip + 1] + classObj->superclass->numFields);
    } else if (op >= OpCode::SUPER_0 && op <= OpCode::SUPER_16) {
      // The placeholder constant index follows the two-byte method symbol, hence bytes 3 and 4
      // after the opcode.
      int constant = (fn->code.data[ip + 3] << 8) | fn->code.data[ip + 4];
      fn->constants.data[constant] = objVal(classObj->superclass);
    } else if (op == OpCode::CLOSURE) {
      int constant = (fn->code.data[ip + 1] << 8) | fn->code.data[ip + 2];
      // Nested functions are patched with the same class, so their field and super references are
      // fixed too.
      bindMethodCode(classObj, asFn(fn->constants.data[constant]));
    } else if (op == OpCode::END) {
      return;
    }
    ip += instructionLength(fn->code.data, fn->constants.data, ip);
  }
}

int opcodeOperandBytes(OpCode op) { return kOperandBytes[static_cast<int>(op)]; }

}  // namespace wren
