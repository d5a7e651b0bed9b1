// Parser: tokens, errors, scopes and statements. Expressions are in parser_expr.cpp,
// classes and attributes in parser_class.cpp.
#include "wren/syntax/parser.h"

#include <cstdarg>
#include <cstdio>

#include "wren/runtime/modules.h"

namespace wren {

namespace {

// Caps the locals live at once in one function, the receiver in slot 0 included, and in
// findCapture also caps the captures of one function.
constexpr int kMaxLocals = 256;
// The longest variable name allowed, and also where errorLabel cuts a token's text.
constexpr size_t kMaxNameLength = 64;

}  // namespace

// "Error at 'token': " and friends; a long token is cut to its first 64 characters.
std::string errorLabel(const Token& token) {
  // A newline or end-of-file token has no printable text, so each gets a fixed label.
  switch (token.kind) {
    case Tok::Line: return "Error at newline: ";
    case Tok::End: return "Error at end of file: ";
    default: break;
  }
  std::string_view text = token.source();
  // A 70-character token prints as its first 64 characters followed by "...".
  if (text.size() <= kMaxNameLength) return "Error at '" + std::string(text) + "': ";
  return "Error at '" + std::string(text.substr(0, kMaxNameLength)) + "...': ";
}

Parser::Parser(WrenVM* vm, Module* module, const char* source, size_t length, bool semicolons, ast::Arena& arena,
               Diagnostics& diagnostics, const StackRoom& room)
    : vm_(vm),
      module_(module),
      source_(source),
      semicolons_(semicolons),
      arena_(arena),
      diagnostics_(diagnostics),
      room_(room),
      lexer_(source, length, semicolons, [&diagnostics](long position, int line, const std::string& message) {
        // Lexer errors go to diagnostics directly rather than through errorAt, so they carry the
        // lexer's own "Error: " prefix instead of a token label.
        diagnostics.add(position, line, "Error: " + message);
      }) {
  // Primes a two-token lookahead: current_ is the token being examined and next_ the one after it,
  // which allowLineBeforeDot inspects.
  current_ = lexer_.next();
  next_ = lexer_.next();
}

void Parser::advance() {
  previous_ = current_;
  current_ = next_;
  // Once current_ is End the lexer is not called again; next_ already holds that same End, so
  // further advances stay at End.
  if (current_.kind != Tok::End) next_ = lexer_.next();
}

bool Parser::match(Tok kind) {
  if (current_.kind != kind) return false;
  advance();
  return true;
}

void Parser::expect(Tok kind, const char* message) {
  // The token is consumed whether or not it matches, so parsing always moves past a wrong token.
  advance();
  if (previous_.kind == kind) return;
  error("%s", message);
  // When the expected token comes right after, the wrong one was probably a stray: skip both.
  if (current_.kind == kind) advance();
}

bool Parser::matchLine() {
  // Collapses a run of blank lines into one; the result is true when at least one newline was
  // consumed.
  if (!match(Tok::Line)) return false;
  while (match(Tok::Line)) {
  }
  return true;
}

void Parser::expectLine(const char* message) {
  // expect consumes the first newline and skipLines any that follow it.
  expect(Tok::Line, message);
  skipLines();
}

void Parser::maybeSemicolon() {
  // In semicolon mode a ';' after a statement is optional; otherwise it is not consumed here.
  if (semicolons_) match(Tok::Semicolon);
}

// A method call chain may go on after a line break when the next line starts with '.'.
void Parser::allowLineBeforeDot() {
  // The newline is consumed only when a '.' follows it, so any other line break still ends the
  // expression.
  if (current_.kind == Tok::Line && next_.kind == Tok::Dot) advance();
}

void Parser::error(const char* format, ...) {
  // vsnprintf truncates messages longer than 511 characters; the error is placed at previous_, the
  // token just consumed.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  errorAt(previous_, buffer);
}

void Parser::errorAt(const Token& token, const std::string& message) {
  // The lexer has already reported a malformed token.
  if (token.kind == Tok::Error || abandoned_) return;
  // A token with no start pointer is reported at offset 0.
  long position = token.start != nullptr ? static_cast<long>(token.start - source_) : 0;
  diagnostics_.add(position, token.line, errorLabel(token) + message);
}

void Parser::tooManyModuleVariables() {
  if (!moduleVariablesReported_) error("Too many module variables defined.");
  moduleVariablesReported_ = true;
}

// Scopes ---------------------------------------------------------------------------------

void Parser::beginFunction(FnState& state, ast::Function* fn, const char* receiverName) {
  // Links the new state into the chain of functions being parsed; each beginFunction needs a
  // matching endFunction, and state must live until then. Depth 0 is the function's outermost
  // scope.
  state.fn = fn;
  state.enclosing = fn_;
  state.depth = 0;
  fn->enclosing = fn_ != nullptr ? fn_->fn : nullptr;
  fn_ = &state;
  // Register 0 holds the receiver of a method, or the function itself.
  fn->receiver = addLocal(receiverName);
}

// Only unlinks the state; its locals are not popped, since the caller owns the FnState and
// discards it.
void Parser::endFunction() { fn_ = fn_->enclosing; }

void Parser::popScope() {
  // Pops every local declared at the current depth or deeper, restoring each name to the local it
  // shadowed. Example: outer x at position 2 and inner x at position 5 (shadowed = 2); popping the
  // inner scope sets innermost[x] back to 2.
  while (!fn_->locals.empty() && fn_->locals.back().depth >= fn_->depth) {
    const LocalSlot& slot = fn_->locals.back();
    if (slot.shadowed >= 0) {
      fn_->innermost[slot.local->name] = slot.shadowed;
    } else {
      fn_->innermost.erase(slot.local->name);
    }
    fn_->locals.pop_back();
  }
  fn_->depth--;
}

ast::Local* Parser::addLocal(std::string_view name) {
  auto* local = arena_.make<ast::Local>();
  local->name = name;
  local->owner = fn_->fn;
  auto position = static_cast<int>(fn_->locals.size());
  // try_emplace inserts the new position for a fresh name; for a known name it returns the
  // existing entry, whose old position becomes the shadowed link before being overwritten.
  auto [at, added] = fn_->innermost.try_emplace(name, position);
  int shadowed = added ? -1 : at->second;
  at->second = position;
  fn_->locals.push_back({local, fn_->depth, shadowed});
  return local;
}

ast::Local* Parser::declareLocal(std::string_view name) {
  // Past the limit the local is still created and marked pastLimit, so its uses resolve and
  // findCapture reports nothing more for it; tooManyLocals keeps the error to one per function.
  if (fn_->locals.size() < kMaxLocals) return addLocal(name);
  if (!fn_->fn->tooManyLocals) error("Cannot declare more than %d variables in one scope.", kMaxLocals);
  fn_->fn->tooManyLocals = true;
  ast::Local* local = addLocal(name);
  local->pastLimit = true;
  return local;
}

ast::VarRef Parser::declareVariable(const Token& name) {
  std::string_view text = name.source();
  // An over-long name is reported but still declared, so parsing goes on normally.
  if (text.size() > kMaxNameLength) error("Variable name cannot be longer than %d characters.", int(kMaxNameLength));
  ast::VarRef ref;
  // Depth -1 means a module's top level, so the name becomes a module variable instead of a local.
  if (fn_->depth == -1) {
    ref.kind = ast::VarKind::Module;
    int index = -1;
    int firstUse = 0;
    switch (defineModuleVariable(vm_, module_, text, Value::null(), &index, &firstUse)) {
      case DefineResult::Ok: break;
      case DefineResult::AlreadyDefined: error("Module variable is already defined."); break;
      case DefineResult::TooMany: tooManyModuleVariables(); break;
      case DefineResult::UsedBefore:
        error("Variable '%.*s' referenced before this definition (first use at line %d).", int(text.size()), text.data(),
              firstUse);
        break;
    }
    // A failed definition may leave index at -1; clamping gives the reference a non-negative index
    // all the same.
    ref.index = index < 0 ? 0 : index;
    return ref;
  }
  auto same = fn_->innermost.find(text);
  // Only a clash at the same depth is an error: with x declared at depth 0, a new x at depth 1
  // shadows it, but a second x at depth 1 is rejected.
  if (same != fn_->innermost.end() && fn_->locals[same->second].depth >= fn_->depth) {
    error("Variable is already declared in this scope.");
    // The existing local is reused rather than adding a duplicate, so later uses still resolve.
    return {ast::VarKind::Local, fn_->locals[same->second].local, 0};
  }
  return {ast::VarKind::Local, declareLocal(text), 0};
}

ast::VarRef Parser::declareNamed() {
  expect(Tok::Name, "Expect variable name.");
  return declareVariable(previous_);
}

ast::Local* Parser::findLocal(FnState* state, std::string_view name) const {
  auto at = state->innermost.find(name);
  // Finds only the innermost local of that name within this one function; enclosing functions are
  // reached through findCapture.
  return at == state->innermost.end() ? nullptr : state->locals[at->second].local;
}

// The capture number of `name` in `state`, adding captures along the way; -1 if no
// enclosing function has it. A method sees nothing outside itself but static fields.
int Parser::findCapture(FnState* state, std::string_view name) {
  // A function with no enclosing function, the module's own, captures nothing.
  if (state->enclosing == nullptr) return -1;
  // Names starting with '_', such as static fields declared as locals of a class's scope, pass
  // through a method boundary; every other name stops there.
  if ((name.empty() || name[0] != '_') && state->fn->isMethod) return -1;
  ast::Local* local = findLocal(state->enclosing, name);
  bool fromParentLocal = local != nullptr;
  int parentIndex = 0;
  if (local == nullptr) {
    // Not a local of the parent, so the parent must capture it from further out first, building
    // the chain one function at a time.
    parentIndex = findCapture(state->enclosing, name);
    if (parentIndex < 0) return -1;
    // Both branches end with the original ast::Local, so captures are matched by the variable
    // itself rather than by the path to it.
    local = state->enclosing->fn->captures[parentIndex].local;
  } else {
    // Marks the variable as closed over, which classifyShape checks for a setter's parameter.
    local->captured = true;
  }
  auto& captures = state->fn->captures;
  // A variable this function already captures reuses its index.
  for (size_t i = 0; i < captures.size(); i++) {
    if (captures[i].local == local) return static_cast<int>(i);
  }
  if (captures.size() >= kMaxLocals) {
    // Once per function; a local past its own function's limit has had its error.
    if (!state->capturesReported && !local->pastLimit) {
      error("Cannot capture more than %d upvalues.", kMaxLocals);
      state->capturesReported = true;
    }
    // Index 0 is returned so callers still get a usable reference after the one error.
    return 0;
  }
  // fromParentLocal tells whether the value is read from the parent's local or from the parent's
  // own capture number parentIndex.
  captures.push_back({local, fromParentLocal, parentIndex});
  return static_cast<int>(captures.size() - 1);
}

bool Parser::resolveNonModule(std::string_view name, ast::VarRef* ref) {
  // Own locals take priority over captures; false means the name reaches no local or capture.
  if (ast::Local* local = findLocal(fn_, name)) {
    *ref = {ast::VarKind::Local, local, 0};
    return true;
  }
  int capture = findCapture(fn_, name);
  if (capture < 0) return false;
  *ref = {ast::VarKind::Capture, fn_->fn->captures[capture].local, capture};
  return true;
}

Parser::ClassState* Parser::enclosingClass() const {
  // Walks outward through enclosing functions, so a closure inside a method still finds the class
  // being defined.
  for (FnState* state = fn_; state != nullptr; state = state->enclosing) {
    if (state->classHere != nullptr) return state->classHere;
  }
  return nullptr;
}

ast::Expr* Parser::thisExpr() {
  ast::VarRef ref;
  // Methods declare their receiver as a local named "this" (see methodDefinition); where none is
  // reachable the result is nullExpr().
  if (!resolveNonModule("this", &ref)) return nullExpr();
  return arena_.make<ast::VarExpr>(previous_.line, ref);
}

// Module -------------------------------------------------------------------------------------

ast::Function* Parser::parseModule() {
  auto* fn = arena_.make<ast::Function>();
  fn->isModule = true;
  fn->name = "(script)";
  FnState state;
  // The receiver slot is added at depth 0 before the depth drops to -1, so top-level var
  // definitions become module variables.
  beginFunction(state, fn, "");
  state.depth = -1;
  skipLines();
  // Each top-level definition must end its line; otherwise only the end of the file may follow, or
  // an error is reported and parsing stops.
  while (!match(Tok::End)) {
    if (ast::Stmt* s = definition()) fn->body.push_back(s);
    if (!matchLine()) {
      expect(Tok::End, "Expect end of file.");
      break;
    }
  }
  fn->endLine = previous_.line;
  endFunction();

  // Names used but never defined. They point at their first use.
  for (uint32_t i = 0; i < module_->varCount && !abandoned_; i++) {
    if (!module_->vars[i].isUndefined()) continue;
    const std::string& name = module_->varNames->name(i);
    // A Name token is built over the stored name only so errorLabel can format it, with the
    // 64-character cut.
    Token use;
    use.kind = Tok::Name;
    use.start = name.data();
    use.length = static_cast<uint32_t>(name.size());
    diagnostics_.addAtEnd(module_->firstUse[i], errorLabel(use) + "Variable is used but not defined.");
  }
  return fn;
}

// Statements ---------------------------------------------------------------------------------

ast::Stmt* Parser::definition() {
  // Attributes are gathered first; only a class definition takes them, and any other definition
  // reports them through disallowAttributes.
  while (matchAttribute()) {
  }
  if (match(Tok::KwClass)) return classDefinition(false);
  if (match(Tok::KwForeign)) {
    expect(Tok::KwClass, "Expect 'class' after 'foreign'.");
    return classDefinition(true);
  }
  disallowAttributes();
  if (match(Tok::KwImport)) return importStatement();
  if (match(Tok::KwVar)) return varDefinition();
  return statement();
}

ast::Stmt* Parser::varDefinition() {
  expect(Tok::Name, "Expect variable name.");
  // The name token is copied because parsing the initializer moves previous_.
  Token nameToken = previous_;
  ast::Expr* init = nullptr;
  if (match(Tok::Assign)) {
    skipLines();
    init = expression();
  }
  // The variable comes into scope after its initializer.
  ast::VarRef target = declareVariable(nameToken);
  // The statement takes the line of the last token consumed, which is the initializer's end when
  // there is one.
  auto* stmt = arena_.make<ast::VarStmt>(previous_.line, target, init);
  maybeSemicolon();
  return stmt;
}

ast::Stmt* Parser::importStatement() {
  skipLines();
  // previous_.text is the string's decoded content, which is used as the module name.
  expect(Tok::String, "Expect a string after 'import'.");
  auto* stmt = arena_.make<ast::ImportStmt>(previous_.line, previous_.text);
  if (match(Tok::KwFor)) {
    do {
      skipLines();
      expect(Tok::Name, "Expect variable name.");
      Token source = previous_;
      // With 'as', the local name is the alias while the binding keeps the imported name; without
      // it, both come from the same token.
      ast::VarRef target = match(Tok::KwAs) ? declareNamed() : declareVariable(source);
      stmt->bindings.push_back({source.source(), target, previous_.line});
    } while (match(Tok::Comma));
  }
  maybeSemicolon();
  return stmt;
}

Parser::Nesting::Nesting(Parser* parser) : parser_(parser), ok_(true) {
  // Deeper than any program a person writes.
  constexpr int kMaxNesting = 1000;
  if (++parser_->nesting_ <= kMaxNesting && parser_->room_.enough()) return;
  // Undoes the increment, because the destructor only decrements when ok_ is true.
  parser_->nesting_--;
  ok_ = false;
  parser_->error("Code is nested too deeply.");
  parser_->abandon();
}

// Parsing on after code nested too deeply would report an error at every level it climbs back
// out of, and parse the rest of such a program at the same depth again and again: the module
// ends here instead, with that one error.
void Parser::abandon() {
  abandoned_ = true;
  // Both lookahead tokens become End at the current position, so every parse loop sees the end of
  // the file and advance never calls the lexer again; abandoned_ also silences any further errors.
  Token end;
  end.kind = Tok::End;
  end.line = current_.line;
  end.start = current_.start;
  current_ = next_ = end;
}

ast::Stmt* Parser::statement() {
  Nesting nesting(this);
  // The loops that collect statements skip a null one.
  if (!nesting.ok()) return nullptr;
  ast::Stmt* stmt = nullptr;
  if (match(Tok::KwBreak) || match(Tok::KwContinue)) {
    bool isBreak = previous_.kind == Tok::KwBreak;
    // loops counts only this function's enclosing loops, so a break inside a closure within a loop
    // is rejected.
    if (fn_->loops == 0) {
      error(isBreak ? "Cannot use 'break' outside of a loop." : "Cannot use 'continue' outside of a loop.");
    } else {
      stmt = arena_.make<ast::JumpStmt>(isBreak ? ast::StmtKind::Break : ast::StmtKind::Continue, previous_);
    }
  } else if (match(Tok::KwFor)) {
    stmt = forStatement();
  } else if (match(Tok::KwIf)) {
    stmt = ifStatement();
  } else if (match(Tok::KwReturn)) {
    stmt = returnStatement();
  } else if (match(Tok::KwWhile)) {
    stmt = whileStatement();
  } else if (match(Tok::LBrace)) {
    stmt = blockStatement();
  } else {
    ast::Expr* e = expression();
    // An expression statement takes its line from the expression.
    stmt = arena_.make<ast::ExprStmt>(e->line, e);
  }
  // An optional ';' after any statement form is consumed here.
  maybeSemicolon();
  return stmt;
}

ast::Stmt* Parser::blockStatement() {
  auto* block = arena_.make<ast::BlockStmt>(previous_.line);
  pushScope();
  // A block of one expression on the brace's line becomes a body holding that expression as a
  // statement.
  if (ast::Expr* value = blockContents(block->body)) block->body.push_back(arena_.make<ast::ExprStmt>(value->line, value));
  popScope();
  return block;
}

ast::Expr* Parser::blockContents(std::vector<ast::Stmt*>& body) {
  // "{}" is an empty body.
  if (match(Tok::RBrace)) return nullptr;
  if (matchLine()) {
    while (!match(Tok::RBrace)) {
      if (ast::Stmt* s = definition()) body.push_back(s);
      expectLine("Expect newline after statement.");
      // Stops the loop at the end of the file, where no '}' can follow, after reporting the
      // missing brace once.
      if (check(Tok::End)) {
        expect(Tok::RBrace, "Expect '}' at end of block.");
        break;
      }
    }
    return nullptr;
  }
  // Something on the brace's own line: the block is that one expression.
  ast::Expr* value = expression();
  expect(Tok::RBrace, "Expect '}' at end of block.");
  return value;
}

void Parser::finishBody(ast::Function* fn) {
  // exprBody is non-null only for a body written as one expression on the brace's line, which
  // classifyShape relies on.
  fn->exprBody = blockContents(fn->body);
  fn->endLine = previous_.line;
}

ast::Stmt* Parser::ifStatement() {
  // The statement takes the line of the 'if' keyword, saved before the condition is parsed.
  int line = previous_.line;
  expect(Tok::LParen, "Expect '(' after 'if'.");
  skipLines();
  ast::Expr* cond = expression();
  expect(Tok::RParen, "Expect ')' after if condition.");
  auto* stmt = arena_.make<ast::IfStmt>(line, cond);
  stmt->then = statement();
  // jumpToken is the last token of the then-branch, or the 'else' keyword when there is one;
  // elseToken is the last token of the else-branch.
  stmt->jumpToken = previous_;
  if (match(Tok::KwElse)) {
    stmt->jumpToken = previous_;
    stmt->otherwise = statement();
    stmt->elseToken = previous_;
  }
  return stmt;
}

ast::Stmt* Parser::whileStatement() {
  int line = previous_.line;
  expect(Tok::LParen, "Expect '(' after 'while'.");
  skipLines();
  ast::Expr* cond = expression();
  expect(Tok::RParen, "Expect ')' after while condition.");
  auto* stmt = arena_.make<ast::WhileStmt>(line, cond);
  // Raised only while the body is parsed, which is where break and continue are allowed.
  fn_->loops++;
  stmt->body = statement();
  fn_->loops--;
  stmt->endToken = previous_;
  return stmt;
}

ast::Stmt* Parser::forStatement() {
  auto* stmt = arena_.make<ast::ForStmt>(previous_.line);
  fn_->fn->sites += 2;  // iterate and iteratorValue
  // The hidden sequence and iterator variables live in a scope around the loop.
  pushScope();
  expect(Tok::LParen, "Expect '(' after 'for'.");
  expect(Tok::Name, "Expect for loop variable name.");
  // The loop variable's token is kept because the sequence expression is parsed before the
  // variable is declared.
  Token variable = previous_;
  expect(Tok::KwIn, "Expect 'in' after loop variable.");
  skipLines();
  // Parsed before the hidden locals and the loop variable exist, so it resolves names in the scope
  // outside the loop.
  stmt->seqExpr = expression();
  // The names hold a space, so no script can name them.
  stmt->sequence = declareLocal("seq ");
  stmt->iterator = declareLocal("iter ");
  expect(Tok::RParen, "Expect ')' after loop expression.");
  // headerLine is the line of the closing ')'.
  stmt->headerLine = previous_.line;
  // A fresh variable each time round, so closures over it see their own value.
  pushScope();
  stmt->variable = declareLocal(variable.source());
  fn_->loops++;
  stmt->body = statement();
  fn_->loops--;
  stmt->endToken = previous_;
  // Closes the loop variable's scope first, then the hidden variables' scope.
  popScope();
  popScope();
  return stmt;
}

ast::Stmt* Parser::returnStatement() {
  int line = previous_.line;
  ast::Expr* value = nullptr;
  // A ';' where the value would start is no empty return: it is "Expected expression.".
  if (!check(Tok::Line)) {
    // The constructor error is reported, but the value is still parsed so parsing goes on past it.
    if (fn_->fn->isInitializer) error("A constructor cannot return a value.");
    value = expression();
    line = value->line;
  }
  // Without a value the statement keeps the line of the 'return' keyword.
  return arena_.make<ast::ReturnStmt>(line, value);
}

}  // namespace wren
