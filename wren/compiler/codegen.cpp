// Code generator: functions, emission helpers and statements. Expressions are in
// codegen_expr.cpp, class definitions in codegen_class.cpp.
#include "wren/compiler/codegen.h"

#include <algorithm>
#include <cstring>

#include "wren/runtime/functions.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"

namespace wren {

// Generates register code for one function at a time: function() sets up a FnBuild, assigns
// parameter registers and emits the body, then finish() copies the build's code, constants, nested
// protos, call sites, line marks, captures and class templates into a heap Proto. fn_ points at
// the build being filled and links to its parent, so nested functions compile recursively and fn_
// is restored on return. Registers are handed out as a stack through allocReg and freeTo, and
// forward jumps are emitted with a zero offset and patched once their target is known. Limits are
// reported as diagnostics while generation carries on.
std::string errorLabel(const Token& token);

namespace {

template <typename T>
T* copyOut(WrenVM* vm, const std::vector<T>& v) {
  // An empty vector becomes nullptr, so a Proto's count fields tell whether a table has entries.
  if (v.empty()) return nullptr;
  T* out = allocateArray<T>(vm, v.size());
  std::memcpy(static_cast<void*>(out), v.data(), v.size() * sizeof(T));
  return out;
}

}  // namespace

// Only kind and line are set; error() places a token whose start is null by counting lines in the
// source.
Token lineToken(int line) {
  Token t;
  t.kind = Tok::Line;
  t.line = line;
  return t;
}

CodeGen::CodeGen(WrenVM* vm, Module* module, Diagnostics& diagnostics, const char* source, const StackRoom& room)
    : vm_(vm), module_(module), diagnostics_(diagnostics), source_(source), room_(room) {}

// The top-level function is compiled as a non-method.
Proto* CodeGen::compile(ast::Function* fn) { return function(fn, false); }

void CodeGen::error(const Token& where, const std::string& message) {
  // With a start, the position is the token's byte offset into source_.
  long position = where.start != nullptr ? static_cast<long>(where.start - source_) : 0;
  if (where.start == nullptr) {
    // No token: place it by line among the others.
    position = 0;
    for (int line = 1; line < where.line && source_[position] != '\0'; position++) {
      if (source_[position] == '\n') line++;
    }
  }
  // Errors with a token take errorLabel's prefix, line-only ones the plain "Error: " prefix.
  diagnostics_.add(position, where.line, (where.start != nullptr ? errorLabel(where) : "Error: ") + message);
}

bool CodeGen::roomFor(int line) {
  // tooDeep_ makes the nesting error appear once per CodeGen, while every later call still returns
  // false so deeper code is skipped.
  if (room_.enough()) return true;
  if (!tooDeep_) error(lineToken(line), "Code is nested too deeply.");
  tooDeep_ = true;
  return false;
}

void CodeGen::checkLimits(const FnBuild& build) {
  Token at = lineToken(build.ast->endLine);
  // The register error is left out when the parser already flagged too many locals, so one cause
  // is not reported twice.
  if (build.maxReg > kMaxRegisters && !build.ast->tooManyLocals) error(at, "A function may only use " + std::to_string(kMaxRegisters) + " registers.");
  if (build.protos.size() > kMaxFunctions) {
    error(at, "A function may only contain " + std::to_string(kMaxFunctions) + " functions and methods.");
  }
  if (build.classes.size() > kMaxClasses) error(at, "A function may only define " + std::to_string(kMaxClasses) + " classes.");
  if (build.tooManySites) error(at, "A function may only call " + std::to_string(kMaxSites) + " distinct methods.");
}

Proto* CodeGen::function(ast::Function* fn, bool isMethod) {
  FnBuild build;
  build.ast = fn;
  // Saves the enclosing build; nested functions compiled from the body get their own builds and
  // fn_ is restored after finish().
  build.parent = fn_;
  fn_ = &build;

  // Register 0 holds the receiver and parameters take 1..n, so with two parameters they get 1 and
  // 2 and nextReg starts at 3.
  fn->receiver->reg = 0;
  for (size_t i = 0; i < fn->params.size(); i++) fn->params[i]->reg = static_cast<int>(i + 1);
  build.nextReg = build.maxReg = static_cast<int>(fn->params.size()) + 1;
  build.statementBase = build.nextReg;
  int line = fn->endLine;
  // Captured parameters move into cells; a captured receiver gets a cell beside it, as
  // register 0 keeps the receiver itself.
  if (fn->receiver->captured) {
    // The receiver's cell needs a fresh register because register 0 must keep the receiver; a
    // captured parameter's cell replaces it in its own register.
    fn->receiver->cellReg = allocReg();
    emit(line, Op::NewCell, {fn->receiver->cellReg, 0});
  }
  for (ast::Local* param : fn->params) {
    if (param->captured) {
      emit(line, Op::NewCell, {param->reg, param->reg});
      param->cellReg = param->reg;
    }
  }

  // For an expression body, an initializer evaluates it for effect and returns the receiver in
  // register 0; any other function returns the expression's register.
  if (fn->exprBody != nullptr) {
    int level = build.nextReg;
    if (fn->isInitializer) {
      effect(fn->exprBody);
      emit(fn->endLine, Op::Return, {0});
    } else {
      int r = exprReg(fn->exprBody);
      emit(fn->endLine, Op::Return, {r});
    }
    freeTo(level);
  } else {
    statements(fn->body);
    // Falling off the end of a block body returns the receiver from an initializer and null
    // otherwise.
    if (fn->isInitializer) {
      emit(fn->endLine, Op::Return, {0});
    } else {
      emit(fn->endLine, Op::ReturnNull, {});
    }
  }
  Proto* proto = finish(build, isMethod);
  fn_ = build.parent;
  return proto;
}

Proto* CodeGen::finish(FnBuild& build, bool isMethod) {
  checkLimits(build);
  Proto* p = newProto(vm_);
  // The new Proto is rooted before the allocations that copy its tables.
  vm_->compileRoots.push_back(p);
  p->code = copyOut(vm_, build.code);
  p->codeLength = static_cast<uint32_t>(build.code.size());
  p->consts = copyOut(vm_, build.consts);
  p->constCount = static_cast<uint32_t>(build.consts.size());
  p->protos = copyOut(vm_, build.protos);
  p->protoCount = static_cast<uint32_t>(build.protos.size());
  p->sites = copyOut(vm_, build.sites);
  p->siteCount = static_cast<uint32_t>(build.sites.size());
  p->lines = copyOut(vm_, build.lines);
  p->lineCount = static_cast<uint32_t>(build.lines.size());
  p->fieldOperands = copyOut(vm_, build.fieldOperands);
  p->fieldOperandCount = static_cast<uint32_t>(build.fieldOperands.size());
  std::vector<CaptureSource> captures;
  for (const ast::Capture& c : build.ast->captures) {
    // A capture of the parent's own local names that local's cell register; any other capture
    // passes on parentIndex.
    captures.push_back(c.fromParentLocal ? CaptureSource{static_cast<uint16_t>(c.local->cellReg), true}
                                         : CaptureSource{static_cast<uint16_t>(c.parentIndex), false});
  }
  p->captures = copyOut(vm_, captures);
  p->captureCount = static_cast<uint32_t>(captures.size());
  if (!build.classes.empty()) {
    std::vector<ClassTemplate> classes;
    for (ClassBuild& c : build.classes) {
      // Each class template gets its own copied method array, with the header fields copied by
      // value.
      ClassTemplate t = c.header;
      t.methods = copyOut(vm_, c.methods);
      t.methodCount = static_cast<uint32_t>(c.methods.size());
      classes.push_back(t);
    }
    p->classes = copyOut(vm_, classes);
    p->classCount = static_cast<uint32_t>(classes.size());
  }
  p->module = module_;
  p->name = newString(vm_, build.ast->name);
  // Clamped to fit the 16-bit field; an overflow was already reported by checkLimits.
  p->maxRegs = static_cast<uint16_t>(std::min(build.maxReg, kMaxRegisters));  // past it, reported above
  // kMaxRegisters leaves room for kScratchRegs, so the sum still fits in 16 bits.
  p->frameSize = static_cast<uint16_t>(p->maxRegs + kScratchRegs);
  p->arity = static_cast<uint8_t>(build.ast->arity);
  p->isMethod = isMethod;
  return p;
}

// Emission -------------------------------------------------------------------------------

void CodeGen::emit(int line, Op op, std::initializer_list<int> operands) {
  std::vector<LineMark>& lines = fn_->lines;
  auto live = static_cast<uint32_t>(fn_->nextReg);
  // A mark is added only when the line or the count of live registers changes, so each mark covers
  // a run of instructions from its code offset.
  if (lines.empty() || lines.back().line != line || lines.back().live != live) {
    lines.push_back({static_cast<uint32_t>(fn_->code.size()), line, live});
  }
  fn_->code.push_back(static_cast<uint16_t>(op));
  // Op and operands are stored as 16-bit words.
  for (int operand : operands) fn_->code.push_back(static_cast<uint16_t>(operand));
}

size_t CodeGen::emitJump(int line, Op op, int test) {
  // A plain Jump has only the offset; conditional jumps put the tested register first. The offset
  // is the last word either way, hence code.size() - 1.
  if (op == Op::Jump) {
    emit(line, op, {0});
  } else {
    emit(line, op, {test, 0});
  }
  return fn_->code.size() - 1;
}

void CodeGen::patchJump(size_t at, const Token& where) {
  // Counted from the word after the offset operand to the current end; an offset at 10 with code
  // now 25 words long gives 14.
  size_t distance = fn_->code.size() - (at + 1);
  if (distance > static_cast<size_t>(kMaxJump)) {
    error(where, "Too much code to jump over.");
    // An overlong jump is reported and zeroed so generation can continue.
    distance = 0;
  }
  fn_->code[at] = static_cast<uint16_t>(distance);
}

void CodeGen::emitLoop(int line, size_t start, const Token& where) {
  // Measured back from just past the whole JumpBack instruction to start; code size 40, JumpBack
  // length 2 and start 10 give 32.
  size_t distance = fn_->code.size() + kOpLength[static_cast<int>(Op::JumpBack)] - start;
  if (distance > static_cast<size_t>(kMaxJump)) {
    error(where, "Loop body too large.");
    distance = 0;
  }
  emit(line, Op::JumpBack, {static_cast<int>(distance)});
}

int CodeGen::constant(Value v, const Token* where) {
  if (fn_->consts.size() >= kMaxConstants) {
    // The overflow is reported once, and every constant past the limit maps to index 0 so code can
    // still be emitted.
    if (!fn_->tooManyConstants) {
      error(where != nullptr ? *where : lineToken(1), "A function may only contain " + std::to_string(kMaxConstants) + " unique constants.");
    }
    fn_->tooManyConstants = true;
    return 0;
  }
  // Object constants are rooted while compiling, before any Proto holds them.
  if (v.isObject()) vm_->compileRoots.push_back(v.asObject());
  fn_->consts.push_back(v);
  return static_cast<int>(fn_->consts.size() - 1);
}

int CodeGen::numberConstant(double d, const Token* where) {
  // Number constants are shared by the bit pattern of their Value.
  uint64_t bits = Value::num(d).bits();
  auto it = fn_->numberConsts.find(bits);
  if (it != fn_->numberConsts.end()) return static_cast<int>(it->second);
  int index = constant(Value::num(d), where);
  if (fn_->consts.size() <= kMaxConstants) fn_->numberConsts.emplace(bits, index);
  return index;
}

int CodeGen::stringConstant(std::string_view bytes, const Token* where) {
  std::string key(bytes);
  auto it = fn_->stringConsts.find(key);
  if (it != fn_->stringConsts.end()) return static_cast<int>(it->second);
  // At the limit a null constant is requested instead, which reports the overflow and returns 0
  // without making a string or caching the key.
  if (fn_->consts.size() >= kMaxConstants) return constant(Value::null(), where);
  int index = constant(stringValue(vm_, bytes), where);
  fn_->stringConsts.emplace(std::move(key), index);
  return index;
}

int CodeGen::site(const std::string& signature, int argc) {
  CallSite s{};
  s.symbol = methodSymbol(vm_, signature);
  s.argc = static_cast<uint16_t>(argc);
  std::vector<CallSite>& sites = fn_->sites;
  // A function with more calls than its sites can number shares one site per method (the
  // site's cache still checks the receiver's class, so each call finds its own method).
  if (fn_->ast->sites > static_cast<int>(kMaxSites)) {
    // The key packs the method symbol above the 16-bit argc.
    auto [at, added] = fn_->sharedSites.try_emplace(uint64_t{s.symbol} << 16 | s.argc, static_cast<uint32_t>(sites.size()));
    if (!added) return static_cast<int>(at->second);
  }
  // At the limit the function is flagged, reported later in checkLimits, and the call uses site 0.
  if (sites.size() >= kMaxSites) {
    fn_->tooManySites = true;
    return 0;
  }
  sites.push_back(s);
  return static_cast<int>(sites.size() - 1);
}

int CodeGen::allocReg() {
  int r = fn_->nextReg++;
  // maxReg keeps the high-water mark that finish() turns into the frame size.
  if (fn_->nextReg > fn_->maxReg) fn_->maxReg = fn_->nextReg;
  return r;
}

// Statements -----------------------------------------------------------------------------

void CodeGen::statements(const std::vector<ast::Stmt*>& body) {
  for (ast::Stmt* s : body) statement(s);
}

void CodeGen::statement(ast::Stmt* s) {
  if (s == nullptr) return;  // a statement the parser rejected
  // When the stack is too deep the statement is skipped entirely.
  if (!roomFor(s->line)) return;
  int level = fn_->nextReg;
  int outerBase = fn_->statementBase;
  // statementBase marks the registers live when this statement starts; Restore puts back the outer
  // value on every exit path, including the early returns below.
  fn_->statementBase = level;
  struct Restore {
    FnBuild* fn;
    int base;
    ~Restore() { fn->statementBase = base; }
  } restore{fn_, outerBase};
  switch (s->kind) {
    case ast::StmtKind::Expr: effect(static_cast<ast::ExprStmt*>(s)->expr); break;
    // Var, class and import statements return before freeTo, so any local they bind keeps its
    // register until an enclosing block's freeTo releases it.
    case ast::StmtKind::Var: varStatement(static_cast<ast::VarStmt*>(s)); return;  // keeps its register
    case ast::StmtKind::Block: statements(static_cast<ast::BlockStmt*>(s)->body); break;
    case ast::StmtKind::If: ifStatement(static_cast<ast::IfStmt*>(s)); break;
    case ast::StmtKind::While: whileStatement(static_cast<ast::WhileStmt*>(s)); break;
    case ast::StmtKind::For: forStatement(static_cast<ast::ForStmt*>(s)); break;
    case ast::StmtKind::Break:
    case ast::StmtKind::Continue: jumpStatement(s); break;
    case ast::StmtKind::Return: returnStatement(static_cast<ast::ReturnStmt*>(s)); break;
    case ast::StmtKind::Class: classStatement(static_cast<ast::ClassStmt*>(s)); return;   // may keep its register
    case ast::StmtKind::Import: importStatement(static_cast<ast::ImportStmt*>(s)); return;  // likewise
  }
  // Releases this statement's temporaries and, for a block, the locals declared in it.
  freeTo(level);
}

// Gives a new local its register (the value is already there) and boxes it if captured.
void CodeGen::bindLocal(ast::Local* local, int reg, int line) {
  local->reg = reg;
  if (local->captured) {
    emit(line, Op::NewCell, {reg, reg});
    local->cellReg = reg;
  }
}

void CodeGen::varStatement(ast::VarStmt* s) {
  // For a non-local target the value goes into any register, is stored, and every register used is
  // released.
  if (s->target.kind != ast::VarKind::Local) {
    int level = fn_->nextReg;
    int r;
    if (s->init != nullptr) {
      r = exprReg(s->init);
    } else {
      r = allocReg();
      emit(s->line, Op::LoadNull, {r});
    }
    storeVar(s->target, r, s->line);
    freeTo(level);
    return;
  }
  // The local's register is taken before its value is computed, so freeTo(reg + 1) releases the
  // temporaries above it and leaves the local at reg.
  int reg = allocReg();
  if (s->init != nullptr) {
    exprTo(s->init, reg);
  } else {
    emit(s->line, Op::LoadNull, {reg});
  }
  freeTo(reg + 1);
  bindLocal(s->target.local, reg, s->line);
}

void CodeGen::ifStatement(ast::IfStmt* s) {
  int level = fn_->nextReg;
  std::vector<size_t> falseJumps;
  // condJump collects the jumps taken when the condition is false; they are patched to skip the
  // then branch.
  condJump(s->cond, falseJumps);
  freeTo(level);
  statement(s->then);
  if (s->otherwise == nullptr) {
    for (size_t j : falseJumps) patchJump(j, s->jumpToken);
    return;
  }
  // The jump over the else is emitted before the false jumps are patched, so those land at the
  // start of the else branch.
  size_t overElse = emitJump(s->jumpToken.line, Op::Jump, 0);
  for (size_t j : falseJumps) patchJump(j, s->jumpToken);
  statement(s->otherwise);
  patchJump(overElse, s->elseToken);
}

void CodeGen::whileStatement(ast::WhileStmt* s) {
  // start records the loop head, where the condition is tested again on each iteration and on
  // continue.
  Loop loop{fn_->code.size(), {}, {}, false, fn_->loop};
  fn_->loop = &loop;
  int level = fn_->nextReg;
  std::vector<size_t> exits;
  condJump(s->cond, exits);
  freeTo(level);
  statement(s->body);
  // Exits and breaks are patched after the backward jump, so they leave the loop.
  emitLoop(s->endToken.line, loop.start, s->endToken);
  for (size_t j : exits) patchJump(j, s->endToken);
  for (size_t j : loop.breaks) patchJump(j, s->endToken);
  fn_->loop = loop.outer;
}

// The loop's step sits after the body: ForStep does the common cases in one instruction;
// the general protocol (calls of iterate and iteratorValue) follows it.
void CodeGen::forStatement(ast::ForStmt* s) {
  // The sequence stays in the lowest loop register, which is also bound to the hidden sequence
  // local.
  int seq = allocReg();
  exprTo(s->seqExpr, seq);
  freeTo(seq + 1);
  s->sequence->reg = seq;
  int iter = allocReg();
  s->iterator->reg = iter;
  // The iterator is null before the first step.
  emit(s->headerLine, Op::LoadNull, {iter});
  int var = allocReg();
  // Control enters at the step placed after the body, so whether the first iteration runs is
  // decided there.
  size_t toStep = emitJump(s->headerLine, Op::Jump, 0);

  Loop loop{0, {}, {}, true, fn_->loop};
  fn_->loop = &loop;
  size_t body = fn_->code.size();
  // Binding inside the body means a captured loop variable gets a new cell on each iteration.
  bindLocal(s->variable, var, s->headerLine);
  statement(s->body);
  // Releases the body's locals while seq, iter and var stay allocated.
  freeTo(var + 1);

  // The entry jump and every continue land at the step.
  patchJump(toStep, s->endToken);
  for (size_t j : loop.continues) patchJump(j, s->endToken);
  size_t step = fn_->code.size();
  // The distance runs from the end of ForStep back to the body start; a step at 100 with ForStep
  // length 5 and body at 20 gives 85.
  size_t back = step + kOpLength[static_cast<int>(Op::ForStep)] - body;
  if (back > static_cast<size_t>(kMaxJump)) {
    error(s->endToken, "Loop body too large.");
    back = 0;
  }
  // ForStep covers the common cases and jumps back itself. Otherwise control falls into the
  // general path: IterStep calls iterate(_), JumpIfFalse on iter leaves the loop, and IterValue
  // calls iteratorValue(_) into var before jumping back.
  emit(s->endToken.line, Op::ForStep, {seq, iter, var, static_cast<int>(back)});
  emit(s->headerLine, Op::IterStep, {seq, iter, site("iterate(_)", 1)});
  size_t exit = emitJump(s->headerLine, Op::JumpIfFalse, iter);
  emit(s->headerLine, Op::IterValue, {var, seq, iter, site("iteratorValue(_)", 1)});
  emitLoop(s->endToken.line, body, s->endToken);
  patchJump(exit, s->endToken);
  for (size_t j : loop.breaks) patchJump(j, s->endToken);
  fn_->loop = loop.outer;
  // Frees down to seq, releasing all three loop registers.
  freeTo(seq);
}

void CodeGen::jumpStatement(ast::Stmt* s) {
  auto* jump = static_cast<ast::JumpStmt*>(s);
  // Outside a loop nothing is emitted.
  if (fn_->loop == nullptr) return;  // reported by the parser
  if (s->kind == ast::StmtKind::Break) {
    fn_->loop->breaks.push_back(emitJump(s->line, Op::Jump, 0));
  } else if (fn_->loop->stepsAtEnd) {
    fn_->loop->continues.push_back(emitJump(s->line, Op::Jump, 0));
  } else {
    emitLoop(s->line, fn_->loop->start, jump->token);
  }
}

void CodeGen::returnStatement(ast::ReturnStmt* s) {
  // An initializer always returns the receiver, and any value given is evaluated only for its
  // effects.
  if (fn_->ast->isInitializer) {
    if (s->value != nullptr) effect(s->value);
    emit(s->line, Op::Return, {0});
    return;
  }
  if (s->value == nullptr) {
    emit(s->line, Op::ReturnNull, {});
    return;
  }
  int r = exprReg(s->value);
  emit(s->line, Op::Return, {r});
}

void CodeGen::importStatement(ast::ImportStmt* s) {
  // New locals first, so that they keep their registers after the temporaries go.
  int level = fn_->nextReg;
  std::vector<int> targets;
  // Local targets get consecutive registers first, while -1 marks a non-local target.
  for (auto& b : s->bindings) targets.push_back(b.target.kind == ast::VarKind::Local ? allocReg() : -1);
  // locals marks the end of the new locals; every register from here on is temporary.
  int locals = fn_->nextReg;
  int module = allocReg();
  allocReg();  // the imported module body's result lands here
  // Import leaves the module in module; the register after it is reserved for the body's result.
  emit(s->line, Op::Import, {module, stringConstant(s->module, nullptr)});
  for (size_t i = 0; i < s->bindings.size(); i++) {
    auto& b = s->bindings[i];
    int nameConst = stringConstant(b.source, nullptr);
    if (targets[i] >= 0) {
      emit(b.line, Op::ImportVar, {targets[i], module, nameConst});
      bindLocal(b.target.local, targets[i], b.line);
    } else {
      // A non-local target gets a temporary that is released right after the store.
      int t = allocReg();
      emit(b.line, Op::ImportVar, {t, module, nameConst});
      storeVar(b.target, t, b.line);
      freeTo(t);
    }
  }
  // Releases the module register, the result register and temporaries, while the bound locals
  // below locals stay live.
  freeTo(locals);
  (void)level;
}

}  // namespace wren
