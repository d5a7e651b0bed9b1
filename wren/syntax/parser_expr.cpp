// Parser: expressions. Operator precedence follows the language's table, loosest first:
// assignment, ?:, ||, &&, == !=, is, comparisons, | ^ &, shifts, ranges, + -, * / %, unary,
// calls and subscripts. A name or field may be assigned only where the surrounding
// precedence is no tighter than ?: (so `a + b = c` is no assignment).
#include "wren/runtime/modules.h"
#include "wren/syntax/parser.h"

namespace wren {

namespace {

// Limit on arguments and parameters per call; checkArity reports it when the count reaches 17
// exactly, so a call with more arguments than that still gets only one error.
constexpr int kMaxParameters = 16;
// Limit in bytes on a method name; signatureFromToken reports a longer name and keeps its first 64
// bytes.
constexpr size_t kMaxMethodName = 64;

// The unary flag is needed because Minus gives Neg as a prefix but Sub as an infix operator.
// Tokens with no hint, such as Dollar, the range operators and 'is', give None and stay plain
// method calls.
ast::OpHint hintFor(Tok op, bool unary) {
  if (unary) {
    switch (op) {
      case Tok::Minus: return ast::OpHint::Neg;
      case Tok::Bang: return ast::OpHint::Not;
      case Tok::Tilde: return ast::OpHint::BitNot;
      default: return ast::OpHint::None;
    }
  }
  switch (op) {
    case Tok::Plus: return ast::OpHint::Add;
    case Tok::Minus: return ast::OpHint::Sub;
    case Tok::Star: return ast::OpHint::Mul;
    case Tok::Slash: return ast::OpHint::Div;
    case Tok::Percent: return ast::OpHint::Mod;
    case Tok::Less: return ast::OpHint::Lt;
    case Tok::LessEq: return ast::OpHint::Le;
    case Tok::Greater: return ast::OpHint::Gt;
    case Tok::GreaterEq: return ast::OpHint::Ge;
    case Tok::EqEq: return ast::OpHint::Eq;
    case Tok::BangEq: return ast::OpHint::Ne;
    case Tok::Amp: return ast::OpHint::BitAnd;
    case Tok::Pipe: return ast::OpHint::BitOr;
    case Tok::Caret: return ast::OpHint::BitXor;
    case Tok::ShiftLeft: return ast::OpHint::Shl;
    case Tok::ShiftRight: return ast::OpHint::Shr;
    default: return ast::OpHint::None;
  }
}

// Looks only at the first byte and only at ASCII a to z, so an empty name or one starting with
// '_', a digit or a capital is not lowercase.
bool isLowercase(std::string_view name) { return !name.empty() && name[0] >= 'a' && name[0] <= 'z'; }

}  // namespace

// Every call node is built here, so fn_->fn->sites counts the call sites of the function being
// compiled. interpolation bumps the same counter directly for the call it implies.
ast::CallExpr* Parser::makeCall(int line, ast::Expr* receiver, ast::Signature sig) {
  fn_->fn->sites++;
  return arena_.make<ast::CallExpr>(line, receiver, std::move(sig));
}

// The precedence at which a token continues the expression on its left; parsePrecedence stops when
// the precedence it was asked for is higher. Question reports Assignment, so a ?: is taken only by
// a caller parsing at Assignment, the loosest level.
Parser::Prec Parser::infixPrecedence(Tok kind) {
  switch (kind) {
    case Tok::LBracket:
    case Tok::Dot: return Prec::Call;
    case Tok::DotDot:
    case Tok::DotDotDot: return Prec::Range;
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent: return Prec::Factor;
    case Tok::Plus:
    case Tok::Minus: return Prec::Term;
    case Tok::ShiftLeft:
    case Tok::ShiftRight: return Prec::Shift;
    case Tok::Amp: return Prec::BitAnd;
    case Tok::Caret: return Prec::BitXor;
    case Tok::Pipe: return Prec::BitOr;
    case Tok::Less:
    case Tok::LessEq:
    case Tok::Greater:
    case Tok::GreaterEq: return Prec::Comparison;
    case Tok::KwIs: return Prec::Is;
    case Tok::EqEq:
    case Tok::BangEq: return Prec::Equality;
    case Tok::AmpAmp: return Prec::And;
    case Tok::PipePipe: return Prec::Or;
    case Tok::Question: return Prec::Assignment;
    default: return Prec::None;
  }
}

// A placeholder node after an error, so that callers always get a node back and parsing goes on.
ast::Expr* Parser::nullExpr() { return arena_.make<ast::Expr>(ast::ExprKind::Null, previous_.line); }

// The Nesting guard bounds the recursion; when it fails, nothing is consumed and a null expression
// is returned.
ast::Expr* Parser::parsePrecedence(Prec prec) {
  Nesting nesting(this);
  if (!nesting.ok()) return nullExpr();
  advance();
  // Decided once for the whole loop. In `a + b = c`, binary parses b at Factor, which is tighter
  // than Conditional, so name() does not take the '='.
  bool canAssign = prec <= Prec::Conditional;
  bool handled = false;
  ast::Expr* left = prefix(previous_.kind, canAssign, &handled);
  if (!handled) {
    error("Expected expression.");
    return nullExpr();
  }
  while (true) {
    // A call chain goes on after one line break when the next line starts with '.', whatever
    // the expression before it: a name, a call, a literal or a parenthesised expression.
    if (prec <= Prec::Call) allowLineBeforeDot();
    // Trace `1 + 2 * 3` at Assignment: Plus (Term) is taken, and binary parses its right side at
    // Factor. There, Star (Factor) is not below Factor, so 2 * 3 is grouped before the addition is
    // built.
    if (prec > infixPrecedence(current_.kind)) break;
    advance();
    left = infix(previous_.kind, left, canAssign);
  }
  return left;
}

// *handled is cleared only by the default case, so a token with no prefix meaning makes
// parsePrecedence report "Expected expression."
ast::Expr* Parser::prefix(Tok kind, bool canAssign, bool* handled) {
  *handled = true;
  switch (kind) {
    case Tok::LParen: return grouping();
    case Tok::LBracket: return listLiteral();
    case Tok::LBrace: return mapLiteral();
    case Tok::Minus:
    case Tok::Bang:
    case Tok::Tilde:
    case Tok::Dollar: return unary();
    case Tok::Name: return name(canAssign);
    case Tok::Field: return field(canAssign);
    case Tok::StaticField: return staticField(canAssign);
    // The token is kept as well as its value, so the node still has the literal's source text.
    case Tok::Number: return arena_.make<ast::NumberExpr>(previous_.line, previous_.number, previous_);
    case Tok::String: return arena_.make<ast::StringExpr>(previous_.line, previous_.text, previous_);
    case Tok::Interpolation: return interpolation();
    case Tok::KwTrue: return arena_.make<ast::Expr>(ast::ExprKind::True, previous_.line);
    case Tok::KwFalse: return arena_.make<ast::Expr>(ast::ExprKind::False, previous_.line);
    case Tok::KwNull: return nullExpr();
    case Tok::KwThis:
      if (enclosingClass() == nullptr) {
        error("Cannot use 'this' outside of a method.");
        return nullExpr();
      }
      return thisExpr();
    case Tok::KwSuper: return superCall(canAssign);
    default: *handled = false; return nullptr;
  }
}

ast::Expr* Parser::infix(Tok kind, ast::Expr* left, bool canAssign) {
  switch (kind) {
    case Tok::Dot:
      // Lets the method name after '.' stand on the next line.
      skipLines();
      expect(Tok::Name, "Expect method name after '.'.");
      return namedCall(left, canAssign, previous_, false);
    case Tok::LBracket: return subscript(left, canAssign);
    case Tok::AmpAmp:
    case Tok::PipePipe: {
      // Left-associative like the other operators, so that a long chain is built in the loop
      // of parsePrecedence rather than by recursion; (a && b) && c has the value of a && (b && c).
      bool isAnd = kind == Tok::AmpAmp;
      skipLines();
      // For ||, the right side is parsed at And, so `a || b && c` groups as a || (b && c).
      ast::Expr* right = parsePrecedence(isAnd ? Prec::Equality : Prec::And);
      return arena_.make<ast::LogicalExpr>(isAnd ? ast::ExprKind::And : ast::ExprKind::Or, previous_.line, left, right);
    }
    case Tok::Question: {
      skipLines();
      // The then branch is parsed at Conditional, where '?' (Assignment) stops the loop, so a
      // nested ?: there needs parentheses. The else branch is parsed at Assignment, so `a ? b : c
      // ? d : e` nests to the right.
      ast::Expr* then = parsePrecedence(Prec::Conditional);
      expect(Tok::Colon, "Expect ':' after then branch of conditional operator.");
      skipLines();
      ast::Expr* otherwise = parsePrecedence(Prec::Assignment);
      return arena_.make<ast::ConditionalExpr>(previous_.line, left, then, otherwise);
    }
    default: return binary(left, kind, infixPrecedence(kind));
  }
}

// The right operand is parsed one level tighter than the operator, which makes it
// left-associative: in `a - b - c` the right side stops before the second '-', giving (a - b) - c.
// This relies on the Prec values being consecutive.
ast::Expr* Parser::binary(ast::Expr* left, Tok op, Prec prec) {
  Token opToken = previous_;
  skipLines();
  ast::Expr* right = parsePrecedence(static_cast<Prec>(static_cast<int>(prec) + 1));
  // The call is named by the operator's source text, as a method with one argument.
  ast::Signature sig{std::string(opToken.source()), ast::SigKind::Method, 1};
  auto* call = makeCall(previous_.line, left, std::move(sig));
  call->args.push_back(right);
  call->hint = hintFor(op, false);
  return call;
}

// The operand is parsed at Call, so `-a.b` negates a.b while `-a * b` is (-a) * b. The operator
// becomes a getter call on the operand.
ast::Expr* Parser::unary() {
  Token opToken = previous_;
  skipLines();
  ast::Expr* operand = parsePrecedence(Prec::Call);
  ast::Signature sig{std::string(opToken.source()), ast::SigKind::Getter, 0};
  auto* call = makeCall(previous_.line, operand, std::move(sig));
  call->hint = hintFor(opToken.kind, true);
  return call;
}

ast::Expr* Parser::grouping() {
  ast::Expr* e = expression();
  expect(Tok::RParen, "Expect ')' after expression.");
  return e;
}

// After a comma, lines are skipped and ']' ends the loop, so a trailing comma and an empty list
// are both accepted. The node's line is moved to the closing bracket.
ast::Expr* Parser::listLiteral() {
  auto* list = arena_.make<ast::ListExpr>(previous_.line);
  do {
    skipLines();
    if (check(Tok::RBracket)) break;
    list->elements.push_back(expression());
  } while (match(Tok::Comma));
  skipLines();
  expect(Tok::RBracket, "Expect ']' after list elements.");
  list->line = previous_.line;
  return list;
}

// Keys are parsed at Unary without assignment, so a key using a binary operator needs parentheses.
// lines holds the line where each value ends, one per entry.
ast::Expr* Parser::mapLiteral() {
  auto* map = arena_.make<ast::MapExpr>(previous_.line);
  do {
    skipLines();
    if (check(Tok::RBrace)) break;
    map->keys.push_back(parsePrecedence(Prec::Unary));
    expect(Tok::Colon, "Expect ':' after map key.");
    skipLines();
    map->values.push_back(expression());
    map->lines.push_back(previous_.line);
  } while (match(Tok::Comma));
  skipLines();
  expect(Tok::RBrace, "Expect '}' after map entries.");
  map->line = previous_.line;
  return map;
}

// The tokens alternate: an Interpolation token, an expression, and either another Interpolation or
// the closing String. For "a%(x)b%(y)c" the parts are a, x, b, y and c. If the closing String is
// missing, the tail part is empty.
ast::Expr* Parser::interpolation() {
  auto* e = arena_.make<ast::InterpolationExpr>(previous_.line);
  do {
    e->parts.push_back(arena_.make<ast::StringExpr>(previous_.line, previous_.text, previous_));
    skipLines();
    e->parts.push_back(expression());
    fn_->fn->sites++;  // its toString
    skipLines();
  } while (match(Tok::Interpolation));
  expect(Tok::String, "Expect end of string interpolation.");
  std::string_view tail = previous_.kind == Tok::String ? previous_.text : std::string_view();
  e->parts.push_back(arena_.make<ast::StringExpr>(previous_.line, tail, previous_));
  e->line = previous_.line;
  return e;
}

// A name is resolved in this order: local or captured variable, then an implicit call on `this`
// for a lowercase name inside a class, then a module variable. A capitalised name inside a class
// never becomes a method call.
ast::Expr* Parser::name(bool canAssign) {
  Token token = previous_;
  std::string_view text = token.source();
  ast::VarRef ref;
  if (resolveNonModule(text, &ref)) return bareName(ref, canAssign);
  // Inside a class, a lowercase name that is no variable is a method on `this`.
  if (isLowercase(text) && enclosingClass() != nullptr) return namedCall(thisExpr(), canAssign, token, false);
  ref.kind = ast::VarKind::Module;
  ref.index = findModuleVariable(module_, text);
  if (ref.index < 0) {
    // Used before its definition: declared now, and it must be defined by the module's end.
    ref.index = declareUndefinedVariable(vm_, module_, text, token.line);
    // -2 means the module has no room for another variable; after the error is reported, index 0
    // lets parsing continue.
    if (ref.index == -2) {
      tooManyModuleVariables();
      ref.index = 0;
    }
  }
  return bareName(ref, canAssign);
}

// The '=' is consumed only when canAssign. Otherwise a following '=' is left for the caller, which
// will not treat it as an infix operator.
ast::Expr* Parser::bareName(const ast::VarRef& ref, bool canAssign) {
  int line = previous_.line;
  if (canAssign && match(Tok::Assign)) {
    ast::Expr* value = expression();
    auto* target = arena_.make<ast::VarExpr>(line, ref);
    return arena_.make<ast::AssignExpr>(previous_.line, target, value);
  }
  return arena_.make<ast::VarExpr>(line, ref);
}

// Field indices follow first use within the class: `_a`, `_b`, `_a` get 0, 1, 0. kMaxFields stays
// as the index whenever an error was reported.
ast::Expr* Parser::field(bool canAssign) {
  Token token = previous_;
  ClassState* cls = enclosingClass();
  int index = kMaxFields;
  if (cls == nullptr) {
    error("Cannot reference a field outside of a class definition.");
  } else if (cls->decl->isForeign) {
    error("Cannot define fields in a foreign class.");
  } else if (cls->inStatic) {
    error("Cannot use an instance field in a static method.");
  } else {
    // Past the limit, fields are not added: a lookup reads at most the 255 there are.
    auto& fields = cls->decl->fields;
    index = 0;
    while (index < static_cast<int>(fields.size()) && fields[index] != token.source()) index++;
    if (index < kMaxFields && index == static_cast<int>(fields.size())) fields.emplace_back(token.source());
    // tooManyFields makes the limit error appear once per class, however many extra fields follow.
    if (index == kMaxFields && !cls->tooManyFields) {
      error("A class can only have %d fields.", kMaxFields);
      cls->tooManyFields = true;
    }
  }
  ast::Expr* value = nullptr;
  if (canAssign && match(Tok::Assign)) value = expression();
  // direct holds only when the immediately enclosing function state has classHere set to this
  // class. In a block argument inside a method, another function level lies between them, so it is
  // false there.
  bool direct = cls != nullptr && fn_->enclosing != nullptr && fn_->enclosing->classHere == cls;
  // Outside a class, a null receiver still lets the node be built after the error.
  ast::Expr* self = cls != nullptr ? thisExpr() : nullExpr();
  ast::Expr* result = arena_.make<ast::FieldExpr>(token.line, index, self, direct);
  if (value != nullptr) result = arena_.make<ast::AssignExpr>(previous_.line, result, value);
  return result;
}

// A static field is a hidden variable of the function that holds the class definition,
// declared at its first use; methods capture it like any outer variable.
ast::Expr* Parser::staticField(bool canAssign) {
  ClassState* cls = enclosingClass();
  if (cls == nullptr) {
    error("Cannot use a static field outside of a class definition.");
    return nullExpr();
  }
  std::string_view text = previous_.source();
  // The variable is declared at most once, in the scope of the function that holds the class
  // definition. fn_ is switched to that scope for declareVariable and restored at once, so the
  // current function's locals are untouched.
  if (findLocal(cls->owner, text) == nullptr) {
    FnState* saved = fn_;
    fn_ = cls->owner;
    ast::VarRef declared = declareVariable(previous_);
    fn_ = saved;
    cls->decl->staticFields.push_back(declared.local);
  }
  ast::VarRef ref;
  // Once declared, the name resolves through the usual local and captured path from the method
  // being compiled.
  resolveNonModule(text, &ref);
  return bareName(ref, canAssign);
}

ast::Expr* Parser::superCall(bool canAssign) {
  ClassState* cls = enclosingClass();
  if (cls == nullptr) error("Cannot use 'super' outside of a method.");
  // A null receiver stands in after the error so that the call can still be parsed.
  ast::Expr* self = cls != nullptr ? thisExpr() : nullExpr();
  if (match(Tok::Dot)) {
    expect(Tok::Name, "Expect method name after 'super.'.");
    return namedCall(self, canAssign, previous_, true);
  }
  // `super(...)` calls the superclass's method of the enclosing method's name.
  if (cls != nullptr && cls->methodSig != nullptr) return methodCall(self, *cls->methodSig, true);
  return nullExpr();
}

ast::Signature Parser::signatureFromToken(const Token& token, ast::SigKind kind) {
  std::string_view text = token.source();
  // Example: a 70-byte name is reported, and its first 64 bytes become the signature.
  if (text.size() > kMaxMethodName) {
    error("Method names cannot be longer than %d characters.", int(kMaxMethodName));
    text = text.substr(0, kMaxMethodName);
  }
  return ast::Signature{std::string(text), kind, 0};
}

void Parser::checkArity(int arity) {
  // Called right after each increment, so only the 17th argument triggers the error.
  if (arity == kMaxParameters + 1) error("Methods cannot have more than %d parameters.", kMaxParameters);
}

// `a.b = v` becomes a setter call with one argument, but only when canAssign. Otherwise the name
// is handed to methodCall as a getter.
ast::Expr* Parser::namedCall(ast::Expr* receiver, bool canAssign, const Token& nameToken, bool isSuper) {
  ast::Signature sig = signatureFromToken(nameToken, ast::SigKind::Getter);
  if (canAssign && match(Tok::Assign)) {
    skipLines();
    sig.kind = ast::SigKind::Setter;
    sig.arity = 1;
    ast::Expr* value = expression();
    auto* call = makeCall(previous_.line, receiver, std::move(sig));
    call->args.push_back(value);
    call->isSuper = isSuper;
    return call;
  }
  return methodCall(receiver, sig, isSuper);
}

// The signature starts as a getter with arity 0 whatever sig says: `foo` stays a getter, while
// `foo()` becomes a method with arity 0. A block argument adds one to the arity, so `each {|x| ...
// }` has arity 1.
ast::Expr* Parser::methodCall(ast::Expr* receiver, const ast::Signature& sig, bool isSuper) {
  ast::Signature called{sig.name, ast::SigKind::Getter, 0};
  std::vector<ast::Expr*> args;
  if (match(Tok::LParen)) {
    called.kind = ast::SigKind::Method;
    skipLines();
    if (!check(Tok::RParen)) finishArguments(args, called);
    expect(Tok::RParen, "Expect ')' after arguments.");
  }
  if (match(Tok::LBrace)) {
    called.kind = ast::SigKind::Method;
    called.arity++;
    args.push_back(blockArgument(called));
  }
  // An Initializer signature comes from super(...) inside a constructor. It keeps the Initializer
  // kind, and it requires parentheses or a block.
  if (sig.kind == ast::SigKind::Initializer) {
    if (called.kind != ast::SigKind::Method) error("A superclass constructor must have an argument list.");
    called.kind = ast::SigKind::Initializer;
  }
  auto* call = makeCall(previous_.line, receiver, std::move(called));
  call->args = std::move(args);
  call->isSuper = isSuper;
  return call;
}

// The opening bracket must already be consumed. At least one argument is parsed, and sig.arity is
// raised once per argument.
void Parser::finishArguments(std::vector<ast::Expr*>& args, ast::Signature& sig) {
  do {
    skipLines();
    checkArity(++sig.arity);
    args.push_back(expression());
  } while (match(Tok::Comma));
  skipLines();
}

// The block is compiled as a separate function between beginFunction and endFunction, which must
// be paired. Parameters between pipes set its arity.
ast::Expr* Parser::blockArgument(const ast::Signature& called) {
  auto* fn = arena_.make<ast::Function>();
  fn->name = called.text() + " block argument";
  FnState state;
  beginFunction(state, fn, "");
  if (match(Tok::Pipe)) {
    ast::Signature params;
    finishParameterList(params);
    expect(Tok::Pipe, "Expect '|' after function parameters.");
    fn->arity = params.arity;
  }
  finishBody(fn);
  endFunction();
  return arena_.make<ast::FnExpr>(previous_.line, fn);
}

// The signature has an empty name and the Subscript kind. With `a[i] = v`, it becomes a
// SubscriptSetter, v is appended as the last argument and arity becomes 2. The setter's value is
// also counted against the parameter limit.
ast::Expr* Parser::subscript(ast::Expr* left, bool canAssign) {
  ast::Signature sig{"", ast::SigKind::Subscript, 0};
  std::vector<ast::Expr*> args;
  finishArguments(args, sig);
  expect(Tok::RBracket, "Expect ']' after arguments.");
  ast::OpHint hint = ast::OpHint::Subscript;
  if (canAssign && match(Tok::Assign)) {
    sig.kind = ast::SigKind::SubscriptSetter;
    checkArity(++sig.arity);
    args.push_back(expression());
    hint = ast::OpHint::SubscriptSet;
  }
  auto* call = makeCall(previous_.line, left, std::move(sig));
  call->args = std::move(args);
  call->hint = hint;
  return call;
}

}  // namespace wren
