// Statements and definitions: control flow, variables, imports, classes, methods and
// attributes, and the module entry point.
#include <cstdio>

#include "wren/vm/compiler.h"

namespace wren {

namespace {

// Records the loop start offset for emitLoop and the scope depth that break and continue unwind
// to. It then links the loop above any enclosing one, so nested loops form a stack on c->loop.
void startLoop(Compiler* c, Loop* loop) {
  loop->enclosing = c->loop;
  loop->start = c->fn->code.count;
  loop->scopeDepth = c->scopeDepth;
  loop->breaks = Buffer<int>{};
  c->loop = loop;
}

void endLoop(Compiler* c) {
  Loop* loop = c->loop;
  // Every pending break is patched here, so endLoop must run after the loop's exit code, so that
  // breaks land just past it.
  for (int i = 0; i < loop->breaks.count; i++) patchJump(c, loop->breaks.data[i]);
  // Frees the break buffer before the loop is unlinked; loop->breaks is not used after this.
  bufferClear(c->parser->vm, loop->breaks);
  c->loop = loop->enclosing;
}

// Returns the new local's slot, or -1 after reporting an error when the local limit is already
// reached.
int addHiddenLocal(Compiler* c, const char* name, int length) {
  if (c->numLocals == kMaxLocals) {
    error(c, "Cannot declare more than %d variables in one scope.", kMaxLocals);
    return -1;
  }
  return addLocal(c, name, length);
}

void loadLocal(Compiler* c, int slot) { loadVariable(c, Variable{slot, Scope::Local}); }

void ifStatement(Compiler* c) {
  consume(c, TokenType::LeftParen, "Expect '(' after 'if'.");
  ignoreNewlines(c);
  expression(c);
  consume(c, TokenType::RightParen, "Expect ')' after if condition.");
  // JUMP_IF skips the then-branch when the condition fails.
  int ifJump = emitJump(c, OpCode::JUMP_IF);
  statement(c);
  if (match(c, TokenType::Else)) {
    // After the then-branch, execution jumps over the else-branch.
    int elseJump = emitJump(c, OpCode::JUMP);
    patchJump(c, ifJump);
    statement(c);
    patchJump(c, elseJump);
  } else {
    patchJump(c, ifJump);
  }
}

void whileStatement(Compiler* c) {
  Loop loop;
  startLoop(c, &loop);
  consume(c, TokenType::LeftParen, "Expect '(' after 'while'.");
  ignoreNewlines(c);
  expression(c);
  consume(c, TokenType::RightParen, "Expect ')' after while condition.");
  // The exit jump is patched after the back-jump, so a failed condition leaves the loop entirely.
  int exitJump = emitJump(c, OpCode::JUMP_IF);
  statement(c);
  emitLoop(c, loop.start);
  patchJump(c, exitJump);
  endLoop(c);
}

// for (name in sequence) body, through the iterator protocol:
//   seq = sequence; iter = null
//   while (iter = seq.iterate(iter)) { var name = seq.iteratorValue(iter); body }
void forStatement(Compiler* c) {
  // The outer scope holds the hidden seq and iter locals and is popped after the loop.
  pushScope(c);
  consume(c, TokenType::LeftParen, "Expect '(' after 'for'.");
  consume(c, TokenType::Name, "Expect for loop variable name.");
  Token name = c->parser->previous;
  consume(c, TokenType::In, "Expect 'in' after loop variable.");
  ignoreNewlines(c);
  expression(c);
  // Names with a space cannot clash with a user's.
  int seqSlot = addHiddenLocal(c, "seq ", 4);
  // The null pushed here becomes iter's initial value, which is the first argument passed to
  // iterate(_).
  null(c, false);
  int iterSlot = addHiddenLocal(c, "iter ", 5);
  consume(c, TokenType::RightParen, "Expect ')' after loop expression.");
  Loop loop;
  startLoop(c, &loop);
  loadLocal(c, seqSlot);
  loadLocal(c, iterSlot);
  callMethod(c, 1, "iterate(_)", 10);
  // The new iterator is saved in iter, and JUMP_IF then exits the loop when that result fails the
  // test.
  emitByteArg(c, OpCode::STORE_LOCAL, iterSlot);
  int exitJump = emitJump(c, OpCode::JUMP_IF);
  loadLocal(c, seqSlot);
  loadLocal(c, iterSlot);
  callMethod(c, 1, "iteratorValue(_)", 16);
  // The loop variable lives in an inner scope that is closed at the end of each pass, before the
  // jump back.
  pushScope(c);
  // The iteratorValue result already on the stack becomes the user's loop variable.
  addHiddenLocal(c, name.start, name.length);
  statement(c);
  popScope(c);
  emitLoop(c, loop.start);
  patchJump(c, exitJump);
  endLoop(c);
  popScope(c);
}

void returnStatement(Compiler* c) {
  // A return with nothing after it on the line, or before '}' or a ';' or the end of input, has no
  // value.
  TokenType next = peek(c);
  if (next == TokenType::Line || next == TokenType::RightBrace || next == TokenType::Eof ||
      next == TokenType::Semicolon) {
    // A constructor returns its instance.
    emitOp(c, c->isInitializer ? OpCode::LOAD_LOCAL_0 : OpCode::PUSH_NULL);
  } else {
    if (c->isInitializer) error(c, "A constructor cannot return a value.");
    expression(c);
  }
  emitOp(c, OpCode::RETURN);
}

// ---- Attributes ----------------------------------------------------------------------------

Value attributeValue(Compiler* c) {
  nextToken(c->parser);
  Token* t = &c->parser->previous;
  switch (t->type) {
    case TokenType::Name: return newStringLength(c->parser->vm, t->start, t->length);
    case TokenType::Number:
    case TokenType::String: return t->value;
    case TokenType::True: return kTrueVal;
    case TokenType::False: return kFalseVal;
    case TokenType::Null: return kNullVal;
    default: error(c, "Expect a Name, String, Bool, Num or null as attribute value."); return kNullVal;
  }
}

// Appends value to attributes[group][key], making the maps and the list on the way.
void addAttribute(Compiler* c, Value group, Token* key, Value value) {
  WrenVM* vm = c->parser->vm;
  // value and group are rooted while the maps, key string and list below are allocated.
  if (isObj(value)) pushRoot(vm, asObj(value));
  if (isObj(group)) pushRoot(vm, asObj(group));
  // Builds attributes as group, then key, then list of values. Ungrouped attributes use null as
  // the group. For example, "#!tag = 1" then "#!tag = 2" gives {null: {"tag": [1, 2]}}.
  if (isNull(c->attributes)) c->attributes = objVal(newMap(vm));
  ObjMap* attributes = asMap(c->attributes);
  Value groupMap = mapGet(attributes, group);
  if (isUndefined(groupMap)) {
    groupMap = objVal(newMap(vm));
    pushRoot(vm, asObj(groupMap));
    mapSet(vm, attributes, group, groupMap);
    popRoot(vm);
  }
  Value keyString = newStringLength(vm, key->start, key->length);
  pushRoot(vm, asObj(keyString));
  Value values = mapGet(asMap(groupMap), keyString);
  if (isUndefined(values)) {
    values = objVal(newList(vm, 0));
    pushRoot(vm, asObj(values));
    mapSet(vm, asMap(groupMap), keyString, values);
    popRoot(vm);
  }
  // Appends at the end so repeated keys keep their source order.
  listInsert(vm, asList(values), value, asList(values)->elements.count);
  // This pop releases keyString; the two conditional pops after it release group and value in
  // reverse order of pushing.
  popRoot(vm);
  if (isObj(group)) popRoot(vm);
  if (isObj(value)) popRoot(vm);
}

// Parses one attribute after its '#'.
void attribute(Compiler* c) {
  // Only attributes written "#!" are stored. Without '!' the attribute is parsed and checked but
  // its value is dropped.
  bool runtime = match(c, TokenType::Bang);
  consume(c, TokenType::Name, "Expect an attribute definition after #.");
  Token name = c->parser->previous;
  if (match(c, TokenType::LeftParen)) {
    ignoreNewlines(c);
    if (match(c, TokenType::RightParen)) {
      error(c, "Expected attributes in group, group cannot be empty.");
    } else {
      Value group = newStringLength(c->parser->vm, name.start, name.length);
      // The group name is rooted across the loop because attributeValue and addAttribute allocate.
      pushRoot(c->parser->vm, asObj(group));
      do {
        ignoreNewlines(c);
        consume(c, TokenType::Name, "Expect name for attribute key.");
        Token key = c->parser->previous;
        Value value = kNullVal;
        if (match(c, TokenType::Eq)) value = attributeValue(c);
        if (runtime) addAttribute(c, group, &key, value);
        ignoreNewlines(c);
      } while (match(c, TokenType::Comma));
      popRoot(c->parser->vm);
      consume(c, TokenType::RightParen, "Expected ')' after grouped attributes.");
    }
  } else {
    Value value = kNullVal;
    if (match(c, TokenType::Eq)) value = attributeValue(c);
    if (runtime) addAttribute(c, kNullVal, &name, value);
  }
  consumeLine(c, "Expect newline after attribute.");
}

}  // namespace

// Consumes every consecutive '#' attribute line and reports whether there was at least one. Stored
// attributes accumulate in c->attributes.
bool parseAttributes(Compiler* c) {
  bool any = false;
  while (match(c, TokenType::Hash)) {
    attribute(c);
    any = true;
  }
  return any;
}

// ---- Statements ----------------------------------------------------------------------------

void statement(Compiler* c) {
  if (match(c, TokenType::Break)) {
    if (c->loop == nullptr) {
      error(c, "Cannot use 'break' outside of a loop.");
    } else {
      // Emits pops for locals declared inside the loop body before jumping out; locals at or above
      // the loop's own depth are left as they were.
      discardLocals(c, c->loop->scopeDepth + 1);
      int jump = emitJump(c, OpCode::JUMP);
      // The jump's target is unknown until endLoop patches it.
      bufferWrite(c->parser->vm, c->loop->breaks, jump);
    }
  } else if (match(c, TokenType::Continue)) {
    if (c->loop == nullptr) {
      error(c, "Cannot use 'continue' outside of a loop.");
    } else {
      discardLocals(c, c->loop->scopeDepth + 1);
      // continue jumps straight back to the loop start, where the condition or iterate call runs
      // again.
      emitLoop(c, c->loop->start);
    }
  } else if (match(c, TokenType::For)) {
    forStatement(c);
  } else if (match(c, TokenType::If)) {
    ifStatement(c);
  } else if (match(c, TokenType::Return)) {
    returnStatement(c);
  } else if (match(c, TokenType::While)) {
    whileStatement(c);
  } else if (match(c, TokenType::LeftBrace)) {
    pushScope(c);
    // A single-expression block leaves a value that a statement has no use for, so it is popped.
    if (finishBlock(c)) emitOp(c, OpCode::POP);
    popScope(c);
  } else {
    expression(c);
    // An expression statement's value is discarded.
    emitOp(c, OpCode::POP);
  }
  allowSemicolon(c);
}

// Returns true only for the one-line form "{ expr }", whose value stays on the stack. Multi-line
// and empty blocks return false and leave nothing.
bool finishBlock(Compiler* c) {
  if (match(c, TokenType::RightBrace)) return false;
  // No newline after '{': a single expression whose value is the result.
  if (!matchLine(c)) {
    expression(c);
    consume(c, TokenType::RightBrace, "Expect '}' at end of block.");
    return true;
  }
  // A block with only a newline inside is empty as well.
  if (match(c, TokenType::RightBrace)) return false;
  do {
    definition(c);
    consumeLine(c, "Expect newline after statement.");
  } while (peek(c) != TokenType::RightBrace && peek(c) != TokenType::Eof);
  consume(c, TokenType::RightBrace, "Expect '}' at end of block.");
  return false;
}

// Ends a function body with a return. Initializers return slot 0, the instance, discarding an
// expression body's value. Expression bodies return their value, and other bodies return null.
void finishBody(Compiler* c) {
  bool isExpressionBody = finishBlock(c);
  if (c->isInitializer) {
    if (isExpressionBody) emitOp(c, OpCode::POP);
    emitOp(c, OpCode::LOAD_LOCAL_0);
  } else if (!isExpressionBody) {
    emitOp(c, OpCode::PUSH_NULL);
  }
  emitOp(c, OpCode::RETURN);
}

void variableDefinition(Compiler* c) {
  consume(c, TokenType::Name, "Expect variable name.");
  Token name = c->parser->previous;
  // The initializer is compiled before the name exists, so it cannot refer to itself.
  if (match(c, TokenType::Eq)) {
    ignoreNewlines(c);
    expression(c);
  } else {
    null(c, false);
  }
  // The variable is declared only now, after its initializer, which is what keeps the initializer
  // from seeing it.
  int symbol = declareVariable(c, &name);
  defineVariable(c, symbol);
  allowSemicolon(c);
}

void import(Compiler* c) {
  consume(c, TokenType::String, "Expect a string after 'import'.");
  int moduleConstant = addConstant(c, c->parser->previous.value);
  // The module is imported by path constant and the result is popped; only the variables named
  // after "for" are bound.
  emitShortArg(c, OpCode::IMPORT_MODULE, moduleConstant);
  emitOp(c, OpCode::POP);
  if (match(c, TokenType::For)) {
    do {
      ignoreNewlines(c);
      consume(c, TokenType::Name, "Expect variable name.");
      Token source = c->parser->previous;
      int sourceConstant = addConstant(c, newStringLength(c->parser->vm, source.start, source.length));
      int slot;
      // "for Name as Alias" binds the imported Name under Alias in this scope.
      if (match(c, TokenType::As)) {
        slot = declareNamedVariable(c);
      } else {
        slot = declareVariable(c, &source);
      }
      // The imported value is pushed and then stored into the slot declared above.
      emitShortArg(c, OpCode::IMPORT_VARIABLE, sourceConstant);
      defineVariable(c, slot);
    } while (match(c, TokenType::Comma));
  }
  allowSemicolon(c);
}

// ---- Classes -------------------------------------------------------------------------------

namespace {

// Reports a duplicate when the symbol is already in the static or instance list matching
// info->inStatic. The symbol is still appended, so a duplicate is recorded twice.
int declareMethod(Compiler* c, Signature* signature, const char* name, int length) {
  int symbol = signatureSymbol(c, signature);
  ClassInfo* info = c->enclosingClass;
  Buffer<int>& methods = info->inStatic ? info->staticMethods : info->methods;
  for (int i = 0; i < methods.count; i++) {
    if (methods.data[i] == symbol) {
      const char* staticPrefix = info->inStatic ? "static " : "";
      error(c, "Class %s already defines a %smethod '%s'.", info->name->value, staticPrefix, name);
      break;
    }
  }
  bufferWrite(c->parser->vm, methods, symbol);
  return symbol;
}

void defineMethod(Compiler* c, Variable classVariable, bool isStatic, int symbol) {
  loadVariable(c, classVariable);
  emitShortArg(c, isStatic ? OpCode::METHOD_STATIC : OpCode::METHOD_INSTANCE, symbol);
}

// The metaclass method that makes an instance and runs the initializer on it.
void createConstructor(Compiler* c, Signature* signature, int initializerSymbol) {
  Compiler methodCompiler;
  initCompiler(&methodCompiler, c->parser, c, true);
  // The constructor's arguments already occupy slots above the receiver, so they count toward
  // maxSlots.
  methodCompiler.numSlots += signature->arity;
  if (methodCompiler.numSlots > methodCompiler.fn->maxSlots) methodCompiler.fn->maxSlots = methodCompiler.numSlots;
  // CONSTRUCT, or FOREIGN_CONSTRUCT for foreign classes, replaces the class in slot 0 with a new
  // instance. The initializer is then called on that instance with the same arguments.
  emitOp(&methodCompiler, c->enclosingClass->isForeign ? OpCode::FOREIGN_CONSTRUCT : OpCode::CONSTRUCT);
  // The call opcode is CALL_0 offset by the arity, so a two-argument constructor uses the opcode
  // two after CALL_0.
  emitShortArg(&methodCompiler, static_cast<OpCode>(static_cast<int>(OpCode::CALL_0) + signature->arity),
               initializerSymbol);
  emitOp(&methodCompiler, OpCode::RETURN);
  char name[kMaxMethodSignature + 8];
  int length;
  signatureToString(signature, name, &length);
  endCompiler(&methodCompiler, name, length);
}

// Stores the attributes collected before a method under its (prefixed) signature.
void recordMethodAttributes(Compiler* c, bool isForeign, bool isStatic, const char* signature, int length) {
  if (isNull(c->attributes)) return;
  WrenVM* vm = c->parser->vm;
  ClassInfo* info = c->enclosingClass;
  char key[kMaxMethodSignature + 32];
  // The key prefixes the signature with its modifiers, e.g. "foreign static name(_)" for a foreign
  // static method.
  int n = std::snprintf(key, sizeof key, "%s%s%.*s", isForeign ? "foreign " : "", isStatic ? "static " : "", length,
                        signature);
  if (isNull(info->methodAttributes)) info->methodAttributes = objVal(newMap(vm));
  Value keyString = newStringLength(vm, key, n);
  pushRoot(vm, asObj(keyString));
  mapSet(vm, asMap(info->methodAttributes), keyString, c->attributes);
  popRoot(vm);
  // The attributes are handed over to the method, so the next method starts with none.
  c->attributes = kNullVal;
}

bool method(Compiler* c, Variable classVariable) {
  // Attributes, then "foreign", then "static" must appear in this order before the signature.
  parseAttributes(c);
  ClassInfo* info = c->enclosingClass;
  bool isForeign = match(c, TokenType::Foreign);
  bool isStatic = match(c, TokenType::Static);
  info->inStatic = isStatic;
  // The signature parser comes from the rule of the token that starts the definition: a name, an
  // operator, '[' or "construct".
  SignatureFn signatureFn = getRule(peek(c)).method;
  nextToken(c->parser);
  if (signatureFn == nullptr) {
    error(c, "Expect method definition.");
    return false;
  }
  Token nameToken = c->parser->previous;
  Signature signature = {nameToken.start, nameToken.length, SignatureType::Getter, 0};
  if (signature.length > kMaxMethodName) {
    error(c, "Method names cannot be longer than %d characters.", kMaxMethodName);
    signature.length = kMaxMethodName;
  }
  // info->signature points at this local so a bare "super" inside the body can call the same
  // signature. It is cleared before returning because the local goes out of scope.
  info->signature = &signature;
  Compiler methodCompiler;
  initCompiler(&methodCompiler, c->parser, c, true);
  // The signature parser runs on methodCompiler, so the parameters become locals of the method.
  signatureFn(&methodCompiler, &signature);
  methodCompiler.isInitializer = signature.type == SignatureType::Initializer;
  if (isStatic && signature.type == SignatureType::Initializer) error(c, "A constructor cannot be static.");
  char fullSignature[kMaxMethodSignature + 8];
  int length;
  signatureToString(&signature, fullSignature, &length);
  recordMethodAttributes(c, isForeign, isStatic, fullSignature, length);
  int methodSymbol = declareMethod(c, &signature, fullSignature, length);
  if (isForeign) {
    // The host binds the body by signature when the class is defined.
    emitConstant(c, newStringLength(c->parser->vm, fullSignature, length));
    // A foreign method has no body: its compiler is abandoned, and the VM's current compiler goes
    // back to the parent.
    c->parser->vm->compiler = methodCompiler.parent;
  } else {
    consume(c, TokenType::LeftBrace, "Expect '{' to begin method body.");
    finishBody(&methodCompiler);
    endCompiler(&methodCompiler, fullSignature, length);
  }
  defineMethod(c, classVariable, isStatic, methodSymbol);
  // A constructor defines two methods. "construct new(a)" defines the instance initializer and
  // also a static "new(_)" on the class, which makes the instance and calls that initializer.
  if (signature.type == SignatureType::Initializer) {
    signature.type = SignatureType::Method;
    int constructorSymbol = signatureSymbol(c, &signature);
    createConstructor(c, &signature, methodSymbol);
    defineMethod(c, classVariable, true, constructorSymbol);
  }
  info->signature = nullptr;
  return true;
}

}  // namespace

void classDefinition(Compiler* c, bool isForeign) {
  WrenVM* vm = c->parser->vm;
  // The class's attributes stay rooted in the compiler until the class info holds them.
  Value classAttributes = c->attributes;
  Variable classVariable;
  // A scope depth of -1 means the class is at module level and is stored as a module variable.
  classVariable.scope = c->scopeDepth == -1 ? Scope::Module : Scope::Local;
  classVariable.index = declareNamedVariable(c);
  Value className = newStringLength(vm, c->parser->previous.start, c->parser->previous.length);
  pushRoot(vm, asObj(className));
  // The name constant, then the superclass, are pushed as the operands for CLASS or FOREIGN_CLASS.
  emitConstant(c, className);
  if (match(c, TokenType::Is)) {
    // The superclass expression is parsed at Call precedence, so only a name and dotted or called
    // parts are taken before '{'.
    parsePrecedence(c, Precedence::Call);
  } else {
    loadCoreVariable(c, "Object");
  }
  int numFieldsInstruction = -1;
  if (isForeign) {
    emitOp(c, OpCode::FOREIGN_CLASS);
  } else {
    // 255 is a placeholder field count, patched below once every field in the methods has been
    // seen.
    numFieldsInstruction = emitByteArg(c, OpCode::CLASS, 255);
  }
  defineVariable(c, classVariable.index);
  // Static fields are locals of this scope, closed over by the methods.
  pushScope(c);
  ClassInfo info;
  info.name = asString(className);
  info.fields = SymbolTable{};
  info.methods = Buffer<int>{};
  info.staticMethods = Buffer<int>{};
  info.isForeign = isForeign;
  info.inStatic = false;
  info.signature = nullptr;
  info.classAttributes = classAttributes;
  info.methodAttributes = kNullVal;
  c->enclosingClass = &info;
  // The pending attributes now belong to the class, so the first method starts with none of its
  // own.
  c->attributes = kNullVal;
  popRoot(vm);

  consume(c, TokenType::LeftBrace, "Expect '{' after class declaration.");
  matchLine(c);
  while (!match(c, TokenType::RightBrace)) {
    // method returns false when it cannot find a definition; the loop then stops rather than
    // reporting the same token over and over.
    if (!method(c, classVariable)) break;
    if (match(c, TokenType::RightBrace)) break;
    consumeLine(c, "Expect newline after definition in class.");
  }
  if (!isNull(c->attributes)) {
    error(c, "Attributes can only specified before a class or a method");
    c->attributes = kNullVal;
  }

  loadVariable(c, classVariable);
  // END_CLASS receives either a ClassAttributes built from the class and method attribute maps, or
  // null when neither exists.
  if (!isNull(info.classAttributes) || !isNull(info.methodAttributes)) {
    loadCoreVariable(c, "ClassAttributes");
    if (isNull(info.classAttributes)) emitOp(c, OpCode::PUSH_NULL); else emitConstant(c, info.classAttributes);
    if (isNull(info.methodAttributes)) emitOp(c, OpCode::PUSH_NULL); else emitConstant(c, info.methodAttributes);
    callMethod(c, 2, "new(_,_)", 8);
  } else {
    emitOp(c, OpCode::PUSH_NULL);
  }
  emitOp(c, OpCode::END_CLASS);

  if (!isForeign && numFieldsInstruction >= 0) {
    // Writes the final field count into the CLASS operand reserved above.
    c->fn->code.data[numFieldsInstruction] = static_cast<uint8_t>(info.fields.names.count);
  }
  symbolTableClear(vm, info.fields);
  bufferClear(vm, info.methods);
  bufferClear(vm, info.staticMethods);
  c->enclosingClass = nullptr;
  // Closing the class scope also ends the static-field locals declared in it.
  popScope(c);
}

void definition(Compiler* c) {
  if (peek(c) == TokenType::Hash) {
    parseAttributes(c);
    // Attributes are only accepted before "class" or "foreign class"; anything else reports an
    // error and drops them.
    if (peek(c) != TokenType::Class && peek(c) != TokenType::Foreign) {
      error(c, "Attributes can only specified before a class or a method");
      c->attributes = kNullVal;
    }
  }
  if (match(c, TokenType::Class)) {
    classDefinition(c, false);
  } else if (match(c, TokenType::Foreign)) {
    consume(c, TokenType::Class, "Expect 'class' after 'foreign'.");
    classDefinition(c, true);
  } else if (match(c, TokenType::Import)) {
    import(c);
  } else if (match(c, TokenType::Var)) {
    variableDefinition(c);
  } else {
    statement(c);
  }
}

// ---- Entry point ---------------------------------------------------------------------------

ObjClosure* compileModule(WrenVM* vm, ObjModule* module, const char* source, bool isExpression, bool printErrors) {
  Parser parser;
  initParser(&parser, vm, module, source, printErrors);
  Compiler compiler;
  initCompiler(&compiler, &parser, nullptr, false);
  // Lex the first two tokens now that the compiler roots their values.
  nextToken(&parser);
  nextToken(&parser);
  ignoreNewlines(&compiler);
  if (isExpression) {
    expression(&compiler);
    consume(&compiler, TokenType::Eof, "Expect end of expression.");
  } else {
    // Each top-level definition must end with a newline unless it is the last thing before end of
    // input.
    while (!match(&compiler, TokenType::Eof)) {
      definition(&compiler);
      // A definition ends with a newline, or is the last thing in the file.
      if (!matchLine(&compiler)) {
        consume(&compiler, TokenType::Eof, "Expect end of file.");
        break;
      }
    }
    emitOp(&compiler, OpCode::END_MODULE);
  }
  emitOp(&compiler, OpCode::RETURN);
  // Names used but never defined.
  for (int i = 0; i < module->variables.count; i++) {
    Value v = module->variables.data[i];
    // Module variables still in the placeholder form left by an implicit declaration were used but
    // never defined. The line of first use is read from the bits above the low byte.
    if (isUndefined(v) || (v & (kSignBit | kQuietNaN | 0xff)) != (kQuietNaN | kTagUndefined)) continue;
    int line = static_cast<int>((v >> 8) & 0xffffffffu);
    ObjString* name = module->variableNames.names.data[i];
    // previous is rewritten as that name at its line so the error reports the right name and line.
    parser.previous.type = TokenType::Name;
    parser.previous.start = name->value;
    parser.previous.length = static_cast<int>(name->length);
    parser.previous.line = line;
    error(&compiler, "Variable is used but not defined.");
    // The reported variable is set to null so it is no longer in the placeholder form.
    module->variables.data[i] = kNullVal;
  }
  ObjFn* fn = endCompiler(&compiler, "(script)", 8);
  // A null function yields no closure.
  if (fn == nullptr) return nullptr;
  // fn is rooted because allocating the closure can trigger collection.
  pushRoot(vm, &fn->obj);
  ObjClosure* closure = newClosure(vm, fn);
  popRoot(vm);
  return closure;
}

}  // namespace wren
