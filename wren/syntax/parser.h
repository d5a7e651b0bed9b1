// Builds the syntax tree of one module, resolving names as it goes.
//
// A recursive descent parser with precedence climbing for operators. It keeps one scope
// chain per function being parsed, because the grammar depends on it: inside a method a
// lowercase name that is no variable in scope is a call on `this`, and only a call may take
// an argument list. Names that reach no local are module variables; one used before its
// definition is declared on the spot and must be defined by the end of the module.
//
// Errors do not stop the parse: `expect` reports, steps over the wrong token (and over the
// expected one when it comes next), and parsing goes on, so that one mistake usually gives
// one or a few messages; at the top level the first statement not followed by a newline
// ends the module ("Expect end of file.").
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wren/syntax/ast.h"
#include "wren/syntax/diagnostics.h"
#include "wren/syntax/lexer.h"
#include "wren/syntax/stackroom.h"

struct WrenVM;

namespace wren {

struct Module;

class Parser {
public:
  Parser(WrenVM* vm, Module* module, const char* source, size_t length, bool semicolons, ast::Arena& arena,
         Diagnostics& diagnostics, const StackRoom& room);

  // The module's top-level code as a function.
  ast::Function* parseModule();

private:
  enum class Prec : uint8_t {
    None, Lowest, Assignment, Conditional, Or, And, Equality, Is, Comparison,
    BitOr, BitXor, BitAnd, Shift, Range, Term, Factor, Unary, Call, Primary,
  };

  struct ClassState;

  struct LocalSlot {
    ast::Local* local;
    int depth;
    int shadowed;  // position in locals of the one of the same name it hides, or -1
  };

  struct FnState {
    ast::Function* fn;
    FnState* enclosing;
    std::vector<LocalSlot> locals;
    // Position in locals of the innermost local of each name: a lookup takes the same time
    // however many locals a program (one past the limit, say) declares.
    std::unordered_map<std::string_view, int> innermost;
    int depth;             // -1 at a module's top level: definitions there are module variables
    int loops = 0;
    ClassState* classHere = nullptr;  // the class whose body is being parsed in this function
    bool capturesReported = false;    // the capture limit's error, once per function
  };

  struct ClassState {
    ast::ClassDecl* decl = nullptr;
    FnState* owner = nullptr;
    bool inStatic = false;
    const ast::Signature* methodSig = nullptr;
    std::unordered_set<std::string> instanceSigs;  // defined so far (a class may define thousands)
    std::unordered_set<std::string> staticSigs;
    bool tooManyFields = false;  // reported once
  };

  // Tokens.
  void advance();
  bool check(Tok kind) const { return current_.kind == kind; }
  bool match(Tok kind);
  void expect(Tok kind, const char* message);
  bool matchLine();
  void skipLines() { matchLine(); }
  void expectLine(const char* message);
  void maybeSemicolon();
  void allowLineBeforeDot();

  // Errors at the previous token.
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void errorAt(const Token& token, const std::string& message);
  void abandon();
  // The module variables' limit, reported once.
  void tooManyModuleVariables();

  // Scopes and names.
  void beginFunction(FnState& state, ast::Function* fn, const char* receiverName);
  void endFunction();
  void pushScope() { fn_->depth++; }
  void popScope();
  ast::Local* addLocal(std::string_view name);
  // addLocal after the limit check: past it the local is still made (so that its uses resolve)
  // and the function's one error is reported.
  ast::Local* declareLocal(std::string_view name);
  ast::VarRef declareVariable(const Token& name);
  ast::VarRef declareNamed();
  ast::Local* findLocal(FnState* state, std::string_view name) const;
  int findCapture(FnState* state, std::string_view name);
  bool resolveNonModule(std::string_view name, ast::VarRef* ref);
  ClassState* enclosingClass() const;
  ast::Expr* thisExpr();

  // Counts one level of nesting (an expression or statement inside another) while alive:
  // past the limit, or with the stack nearly used up, it reports an error and ok() is false.
  // This keeps the parser's (and the code generator's) recursion off the end of the stack.
  class Nesting {
  public:
    explicit Nesting(Parser* parser);
    ~Nesting() {
      if (ok_) parser_->nesting_--;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool ok() const { return ok_; }

  private:
    Parser* parser_;
    bool ok_;
  };

  // Statements.
  ast::Stmt* definition();
  ast::Stmt* statement();
  ast::Stmt* varDefinition();
  ast::Stmt* importStatement();
  ast::Stmt* ifStatement();
  ast::Stmt* whileStatement();
  ast::Stmt* forStatement();
  ast::Stmt* returnStatement();
  ast::Stmt* blockStatement();
  // The contents of a block after its "{", up to and with its "}": statements, each ending
  // its line (into body), or one expression on the brace's line, which is returned.
  ast::Expr* blockContents(std::vector<ast::Stmt*>& body);
  void finishBody(ast::Function* fn);

  // Classes.
  ast::Stmt* classDefinition(bool isForeign);
  bool methodDefinition(ClassState& cls);
  bool parseSignature(Tok first, ast::Signature& sig);
  void parameterList(ast::Signature& sig);
  void finishParameterList(ast::Signature& sig);
  void setterParameter(ast::Signature& sig);
  void checkArity(int arity);
  ast::Signature signatureFromToken(const Token& token, ast::SigKind kind);
  bool matchAttribute();
  void disallowAttributes();
  bool attributeValue(ast::Attribute& attr);
  void classifyShape(ast::MethodDecl& method, const ClassState& cls);

  // Expressions.
  ast::Expr* expression() { return parsePrecedence(Prec::Lowest); }
  ast::Expr* parsePrecedence(Prec prec);
  ast::Expr* prefix(Tok kind, bool canAssign, bool* handled);
  ast::Expr* infix(Tok kind, ast::Expr* left, bool canAssign);
  static Prec infixPrecedence(Tok kind);
  ast::Expr* nullExpr();
  ast::CallExpr* makeCall(int line, ast::Expr* receiver, ast::Signature sig);
  ast::Expr* grouping();
  ast::Expr* listLiteral();
  ast::Expr* mapLiteral();
  ast::Expr* unary();
  ast::Expr* interpolation();
  ast::Expr* name(bool canAssign);
  ast::Expr* bareName(const ast::VarRef& ref, bool canAssign);
  ast::Expr* field(bool canAssign);
  ast::Expr* staticField(bool canAssign);
  ast::Expr* superCall(bool canAssign);
  ast::Expr* namedCall(ast::Expr* receiver, bool canAssign, const Token& nameToken, bool isSuper);
  ast::Expr* methodCall(ast::Expr* receiver, const ast::Signature& sig, bool isSuper);
  void finishArguments(std::vector<ast::Expr*>& args, ast::Signature& sig);
  ast::Expr* blockArgument(const ast::Signature& called);
  ast::Expr* binary(ast::Expr* left, Tok op, Prec prec);
  ast::Expr* subscript(ast::Expr* left, bool canAssign);

  WrenVM* vm_;
  Module* module_;
  const char* source_;
  bool semicolons_;
  ast::Arena& arena_;
  Diagnostics& diagnostics_;
  const StackRoom& room_;
  Lexer lexer_;
  Token previous_;
  Token current_;
  Token next_;
  FnState* fn_ = nullptr;
  int nesting_ = 0;  // expressions and statements being parsed, one inside the other
  bool abandoned_ = false;  // nested too deeply: the rest of the module is skipped
  bool moduleVariablesReported_ = false;
  std::vector<ast::Attribute> pendingAttributes_;
  int pendingAttributeCount_ = 0;  // runtime or not
};

}  // namespace wren
