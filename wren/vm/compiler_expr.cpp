// Expressions: the grammar rule table and the prefix and infix parsers.
#include "wren/vm/compiler.h"

#include <cstdio>

namespace wren {

namespace {

bool isLocalName(const char* name) { return name[0] >= 'a' && name[0] <= 'z'; }

// Called with the count already incremented, so the error fires exactly once, when the count first
// passes the limit, and not again for later parameters.
void validateNumParameters(Compiler* c, int numArgs) {
  if (numArgs == kMaxParameters + 1) {
    error(c, "Methods cannot have more than %d parameters.", kMaxParameters);
  }
}

// Declares each comma-separated parameter as a local of c and counts it into signature->arity. The
// caller must already have consumed the opening delimiter and must consume the closing one itself.
void finishParameterList(Compiler* c, Signature* signature) {
  do {
    // Allows a newline before each parameter, including after a comma.
    ignoreNewlines(c);
    validateNumParameters(c, ++signature->arity);
    declareNamedVariable(c);
    // Parameters occupy stack slots without code pushing them.
    if (++c->numSlots > c->fn->maxSlots) c->fn->maxSlots = c->numSlots;
  } while (match(c, TokenType::Comma));
}

// Builds a signature from the name token just consumed. On an overlong name, it reports an error
// and truncates the stored length to kMaxMethodName, so compilation can go on with a bounded name.
Signature signatureFromToken(Compiler* c, SignatureType type) {
  Token* token = &c->parser->previous;
  Signature s;
  s.name = token->start;
  s.length = token->length;
  s.type = type;
  s.arity = 0;
  if (s.length > kMaxMethodName) {
    error(c, "Method names cannot be longer than %d characters.", kMaxMethodName);
    s.length = kMaxMethodName;
  }
  return s;
}

// Compiles "=(param)" after a name or a subscript in a method definition, if present.
bool maybeSetter(Compiler* c, Signature* signature) {
  // Without '=' nothing is consumed and the signature keeps its current type.
  if (!match(c, TokenType::Eq)) return false;
  // "foo=(v)" becomes a Setter, and "[i]=(v)" becomes a SubscriptSetter. The value parameter is
  // added on top of any subscript parameters.
  signature->type = signature->type == SignatureType::Subscript ? SignatureType::SubscriptSetter : SignatureType::Setter;
  consume(c, TokenType::LeftParen, "Expect '(' after '='.");
  declareNamedVariable(c);
  // Raises maxSlots to the new high-water mark so the function reserves room for this parameter.
  if (++c->numSlots > c->fn->maxSlots) c->fn->maxSlots = c->numSlots;
  consume(c, TokenType::RightParen, "Expect ')' after parameter name.");
  signature->arity++;
  return true;
}

void parameterList(Compiler* c, Signature* signature) {
  // No '(' leaves the signature as whatever the caller set, a getter for named signatures.
  if (!match(c, TokenType::LeftParen)) return;
  signature->type = SignatureType::Method;
  ignoreNewlines(c);
  // "foo()" is a Method with arity 0, a different signature from the getter "foo".
  if (match(c, TokenType::RightParen)) return;
  finishParameterList(c, signature);
  consume(c, TokenType::RightParen, "Expect ')' after parameters.");
}

// Compiles a read of variable, or an assignment to it when assignment is allowed here and '='
// follows. The right-hand side is a full expression, so "a = b = c" assigns right to left.
void bareName(Compiler* c, bool canAssign, Variable variable) {
  if (canAssign && match(c, TokenType::Eq)) {
    ignoreNewlines(c);
    expression(c);
    storeVariable(c, variable);
    return;
  }
  loadVariable(c, variable);
}

// The arithmetic and comparison operators with a fast path for numbers.
OpCode fastOperator(TokenType type) {
  switch (type) {
    case TokenType::Plus: return OpCode::ADD;
    case TokenType::Minus: return OpCode::SUB;
    case TokenType::Star: return OpCode::MUL;
    case TokenType::Slash: return OpCode::DIV;
    case TokenType::Lt: return OpCode::LT;
    case TokenType::Gt: return OpCode::GT;
    case TokenType::LtEq: return OpCode::LTE;
    case TokenType::GtEq: return OpCode::GTE;
    case TokenType::EqEq: return OpCode::EQ;
    case TokenType::BangEq: return OpCode::NEQ;
    // END serves as the "no fast path" marker that infixOp checks for.
    default: return OpCode::END;
  }
}

}  // namespace

// ---- Signature functions for method definitions --------------------------------------------

void namedSignature(Compiler* c, Signature* signature) {
  // Starts as a getter. A following '=' turns it into a setter, and a following '(' into a method.
  signature->type = SignatureType::Getter;
  if (maybeSetter(c, signature)) return;
  parameterList(c, signature);
}

void subscriptSignature(Compiler* c, Signature* signature) {
  signature->type = SignatureType::Subscript;
  // A subscript signature has no name; its identity comes from its type and arity.
  signature->length = 0;
  finishParameterList(c, signature);
  consume(c, TokenType::RightBracket, "Expect ']' after parameters.");
  maybeSetter(c, signature);
}

void infixSignature(Compiler* c, Signature* signature) {
  signature->type = SignatureType::Method;
  // An infix operator method always takes exactly one operand parameter.
  signature->arity = 1;
  consume(c, TokenType::LeftParen, "Expect '(' after operator name.");
  declareNamedVariable(c);
  if (++c->numSlots > c->fn->maxSlots) c->fn->maxSlots = c->numSlots;
  consume(c, TokenType::RightParen, "Expect ')' after parameter name.");
}

// A prefix operator method such as "!" takes no parameters, so it is declared as a getter.
void unarySignature(Compiler* c, Signature* signature) { signature->type = SignatureType::Getter; }

// '-' is both prefix and infix: "-" alone defines negation as a getter, and "-(other)" defines
// subtraction as a one-parameter method.
void mixedSignature(Compiler* c, Signature* signature) {
  signature->type = SignatureType::Getter;
  if (match(c, TokenType::LeftParen)) {
    signature->type = SignatureType::Method;
    signature->arity = 1;
    declareNamedVariable(c);
    if (++c->numSlots > c->fn->maxSlots) c->fn->maxSlots = c->numSlots;
    consume(c, TokenType::RightParen, "Expect ')' after parameter name.");
  }
}

void constructorSignature(Compiler* c, Signature* signature) {
  consume(c, TokenType::Name, "Expect constructor name after 'construct'.");
  *signature = signatureFromToken(c, SignatureType::Initializer);
  // These errors are reported but parsing continues, so one mistake does not cascade.
  if (match(c, TokenType::Eq)) error(c, "A constructor cannot be a setter.");
  if (!match(c, TokenType::LeftParen)) {
    error(c, "A constructor cannot be a getter.");
    return;
  }
  if (match(c, TokenType::RightParen)) return;
  finishParameterList(c, signature);
  consume(c, TokenType::RightParen, "Expect ')' after parameters.");
}

// ---- Calls ---------------------------------------------------------------------------------

void finishArgumentList(Compiler* c, Signature* signature) {
  // Compiles each comma-separated argument expression onto the stack, counting it into arity. The
  // caller handles the brackets around the list.
  do {
    ignoreNewlines(c);
    validateNumParameters(c, ++signature->arity);
    expression(c);
  } while (match(c, TokenType::Comma));
  // Allows a newline before the closing delimiter.
  ignoreNewlines(c);
}

void methodCall(Compiler* c, OpCode instruction, Signature* signature) {
  // The call starts as a getter. It only becomes a method call if an argument list or a block
  // argument follows.
  Signature called = {signature->name, signature->length, SignatureType::Getter, 0};
  if (match(c, TokenType::LeftParen)) {
    called.type = SignatureType::Method;
    ignoreNewlines(c);
    // An empty "()" keeps arity 0 but still makes the call a Method.
    if (peek(c) != TokenType::RightParen) finishArgumentList(c, &called);
    consume(c, TokenType::RightParen, "Expect ')' after arguments.");
  }
  // A block argument: a function passed as the last argument.
  if (match(c, TokenType::LeftBrace)) {
    called.type = SignatureType::Method;
    // The block counts as one more argument after any parenthesized ones. For example, "list.map
    // {|x| x }" calls map(_), and "f(a) { }" calls f(_,_).
    called.arity++;
    Compiler fnCompiler;
    // The block body gets its own compiler, chained to c as parent, so names in the body resolve
    // outward through c.
    initCompiler(&fnCompiler, c->parser, c, false);
    Signature fnSignature = {"", 0, SignatureType::Method, 0};
    if (match(c, TokenType::Pipe)) {
      // The parameters are declared in fnCompiler, not c, so they are locals of the block
      // function.
      finishParameterList(&fnCompiler, &fnSignature);
      consume(c, TokenType::Pipe, "Expect '|' after function parameters.");
    }
    fnCompiler.fn->arity = fnSignature.arity;
    finishBody(&fnCompiler);
    // The 24 extra bytes hold the suffix. " block argument" is 15 characters plus its terminator,
    // which is why 16 bytes are copied but only 15 are added to the length.
    char blockName[kMaxMethodSignature + 24];
    int length;
    signatureToString(&called, blockName, &length);
    std::memcpy(blockName + length, " block argument", 16);
    endCompiler(&fnCompiler, blockName, length + 15);
  }
  // In a constructor, "super(...)" or "super.name(...)" must call the superclass initializer. It
  // therefore needs parentheses and is retyped as an Initializer call.
  if (signature->type == SignatureType::Initializer) {
    if (called.type != SignatureType::Method) error(c, "A superclass constructor must have an argument list.");
    called.type = SignatureType::Initializer;
  }
  callSignature(c, instruction, &called);
}

// Compiles a call whose name token was just consumed. "recv.name = value" becomes a call to the
// setter "name=(_)" with the value as its single argument; anything else goes through methodCall.
void namedCall(Compiler* c, bool canAssign, OpCode instruction) {
  Signature signature = signatureFromToken(c, SignatureType::Getter);
  if (canAssign && match(c, TokenType::Eq)) {
    ignoreNewlines(c);
    signature.type = SignatureType::Setter;
    signature.arity = 1;
    expression(c);
    callSignature(c, instruction, &signature);
  } else {
    methodCall(c, instruction, &signature);
  }
}

// ---- Prefix parsers ------------------------------------------------------------------------

void grouping(Compiler* c, bool canAssign) {
  // The parenthesized expression is compiled at the lowest precedence, so assignment is allowed
  // inside it whatever the surrounding precedence.
  expression(c);
  consume(c, TokenType::RightParen, "Expect ')' after expression.");
}

void list(Compiler* c, bool canAssign) {
  // A list literal compiles to List.new() followed by one addCore_(_) call per element.
  loadCoreVariable(c, "List");
  callMethod(c, 0, "new()", 5);
  do {
    ignoreNewlines(c);
    // Checking for ']' after each comma allows both an empty list and a trailing comma, as in "[1,
    // 2,]".
    if (peek(c) == TokenType::RightBracket) break;
    expression(c);
    callMethod(c, 1, "addCore_(_)", 11);
  } while (match(c, TokenType::Comma));
  ignoreNewlines(c);
  consume(c, TokenType::RightBracket, "Expect ']' after list elements.");
}

void map(Compiler* c, bool canAssign) {
  loadCoreVariable(c, "Map");
  callMethod(c, 0, "new()", 5);
  do {
    ignoreNewlines(c);
    if (peek(c) == TokenType::RightBrace) break;
    // The key is parsed at Unary precedence so no infix operator, including the conditional
    // operator that also uses ':', can run into the colon. A key like "a + b" therefore needs
    // parentheses.
    parsePrecedence(c, Precedence::Unary);
    consume(c, TokenType::Colon, "Expect ':' after map key.");
    ignoreNewlines(c);
    expression(c);
    // Each key and value pair is added with addCore_(_,_), in source order.
    callMethod(c, 2, "addCore_(_,_)", 13);
  } while (match(c, TokenType::Comma));
  ignoreNewlines(c);
  consume(c, TokenType::RightBrace, "Expect '}' after map entries.");
}

void unaryOp(Compiler* c, bool canAssign) {
  // The operator's rule is read before parsing the operand, which moves previous past the operator
  // token.
  const GrammarRule& rule = getRule(c->parser->previous.type);
  ignoreNewlines(c);
  // The operand is parsed one level above Unary, so it takes only infix operators ranked above
  // Unary, then the operator applies to it.
  parsePrecedence(c, static_cast<Precedence>(static_cast<int>(Precedence::Unary) + 1));
  // The operator is called as a zero-argument method named by the token, e.g. "!" or "-".
  callMethod(c, 0, rule.name, static_cast<int>(std::strlen(rule.name)));
}

void boolean(Compiler* c, bool canAssign) {
  emitOp(c, c->parser->previous.type == TokenType::False ? OpCode::PUSH_FALSE : OpCode::PUSH_TRUE);
}

void null(Compiler* c, bool canAssign) { emitOp(c, OpCode::PUSH_NULL); }

void literal(Compiler* c, bool canAssign) { emitConstant(c, c->parser->previous.value); }

// The lexer splits "a %(x) b" into an Interpolation token holding "a ", the expression x, then a
// String token holding " b". The code builds the list ["a ", x, " b"] and calls join() on it.
void stringInterpolation(Compiler* c, bool canAssign) {
  loadCoreVariable(c, "List");
  callMethod(c, 0, "new()", 5);
  do {
    // The value of the current Interpolation token is the literal text before this embedded
    // expression.
    literal(c, false);
    callMethod(c, 1, "addCore_(_)", 11);
    ignoreNewlines(c);
    expression(c);
    callMethod(c, 1, "addCore_(_)", 11);
    ignoreNewlines(c);
  } while (match(c, TokenType::Interpolation));
  // The text after the last embedded expression arrives as a plain String token.
  consume(c, TokenType::String, "Expect end of string interpolation.");
  literal(c, false);
  callMethod(c, 1, "addCore_(_)", 11);
  callMethod(c, 0, "join()", 6);
}

// Resolves a bare name in this order: locals of the enclosing method and its inner functions, then
// an implicit call on this for lowercase names inside a class, then locals outside the class, then
// module variables.
void name(Compiler* c, bool canAssign) {
  Token* token = &c->parser->previous;
  // A local of the enclosing method (or of the functions inside it) wins.
  Variable variable = resolveNonmodule(c, token->start, token->length, true);
  if (variable.index != -1) {
    bareName(c, canAssign, variable);
    return;
  }
  // Inside a method, a lowercase name is a call on this.
  if (isLocalName(token->start) && getEnclosingClass(c) != nullptr) {
    // The name token is still previous, so namedCall reads the method name from it.
    loadThis(c);
    namedCall(c, canAssign, OpCode::CALL_0);
    return;
  }
  // Locals outside the enclosing class definition.
  variable = resolveNonmodule(c, token->start, token->length, false);
  if (variable.index != -1) {
    bareName(c, canAssign, variable);
    return;
  }
  // A module variable, possibly defined later in the module.
  variable.scope = Scope::Module;
  variable.index = symbolTableFind(c->parser->module->variableNames, token->start, token->length);
  if (variable.index == -1) {
    // The first use of an unknown module name declares it, recording the token's line.
    // compileModule later reports any such name that was never defined.
    variable.index = declareVariable(c->parser->vm, c->parser->module, token->start, token->length, token->line);
    // declareVariable signals that the module's variable limit was reached by returning -2.
    if (variable.index == -2) error(c, "Too many module variables defined.");
  }
  bareName(c, canAssign, variable);
}

void field(Compiler* c, bool canAssign) {
  // kMaxFields is the value emitted when any check below fails, so the instruction still gets an
  // operand after an error.
  int field = kMaxFields;
  ClassInfo* info = getEnclosingClass(c);
  if (info == nullptr) {
    error(c, "Cannot reference a field outside of a class definition.");
  } else if (info->isForeign) {
    error(c, "Cannot define fields in a foreign class.");
  } else if (info->inStatic) {
    error(c, "Cannot use an instance field in a static method.");
  } else {
    Token* token = &c->parser->previous;
    // A field is created on first mention, so each distinct name gets the next index and every
    // later mention gets the same index.
    field = symbolTableEnsure(c->parser->vm, info->fields, token->start, token->length);
    if (field >= kMaxFields) error(c, "A class can only have %d fields.", kMaxFields);
  }
  bool isLoad = true;
  // The assigned value is compiled before the store instruction, so it is on the stack when
  // STORE_FIELD(_THIS) runs.
  if (canAssign && match(c, TokenType::Eq)) {
    ignoreNewlines(c);
    expression(c);
    isLoad = false;
  }
  // Directly inside the method, the receiver is slot 0.
  if (c->isMethod) {
    emitByteArg(c, isLoad ? OpCode::LOAD_FIELD_THIS : OpCode::STORE_FIELD_THIS, field);
  } else {
    // Inside a function nested in a method, slot 0 is not the receiver, so this is loaded
    // explicitly before the field instruction.
    loadThis(c);
    emitByteArg(c, isLoad ? OpCode::LOAD_FIELD : OpCode::STORE_FIELD, field);
  }
}

void staticField(Compiler* c, bool canAssign) {
  Compiler* classCompiler = getEnclosingClassCompiler(c);
  // getEnclosingClassCompiler is null when no class encloses c, so the static field is rejected
  // and nothing is emitted.
  if (classCompiler == nullptr) {
    error(c, "Cannot use a static field outside of a class definition.");
    return;
  }
  Token* token = &c->parser->previous;
  // A static field is a local of the scope around the class body, made on first use.
  if (resolveLocal(classCompiler, token->start, token->length) == -1) {
    // The local is declared in the class's compiler at the scope pushed by classDefinition, and is
    // initialized to null there.
    int symbol = declareVariable(classCompiler, token);
    emitOp(classCompiler, OpCode::PUSH_NULL);
    defineVariable(classCompiler, symbol);
  }
  // The lookup starts from c, so a method reaches the class-scope local through the outward
  // search.
  bareName(c, canAssign, resolveNonmodule(c, token->start, token->length, false));
}

void super_(Compiler* c, bool canAssign) {
  ClassInfo* info = getEnclosingClass(c);
  // The error is reported but this is still loaded, so the rest of the expression keeps parsing.
  if (info == nullptr) error(c, "Cannot use 'super' outside of a method.");
  loadThis(c);
  if (match(c, TokenType::Dot)) {
    consume(c, TokenType::Name, "Expect method name after 'super.'.");
    // The SUPER_ opcode makes the call start lookup at the superclass, with the same name and
    // argument rules as an ordinary call.
    namedCall(c, canAssign, OpCode::SUPER_0);
  } else if (info != nullptr && info->signature != nullptr) {
    // Calls the superclass method of the same name as the enclosing method.
    methodCall(c, OpCode::SUPER_0, info->signature);
  }
}

void this_(Compiler* c, bool canAssign) {
  if (getEnclosingClass(c) == nullptr) {
    error(c, "Cannot use 'this' outside of a method.");
    return;
  }
  loadThis(c);
}

// ---- Infix parsers -------------------------------------------------------------------------

void subscript(Compiler* c, bool canAssign) {
  // A subscript call has an empty name; its arguments are the index expressions between the
  // brackets.
  Signature signature = {"", 0, SignatureType::Subscript, 0};
  finishArgumentList(c, &signature);
  consume(c, TokenType::RightBracket, "Expect ']' after arguments.");
  if (canAssign && match(c, TokenType::Eq)) {
    signature.type = SignatureType::SubscriptSetter;
    // "a[i] = v" has the value as one extra argument: two parameters in total, with type
    // SubscriptSetter.
    validateNumParameters(c, ++signature.arity);
    ignoreNewlines(c);
    expression(c);
  }
  callSignature(c, OpCode::CALL_0, &signature);
}

void call(Compiler* c, bool canAssign) {
  ignoreNewlines(c);
  // A newline is allowed between the '.' and the method name.
  consume(c, TokenType::Name, "Expect method name after '.'.");
  namedCall(c, canAssign, OpCode::CALL_0);
}

void and_(Compiler* c, bool canAssign) {
  ignoreNewlines(c);
  // The AND jump skips the right operand when the left decides the result. Parsing the right side
  // at LogicalAnd itself groups "a && b && c" as "a && (b && c)".
  int jump = emitJump(c, OpCode::AND);
  parsePrecedence(c, Precedence::LogicalAnd);
  patchJump(c, jump);
}

void or_(Compiler* c, bool canAssign) {
  ignoreNewlines(c);
  // Works like and_, with OR skipping the right operand when the left decides the result.
  int jump = emitJump(c, OpCode::OR);
  parsePrecedence(c, Precedence::LogicalOr);
  patchJump(c, jump);
}

void conditional(Compiler* c, bool canAssign) {
  ignoreNewlines(c);
  // JUMP_IF skips to the else branch when the condition fails.
  int ifJump = emitJump(c, OpCode::JUMP_IF);
  parsePrecedence(c, Precedence::Conditional);
  consume(c, TokenType::Colon, "Expect ':' after then branch of conditional operator.");
  ignoreNewlines(c);
  int elseJump = emitJump(c, OpCode::JUMP);
  patchJump(c, ifJump);
  // The else branch is parsed at Assignment precedence, so "a ? b : c ? d : e" nests to the right.
  parsePrecedence(c, Precedence::Assignment);
  // Only one of the branches leaves a value.
  c->numSlots--;
  patchJump(c, elseJump);
}

void infixOp(Compiler* c, bool canAssign) {
  TokenType type = c->parser->previous.type;
  const GrammarRule& rule = getRule(type);
  ignoreNewlines(c);
  // Parsing the right operand one level higher makes binary operators left-associative: "a - b -
  // c" compiles as "(a - b) - c".
  parsePrecedence(c, static_cast<Precedence>(static_cast<int>(rule.precedence) + 1));
  Signature signature = {rule.name, static_cast<int>(std::strlen(rule.name)), SignatureType::Method, 1};
  OpCode fast = fastOperator(type);
  if (fast != OpCode::END) {
    // Numeric-fast operators get a dedicated opcode that still carries the method symbol of the
    // one-argument operator signature.
    emitShortArg(c, fast, signatureSymbol(c, &signature));
    return;
  }
  callSignature(c, OpCode::CALL_0, &signature);
}

// "is" compiles like any other binary operator: a call to the one-argument method "is(_)".
void is_(Compiler* c, bool canAssign) { infixOp(c, canAssign); }

// ---- Driving -------------------------------------------------------------------------------

void parsePrecedence(Compiler* c, Precedence precedence) {
  // Pratt-style driver: consumes one token and runs its prefix parser. It then keeps applying
  // infix parsers while the next token's precedence is at least the requested one.
  nextToken(c->parser);
  ParseFn prefix = getRule(c->parser->previous.type).prefix;
  if (prefix == nullptr) {
    error(c, "Expected expression.");
    return;
  }
  // Assignment binds loosest; a higher-precedence operand cannot be its target.
  bool canAssign = precedence <= Precedence::Conditional;
  // canAssign is decided once and passed to every infix parser too, so "a + b = c" cannot assign
  // through the infix part.
  prefix(c, canAssign);
  while (precedence <= getRule(peek(c)).precedence) {
    nextToken(c->parser);
    ParseFn infix = getRule(c->parser->previous.type).infix;
    infix(c, canAssign);
  }
}

// Lowest precedence admits every infix operator, including assignment and the conditional
// operator.
void expression(Compiler* c) { parsePrecedence(c, Precedence::Lowest); }

// ---- The rule table ------------------------------------------------------------------------

namespace {

// Each rule lists: prefix parser, infix parser, method-signature parser used in class bodies,
// infix precedence, and operator method name.
constexpr GrammarRule unused() { return {nullptr, nullptr, nullptr, Precedence::None, nullptr}; }
constexpr GrammarRule prefixRule(ParseFn fn) { return {fn, nullptr, nullptr, Precedence::None, nullptr}; }
// Plain binary operators share infixOp for expressions and infixSignature for operator
// definitions.
constexpr GrammarRule infixRule(Precedence p, const char* name) { return {nullptr, infixOp, infixSignature, p, name}; }
constexpr GrammarRule prefixOperator(const char* name) {
  return {unaryOp, nullptr, unarySignature, Precedence::None, name};
}

// The table is indexed by TokenType, so entries must appear in the exact order of that enum. The
// static_assert below checks only the count, not the order.
const GrammarRule kRules[] = {
    /* LeftParen    */ prefixRule(grouping),
    /* RightParen   */ unused(),
    /* LeftBracket  */ {list, subscript, subscriptSignature, Precedence::Call, nullptr},
    /* RightBracket */ unused(),
    /* LeftBrace    */ prefixRule(map),
    /* RightBrace   */ unused(),
    /* Colon        */ unused(),
    /* Dot          */ {nullptr, call, nullptr, Precedence::Call, nullptr},
    /* DotDot       */ infixRule(Precedence::Range, ".."),
    /* DotDotDot    */ infixRule(Precedence::Range, "..."),
    /* Comma        */ unused(),
    /* Star         */ infixRule(Precedence::Factor, "*"),
    /* Slash        */ infixRule(Precedence::Factor, "/"),
    /* Percent      */ infixRule(Precedence::Factor, "%"),
    /* Hash         */ unused(),
    /* Plus         */ infixRule(Precedence::Term, "+"),
    /* Minus        */ {unaryOp, infixOp, mixedSignature, Precedence::Term, "-"},
    /* LtLt         */ infixRule(Precedence::BitwiseShift, "<<"),
    /* GtGt         */ infixRule(Precedence::BitwiseShift, ">>"),
    /* Pipe         */ infixRule(Precedence::BitwiseOr, "|"),
    /* PipePipe     */ {nullptr, or_, nullptr, Precedence::LogicalOr, nullptr},
    /* Caret        */ infixRule(Precedence::BitwiseXor, "^"),
    /* Amp          */ infixRule(Precedence::BitwiseAnd, "&"),
    /* AmpAmp       */ {nullptr, and_, nullptr, Precedence::LogicalAnd, nullptr},
    /* Bang         */ prefixOperator("!"),
    /* Tilde        */ prefixOperator("~"),
    /* Question     */ {nullptr, conditional, nullptr, Precedence::Assignment, nullptr},
    /* Eq           */ unused(),
    /* Lt           */ infixRule(Precedence::Comparison, "<"),
    /* Gt           */ infixRule(Precedence::Comparison, ">"),
    /* LtEq         */ infixRule(Precedence::Comparison, "<="),
    /* GtEq         */ infixRule(Precedence::Comparison, ">="),
    /* EqEq         */ infixRule(Precedence::Equality, "=="),
    /* BangEq       */ infixRule(Precedence::Equality, "!="),
    /* Break        */ unused(),
    /* Continue     */ unused(),
    /* Class        */ unused(),
    /* Construct    */ {nullptr, nullptr, constructorSignature, Precedence::None, nullptr},
    /* Else         */ unused(),
    /* False        */ prefixRule(boolean),
    /* For          */ unused(),
    /* Foreign      */ unused(),
    /* If           */ unused(),
    /* Import       */ unused(),
    /* As           */ unused(),
    /* In           */ unused(),
    /* Is           */ {nullptr, is_, infixSignature, Precedence::Is, "is"},
    /* Null         */ prefixRule(null),
    /* Return       */ unused(),
    /* Static       */ unused(),
    /* Super        */ prefixRule(super_),
    /* This         */ prefixRule(this_),
    /* True         */ prefixRule(boolean),
    /* Var          */ unused(),
    /* While        */ unused(),
    /* Field        */ prefixRule(field),
    /* StaticField  */ prefixRule(staticField),
    /* Name         */ {name, nullptr, namedSignature, Precedence::None, nullptr},
    /* Number       */ prefixRule(literal),
    /* String       */ prefixRule(literal),
    /* Interpolation*/ prefixRule(stringInterpolation),
    /* Line         */ unused(),
    /* Error        */ unused(),
    /* Eof          */ unused(),
    /* Dollar       */ prefixOperator("$"),
    /* Semicolon    */ unused(),
};
static_assert(sizeof(kRules) / sizeof(kRules[0]) == static_cast<size_t>(TokenType::Count), "one rule per token");

}  // namespace

// Looks up a rule by the token type's enum value; every TokenType below Count has exactly one
// entry.
const GrammarRule& getRule(TokenType type) { return kRules[static_cast<int>(type)]; }

}  // namespace wren
