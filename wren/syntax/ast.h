// The syntax tree the parser builds and the code generator walks.
//
// Names are already resolved when a node is made (the grammar needs it: `foo(1)` is a call
// when `foo` is not a variable in scope), so a variable reference says whether it is a local
// of its own function, a captured local of an enclosing function, or a module variable.
// Nodes live in an arena owned by the compilation and are never freed one by one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wren/syntax/token.h"

namespace wren::ast {

struct Function;
struct ClassDecl;

// A local variable, parameter or hidden loop variable.
struct Local {
  std::string_view name;
  Function* owner = nullptr;
  bool captured = false;  // an inner function refers to it: it lives in a heap cell
  int reg = -1;           // register, assigned by the code generator
  int cellReg = -1;       // register holding its cell when captured (the receiver keeps its value in 0)
  bool pastLimit = false; // declared past the function's limit (reported there, not again where used)
};

enum class SigKind : uint8_t { Method, Getter, Setter, Subscript, SubscriptSetter, Initializer };

struct Signature {
  std::string name;
  SigKind kind = SigKind::Getter;
  int arity = 0;

  // "name(_,_)", "name", "name=(_)", "[_]", "[_]=(_)", "init name(_)".
  std::string text() const;
};

enum class VarKind : uint8_t { Local, Capture, Module };

// Where a name lives, as seen from the function that uses it.
struct VarRef {
  VarKind kind = VarKind::Module;
  Local* local = nullptr;  // Local and Capture
  int index = 0;           // Capture: capture number; Module: variable number
};

// Fast paths the code generator may use for an operator call.
enum class OpHint : uint8_t {
  None, Add, Sub, Mul, Div, Mod, Lt, Le, Gt, Ge, Eq, Ne, Neg, Not,
  BitAnd, BitOr, BitXor, Shl, Shr, BitNot, Subscript, SubscriptSet,
};

enum class ExprKind : uint8_t {
  Number, String, Interpolation, True, False, Null, ListLit, MapLit,
  Var, Field, Call, And, Or, Conditional, Assign, Fn,
};

struct Expr {
  ExprKind kind;
  int line;  // line of the last token of the expression
  explicit Expr(ExprKind k, int l) : kind(k), line(l) {}
};

struct NumberExpr : Expr {
  double value;
  Token token;
  NumberExpr(int line, double v, const Token& t) : Expr(ExprKind::Number, line), value(v), token(t) {}
};

struct StringExpr : Expr {
  std::string_view bytes;
  Token token;
  StringExpr(int line, std::string_view b, const Token& t) : Expr(ExprKind::String, line), bytes(b), token(t) {}
};

// "a %(x) b": parts alternate between strings (possibly empty) and expressions.
struct InterpolationExpr : Expr {
  std::vector<Expr*> parts;
  explicit InterpolationExpr(int line) : Expr(ExprKind::Interpolation, line) {}
};

struct ListExpr : Expr {
  std::vector<Expr*> elements;
  explicit ListExpr(int line) : Expr(ExprKind::ListLit, line) {}
};

struct MapExpr : Expr {
  std::vector<Expr*> keys;
  std::vector<Expr*> values;
  std::vector<int> lines;  // line of each entry (where an invalid key is reported)
  explicit MapExpr(int line) : Expr(ExprKind::MapLit, line) {}
};

struct VarExpr : Expr {
  VarRef ref;
  VarExpr(int line, const VarRef& r) : Expr(ExprKind::Var, line), ref(r) {}
};

// An instance field of `self` (the method's receiver, possibly captured).
struct FieldExpr : Expr {
  int field;
  Expr* self;
  bool direct;  // used directly in the method (not from a function inside it)
  FieldExpr(int line, int f, Expr* s, bool d) : Expr(ExprKind::Field, line), field(f), self(s), direct(d) {}
};

struct CallExpr : Expr {
  Expr* receiver;  // `this` for calls on self and super calls
  Signature sig;
  std::vector<Expr*> args;  // a block argument is the last one
  bool isSuper = false;
  OpHint hint = OpHint::None;
  CallExpr(int line, Expr* r, Signature s) : Expr(ExprKind::Call, line), receiver(r), sig(std::move(s)) {}
};

struct LogicalExpr : Expr {
  Expr* left;
  Expr* right;
  LogicalExpr(ExprKind k, int line, Expr* l, Expr* r) : Expr(k, line), left(l), right(r) {}
};

struct ConditionalExpr : Expr {
  Expr* cond;
  Expr* then;
  Expr* otherwise;
  ConditionalExpr(int line, Expr* c, Expr* t, Expr* o) : Expr(ExprKind::Conditional, line), cond(c), then(t), otherwise(o) {}
};

// Assignment to a variable (Var) or field (Field) target.
struct AssignExpr : Expr {
  Expr* target;
  Expr* value;
  AssignExpr(int line, Expr* t, Expr* v) : Expr(ExprKind::Assign, line), target(t), value(v) {}
};

struct FnExpr : Expr {
  Function* fn;
  FnExpr(int line, Function* f) : Expr(ExprKind::Fn, line), fn(f) {}
};

enum class StmtKind : uint8_t { Expr, Var, Block, If, While, For, Break, Continue, Return, Class, Import };

struct Stmt {
  StmtKind kind;
  int line;
  Stmt(StmtKind k, int l) : kind(k), line(l) {}
};

struct ExprStmt : Stmt {
  Expr* expr;
  ExprStmt(int line, Expr* e) : Stmt(StmtKind::Expr, line), expr(e) {}
};

// A variable definition; the target is a new local or a module variable.
struct VarStmt : Stmt {
  VarRef target;
  Expr* init;
  VarStmt(int line, const VarRef& t, Expr* i) : Stmt(StmtKind::Var, line), target(t), init(i) {}
};

struct BlockStmt : Stmt {
  std::vector<Stmt*> body;
  explicit BlockStmt(int line) : Stmt(StmtKind::Block, line) {}
};

struct IfStmt : Stmt {
  Expr* cond;
  Stmt* then;
  Stmt* otherwise;  // may be null
  Token jumpToken;  // where a jump over the branch that is too long is reported
  Token elseToken;
  IfStmt(int line, Expr* c) : Stmt(StmtKind::If, line), cond(c), then(nullptr), otherwise(nullptr) {}
};

struct WhileStmt : Stmt {
  Expr* cond;
  Stmt* body;
  Token endToken;  // last token of the body: a loop too long is reported there
  WhileStmt(int line, Expr* c) : Stmt(StmtKind::While, line), cond(c), body(nullptr) {}
};

struct ForStmt : Stmt {
  Local* sequence;
  Local* iterator;
  Local* variable;
  Expr* seqExpr;
  Stmt* body;
  int headerLine;  // where the iteration protocol calls are reported
  Token endToken;
  ForStmt(int line) : Stmt(StmtKind::For, line), sequence(nullptr), iterator(nullptr), variable(nullptr),
                      seqExpr(nullptr), body(nullptr), headerLine(line) {}
};

struct JumpStmt : Stmt {  // break or continue
  Token token;
  JumpStmt(StmtKind k, const Token& t) : Stmt(k, t.line), token(t) {}
};

struct ReturnStmt : Stmt {
  Expr* value;  // null: `this` from an initializer, otherwise null
  ReturnStmt(int line, Expr* v) : Stmt(StmtKind::Return, line), value(v) {}
};

struct ClassStmt : Stmt {
  ClassDecl* decl;
  ClassStmt(int line, ClassDecl* d) : Stmt(StmtKind::Class, line), decl(d) {}
};

struct ImportStmt : Stmt {
  std::string_view module;
  struct Binding {
    std::string_view source;  // variable of the imported module
    VarRef target;
    int line;
  };
  std::vector<Binding> bindings;
  ImportStmt(int line, std::string_view m) : Stmt(StmtKind::Import, line), module(m) {}
};

// A captured variable of a function: a local of the directly enclosing function, or one of
// the enclosing function's own captures.
struct Capture {
  Local* local;
  bool fromParentLocal;
  int parentIndex;  // capture number in the parent when !fromParentLocal
};

struct Function {
  Function* enclosing = nullptr;
  std::string name;  // for stack traces
  int arity = 0;
  Local* receiver = nullptr;  // register 0: `this` of a method, or the function itself
  std::vector<Local*> params;
  std::vector<Stmt*> body;
  Expr* exprBody = nullptr;  // a one-line `{ expression }` body
  std::vector<Capture> captures;
  bool isMethod = false;
  bool isStatic = false;
  bool isInitializer = false;
  bool isModule = false;
  int endLine = 1;  // line of the closing brace (the implicit return)
  int sites = 0;    // call sites its own code needs at most (calls, loop steps, interpolated parts)
  bool tooManyLocals = false;  // reported by the parser: its registers' limit is not reported again
};

// One `group`/`key`/`value` of a runtime attribute (`#!`); group is empty for none.
struct Attribute {
  bool hasGroup = false;
  std::string group;
  std::string key;
  enum class ValueKind : uint8_t { Null, True, False, Number, String } kind = ValueKind::Null;
  double number = 0;
  std::string text;
};

struct MethodDecl {
  Signature sig;
  std::string fullName;  // signature text, also the stack trace name
  bool isStatic = false;
  bool isForeign = false;
  Function* fn = nullptr;  // null for a foreign method
  int line = 1;            // constructors: line of the metaclass constructor
  std::vector<Attribute> attributes;
  // A body that only reads or writes one field (compiled to a frameless accessor).
  enum class Shape : uint8_t { Plain, FieldGetter, FieldSetter } shape = Shape::Plain;
  int shapeField = 0;
};

struct ClassDecl {
  std::string name;
  VarRef target;
  Expr* superclass = nullptr;  // null: Object
  bool isForeign = false;
  std::vector<std::string> fields;
  std::vector<Local*> staticFields;  // hidden locals of the enclosing function
  std::vector<MethodDecl> methods;
  std::vector<Attribute> attributes;
  bool hasMethodAttributes = false;
  int line = 1;
};

// Owns every node of one compilation.
class Arena {
public:
  template <typename T, typename... Args>
  T* make(Args&&... args) {
    auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    T* node = &holder->value;
    nodes_.push_back(std::move(holder));
    return node;
  }

private:
  struct Base {
    virtual ~Base() = default;
  };
  template <typename T>
  struct Holder : Base {
    template <typename... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  std::vector<std::unique_ptr<Base>> nodes_;
};

}  // namespace wren::ast
