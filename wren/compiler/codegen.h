// Turns a resolved syntax tree into register code (see opcodes.h).
//
// Registers are handed out like a stack: a local keeps the register it got at its
// definition until its block ends, and an expression's temporaries are released when the
// statement ends. A local that an inner function captures lives in a heap cell from its
// definition on (the register holds the cell), so closures need no fix-up when a scope ends
// and every loop iteration gets its own variable. Operands that are plain locals or number
// constants are used in place, without a copy. Recursion follows the nesting of the source
// (checked against the stack by the parser and here); a chain of operations, each the first
// operand of the next, is generated in a loop.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "wren/compiler/opcodes.h"
#include "wren/runtime/vm.h"
#include "wren/syntax/ast.h"
#include "wren/syntax/diagnostics.h"
#include "wren/syntax/stackroom.h"

namespace wren {

// Limits of what one function may hold, from the widths of the operands that name them.
constexpr size_t kMaxConstants = 65536;
constexpr size_t kMaxFunctions = 65536;  // closures and methods defined in it
constexpr size_t kMaxClasses = 65536;
constexpr size_t kMaxSites = 65536;
constexpr size_t kMaxMethods = 65536;  // of one class
// 0xFFFF names no register, and a frame's size (registers and scratch) is 16 bits too.
constexpr int kMaxRegisters = 0xFFFF - kScratchRegs;

// A stand-in token for errors found where the tree kept only a line.
Token lineToken(int line);

class CodeGen {
public:
  CodeGen(WrenVM* vm, Module* module, Diagnostics& diagnostics, const char* source, const StackRoom& room);

  // Compiles a function and everything nested in it. The result is rooted in the VM's
  // compile roots until the caller releases them.
  Proto* compile(ast::Function* fn);

private:
  struct Loop {
    size_t start;                   // where `continue` jumps back to (while loops)
    std::vector<size_t> breaks;
    std::vector<size_t> continues;  // forward jumps to the step (for loops)
    bool stepsAtEnd;
    Loop* outer;
  };

  struct ClassBuild {
    ClassTemplate header;
    std::vector<MethodTemplate> methods;
  };

  struct FnBuild {
    ast::Function* ast = nullptr;
    FnBuild* parent = nullptr;
    std::vector<uint16_t> code;
    std::vector<Value> consts;
    std::unordered_map<uint64_t, uint32_t> numberConsts;
    std::unordered_map<std::string, uint32_t> stringConsts;
    std::vector<Proto*> protos;
    std::vector<CallSite> sites;
    std::unordered_map<uint64_t, uint32_t> sharedSites;  // per method, in a function of very many calls
    bool tooManySites = false;
    std::vector<LineMark> lines;
    std::vector<uint32_t> fieldOperands;
    std::vector<ClassBuild> classes;
    int nextReg = 0;
    int maxReg = 0;
    int statementBase = 0;  // registers below hold live locals
    Loop* loop = nullptr;
    bool tooManyConstants = false;
  };

  // Functions.
  Proto* function(ast::Function* fn, bool isMethod);
  Proto* finish(FnBuild& build, bool isMethod);

  // Emission.
  void emit(int line, Op op, std::initializer_list<int> operands);
  size_t emitJump(int line, Op op, int test);  // returns where the offset goes
  void patchJump(size_t at, const Token& where);
  void emitLoop(int line, size_t start, const Token& where);
  void fieldOperandAt(size_t offset) { fn_->fieldOperands.push_back(static_cast<uint32_t>(offset)); }
  int constant(Value v, const Token* where);
  int numberConstant(double d, const Token* where);
  int stringConstant(std::string_view bytes, const Token* where);
  int site(const std::string& signature, int argc);
  int allocReg();
  void freeTo(int level) { fn_->nextReg = level; }
  void error(const Token& where, const std::string& message);
  // Whether the stack has room for one more level of nesting; reports once when not.
  bool roomFor(int line);
  void checkLimits(const FnBuild& build);

  // Statements.
  void statements(const std::vector<ast::Stmt*>& body);
  void statement(ast::Stmt* s);
  void varStatement(ast::VarStmt* s);
  void ifStatement(ast::IfStmt* s);
  void whileStatement(ast::WhileStmt* s);
  void forStatement(ast::ForStmt* s);
  void jumpStatement(ast::Stmt* s);
  void returnStatement(ast::ReturnStmt* s);
  void importStatement(ast::ImportStmt* s);
  void classStatement(ast::ClassStmt* s);
  void bindLocal(ast::Local* local, int reg, int line);
  void storeVar(const ast::VarRef& ref, int src, int line);

  // Expressions.
  void exprTo(ast::Expr* e, int dst);
  int exprReg(ast::Expr* e);
  void effect(ast::Expr* e);
  void condJump(ast::Expr* e, std::vector<size_t>& falseJumps);
  void testJump(ast::Expr* e, std::vector<size_t>& falseJumps);
  void loadVar(const ast::VarRef& ref, int dst, int line);
  int localReg(const ast::VarRef& ref) const;  // register of a plain local, or -1
  void assign(ast::AssignExpr* e, int dst);
  void chain(ast::Expr* e, int dst);
  void link(ast::Expr* e, int dst);
  void linkOn(ast::Expr* e, int work, int dst);
  void call(ast::CallExpr* e, int dst);
  void callWith(ast::CallExpr* e, int base, int dst);
  bool operatorCall(ast::CallExpr* e, int dst);
  bool operatorOn(ast::CallExpr* e, int left, int dst);
  int constantOperand(ast::Expr* right, ast::OpHint hint);
  void interpolation(ast::InterpolationExpr* e, int dst);
  void closure(ast::FnExpr* e, int dst);
  int selfRegister(ast::FieldExpr* e);
  Value attributeMap(const std::vector<ast::Attribute>& attributes);

  WrenVM* vm_;
  Module* module_;
  Diagnostics& diagnostics_;
  const char* source_;
  const StackRoom& room_;
  bool tooDeep_ = false;
  FnBuild* fn_ = nullptr;
};

}  // namespace wren
