// Parser: class definitions, method signatures and attributes.
#include "wren/runtime/objects.h"
#include "wren/syntax/parser.h"

namespace wren {

namespace {

// Tokens a method definition may start with (after `foreign` and `static`).
bool startsSignature(Tok kind) {
  // Accepts names, 'construct', '[' for subscripts, and the operator tokens allowed as method
  // names; '-' is listed once, though it may be unary or binary.
  switch (kind) {
    case Tok::Name:
    case Tok::KwConstruct:
    case Tok::LBracket:
    case Tok::Bang:
    case Tok::Tilde:
    case Tok::Dollar:
    case Tok::Minus:
    case Tok::Plus:
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent:
    case Tok::Less:
    case Tok::LessEq:
    case Tok::Greater:
    case Tok::GreaterEq:
    case Tok::EqEq:
    case Tok::BangEq:
    case Tok::Amp:
    case Tok::Pipe:
    case Tok::Caret:
    case Tok::ShiftLeft:
    case Tok::ShiftRight:
    case Tok::DotDot:
    case Tok::DotDotDot:
    case Tok::KwIs: return true;
    default: return false;
  }
}

}  // namespace

std::string ast::Signature::text() const {
  // Builds the parameter placeholders: 0 gives "" and 2 gives "_,_".
  auto params = [](int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += i == 0 ? "_" : ",_";
    return s;
  };
  // Examples: method foo of arity 2 gives "foo(_,_)", and setter foo gives "foo=(_)". A subscript
  // setter of arity 2 gives "[_]=(_)", since its arity counts the assigned value. Constructor new
  // of arity 1 gives "init new(_)".
  switch (kind) {
    case SigKind::Method: return name + "(" + params(arity) + ")";
    case SigKind::Getter: return name;
    case SigKind::Setter: return name + "=(_)";
    case SigKind::Subscript: return name + "[" + params(arity) + "]";
    case SigKind::SubscriptSetter: return name + "[" + params(arity - 1) + "]=(_)";
    case SigKind::Initializer: return "init " + name + "(" + params(arity) + ")";
  }
  return name;
}

ast::Stmt* Parser::classDefinition(bool isForeign) {
  // A class may be defined in a method's body: classes nest too.
  Nesting nesting(this);
  if (!nesting.ok()) return nullptr;
  int line = previous_.line;
  auto* decl = arena_.make<ast::ClassDecl>();
  // The class takes the pending attributes and the count is reset, so disallowAttributes will not
  // report them.
  decl->attributes = std::move(pendingAttributes_);
  pendingAttributes_.clear();
  pendingAttributeCount_ = 0;
  decl->target = declareNamed();
  decl->name = std::string(previous_.source());
  decl->isForeign = isForeign;
  decl->line = line;
  // The superclass is parsed at call precedence, so no binary operator is taken into it.
  if (match(Tok::KwIs)) decl->superclass = parsePrecedence(Prec::Call);

  // Static fields become variables of this scope.
  pushScope();
  ClassState cls;
  cls.decl = decl;
  cls.owner = fn_;
  // The enclosing class, if any, is saved here and restored after the body, so classes defined
  // inside methods nest.
  ClassState* outer = fn_->classHere;
  fn_->classHere = &cls;
  expect(Tok::LBrace, "Expect '{' after class declaration.");
  matchLine();
  while (!match(Tok::RBrace)) {
    // A token that cannot start a method ends the class body after one error.
    if (!methodDefinition(cls)) break;
    // The last definition needs no line break before the "}".
    if (match(Tok::RBrace)) break;
    expectLine("Expect newline after definition in class.");
  }
  fn_->classHere = outer;
  popScope();
  return arena_.make<ast::ClassStmt>(line, decl);
}

bool Parser::methodDefinition(ClassState& cls) {
  while (matchAttribute()) {
  }
  // The attributes before each method are taken apart from the class's own.
  std::vector<ast::Attribute> attributes = std::move(pendingAttributes_);
  pendingAttributes_.clear();
  pendingAttributeCount_ = 0;

  bool isForeign = match(Tok::KwForeign);
  // 'foreign' must come before 'static'; in the other order 'foreign' reaches the signature check
  // and is rejected.
  bool isStatic = match(Tok::KwStatic);
  cls.inStatic = isStatic;
  // The first signature token is consumed in every case; on a bad token the method returns false,
  // which ends the class body.
  advance();
  Tok first = previous_.kind;
  if (!startsSignature(first)) {
    error("Expect method definition.");
    return false;
  }
  // The signature starts as a getter named by the first token. methodSig points at this local only
  // until the method is done, and is reset to null afterwards.
  ast::Signature sig = signatureFromToken(previous_, ast::SigKind::Getter);
  cls.methodSig = &sig;

  auto* fn = arena_.make<ast::Function>();
  fn->isMethod = true;
  fn->isStatic = isStatic;
  FnState state;
  // The method's function begins before the signature, so its parameters are declared as its
  // locals after the receiver "this".
  beginFunction(state, fn, "this");
  parseSignature(first, sig);
  fn->isInitializer = sig.kind == ast::SigKind::Initializer;
  fn->arity = sig.arity;
  if (isStatic && fn->isInitializer) error("A constructor cannot be static.");

  ast::MethodDecl method;
  method.fullName = sig.text();
  fn->name = method.fullName;
  std::unordered_set<std::string>& seen = isStatic ? cls.staticSigs : cls.instanceSigs;
  // Duplicates are keyed on the full signature text, kept apart for static and instance methods,
  // so foo, foo() and foo(_) may coexist; a duplicate is still recorded after its error.
  if (!seen.insert(method.fullName).second) {
    error("Class %s already defines a %smethod '%s'.", cls.decl->name.c_str(), isStatic ? "static " : "",
          method.fullName.c_str());
  }

  // A foreign method has no body and keeps no function, but its state is still ended below.
  if (!isForeign) {
    expect(Tok::LBrace, "Expect '{' to begin method body.");
    finishBody(fn);
    method.fn = fn;
  }
  endFunction();
  method.sig = sig;
  method.isStatic = isStatic;
  method.isForeign = isForeign;
  method.line = previous_.line;
  if (!attributes.empty()) {
    method.attributes = std::move(attributes);
    cls.decl->hasMethodAttributes = true;
  }
  // Runs after the body is parsed, since the shape depends on exprBody.
  classifyShape(method, cls);
  cls.decl->methods.push_back(std::move(method));
  cls.methodSig = nullptr;
  return true;
}

// Parses the rest of a signature whose first token was `first`, declaring the parameters.
bool Parser::parseSignature(Tok first, ast::Signature& sig) {
  // A name gives a getter, a setter after '=', or a method after '('. The result is always true.
  switch (first) {
    case Tok::Name:
      sig.kind = ast::SigKind::Getter;
      if (match(Tok::Assign)) {
        setterParameter(sig);
      } else {
        parameterList(sig);
      }
      return true;
    case Tok::KwConstruct:
      expect(Tok::Name, "Expect constructor name after 'construct'.");
      sig = signatureFromToken(previous_, ast::SigKind::Initializer);
      if (match(Tok::Assign)) error("A constructor cannot be a setter.");
      if (!match(Tok::LParen)) {
        error("A constructor cannot be a getter.");
        return true;
      }
      // "construct new()" has arity 0.
      if (match(Tok::RParen)) return true;
      finishParameterList(sig);
      expect(Tok::RParen, "Expect ')' after parameters.");
      return true;
    case Tok::Bang:
    case Tok::Tilde:
    // '!', '~' and '$' define only unary getters, with no parameters.
    case Tok::Dollar: sig.kind = ast::SigKind::Getter; return true;
    case Tok::LBracket:
      sig.kind = ast::SigKind::Subscript;
      // Subscripts have no name, so their text starts with '['.
      sig.name.clear();
      // At least one subscript parameter is required.
      finishParameterList(sig);
      expect(Tok::RBracket, "Expect ']' after parameters.");
      if (match(Tok::Assign)) setterParameter(sig);
      return true;
    case Tok::Minus:
      // Unary when no parameter follows.
      sig.kind = ast::SigKind::Getter;
      // A '-' followed by '(' falls through to the binary form below.
      if (!match(Tok::LParen)) return true;
      break;
    default:
      // Every other operator is binary and needs exactly one parameter in parentheses.
      expect(Tok::LParen, "Expect '(' after operator name.");
      break;
  }
  // Example: "+(other)" ends here as Method "+" of arity 1, whose text is "+(_)".
  sig.kind = ast::SigKind::Method;
  sig.arity = 1;
  fn_->fn->params.push_back(declareNamed().local);
  expect(Tok::RParen, "Expect ')' after parameter name.");
  return true;
}

void Parser::setterParameter(ast::Signature& sig) {
  // Example: "[a, b]=(v)" arrives as a Subscript of arity 2 and leaves as a SubscriptSetter of
  // arity 3, while "x=(v)" becomes a Setter of arity 1.
  sig.kind = sig.kind == ast::SigKind::Subscript ? ast::SigKind::SubscriptSetter : ast::SigKind::Setter;
  expect(Tok::LParen, "Expect '(' after '='.");
  fn_->fn->params.push_back(declareNamed().local);
  expect(Tok::RParen, "Expect ')' after parameter name.");
  sig.arity++;
}

void Parser::parameterList(ast::Signature& sig) {
  // Without '(' the name stays a getter; with "()" it becomes a method of arity 0, so "foo" and
  // "foo()" differ.
  if (!match(Tok::LParen)) return;
  sig.kind = ast::SigKind::Method;
  skipLines();
  if (match(Tok::RParen)) return;
  finishParameterList(sig);
  expect(Tok::RParen, "Expect ')' after parameters.");
}

void Parser::finishParameterList(ast::Signature& sig) {
  do {
    skipLines();
    // The arity is checked as each parameter is counted, before that parameter is declared.
    checkArity(++sig.arity);
    fn_->fn->params.push_back(declareNamed().local);
  } while (match(Tok::Comma));
}

// A getter whose whole body reads a field, or a setter whose whole body stores its argument
// in a field, runs without a call frame.
void Parser::classifyShape(ast::MethodDecl& method, const ClassState& cls) {
  ast::Function* fn = method.fn;
  // Only instance methods of a non-foreign class whose body is a single expression qualify.
  if (fn == nullptr || method.isStatic || cls.decl->isForeign || fn->exprBody == nullptr) return;
  ast::Expr* e = fn->exprBody;
  if (method.sig.kind == ast::SigKind::Getter && e->kind == ast::ExprKind::Field) {
    auto* f = static_cast<ast::FieldExpr*>(e);
    // The field must be accessed directly, with an index below kMaxFields. Example: the getter "x
    // { _x }" becomes a FieldGetter on _x's index.
    if (f->direct && f->field < kMaxFields) {
      method.shape = ast::MethodDecl::Shape::FieldGetter;
      method.shapeField = f->field;
    }
    return;
  }
  // A setter "x=(v) { _x = v }" qualifies when the stored value is its own parameter and no
  // closure captures that parameter.
  if (method.sig.kind == ast::SigKind::Setter && e->kind == ast::ExprKind::Assign && fn->params.size() == 1) {
    auto* a = static_cast<ast::AssignExpr*>(e);
    if (a->target->kind != ast::ExprKind::Field || a->value->kind != ast::ExprKind::Var) return;
    auto* f = static_cast<ast::FieldExpr*>(a->target);
    auto* v = static_cast<ast::VarExpr*>(a->value);
    if (f->direct && f->field < kMaxFields && v->ref.kind == ast::VarKind::Local && v->ref.local == fn->params[0] &&
        !fn->params[0]->captured) {
      method.shape = ast::MethodDecl::Shape::FieldSetter;
      method.shapeField = f->field;
    }
  }
}

// Attributes -----------------------------------------------------------------------------

bool Parser::attributeValue(ast::Attribute& attr) {
  using VK = ast::Attribute::ValueKind;
  if (match(Tok::KwFalse)) {
    attr.kind = VK::False;
  } else if (match(Tok::KwTrue)) {
    attr.kind = VK::True;
  } else if (match(Tok::KwNull)) {
    attr.kind = VK::Null;
  } else if (match(Tok::Number)) {
    attr.kind = VK::Number;
    attr.number = previous_.number;
  } else if (match(Tok::String)) {
    attr.kind = VK::String;
    attr.text = std::string(previous_.text);
  } else if (match(Tok::Name)) {
    // A bare name is kept as its source text, stored the same way as a string value.
    attr.kind = VK::String;
    attr.text = std::string(previous_.source());
  } else {
    error("Expect a Name, String, Bool, Num or null as attribute value.");
    // The bad token is skipped; callers go on whatever the result.
    advance();
    return false;
  }
  return true;
}

// `#key`, `#key = value` or `#group(key, key = value, ...)`; `#!` keeps them for the runtime.
bool Parser::matchAttribute() {
  if (!match(Tok::Hash)) return false;
  // Every attribute is counted, whether runtime or not, so disallowAttributes can report one that
  // was not kept; only '#!' attributes are stored.
  pendingAttributeCount_++;
  bool runtime = match(Tok::Bang);
  expect(Tok::Name, "Expect an attribute definition after #.");
  std::string group(previous_.source());
  // A key on its own must be followed by '=' or the end of its line.
  if (check(Tok::Assign) || check(Tok::Line)) {
    ast::Attribute attr;
    attr.key = group;
    if (match(Tok::Assign)) attributeValue(attr);
    if (runtime) pendingAttributes_.push_back(attr);
  } else if (match(Tok::LParen)) {
    skipLines();
    if (match(Tok::RParen)) {
      error("Expected attributes in group, group cannot be empty.");
    } else {
      // Keys may be separated by commas and newlines, and a trailing comma before ')' is accepted.
      while (!check(Tok::RParen)) {
        expect(Tok::Name, "Expect name for attribute key.");
        ast::Attribute attr;
        attr.hasGroup = true;
        attr.group = group;
        attr.key = std::string(previous_.source());
        if (match(Tok::Assign)) attributeValue(attr);
        if (runtime) pendingAttributes_.push_back(attr);
        skipLines();
        if (!match(Tok::Comma)) break;
        skipLines();
      }
      skipLines();
      expect(Tok::RParen, "Expected ')' after grouped attributes.");
    }
  } else {
    error("Expect an equal, newline or grouping after an attribute key.");
  }
  // Each attribute must end its own line.
  expectLine("Expect newline after attribute.");
  return true;
}

void Parser::disallowAttributes() {
  if (pendingAttributeCount_ == 0) return;
  // Reported once for each run of attributes, which are then discarded.
  error("Attributes can only specified before a class or a method");
  pendingAttributes_.clear();
  pendingAttributeCount_ = 0;
}

}  // namespace wren
