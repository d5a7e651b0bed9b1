// Code generator: expressions.
#include "wren/compiler/codegen.h"

namespace wren {

namespace {

// Whether compiling `e` writes its destination only once, after reading everything else, so
// that it may target a live local directly.
bool writesOnceAtEnd(const ast::Expr* e) {
  switch (e->kind) {
    case ast::ExprKind::ListLit:
    case ast::ExprKind::MapLit:
    case ast::ExprKind::And:
    case ast::ExprKind::Or:
    case ast::ExprKind::Conditional: return false;
    default: return true;
  }
}

// Whether evaluating `e` may assign a local of the current function held in a register (a
// left operand read in place would then see the new value too early). The first operands of a
// chain are followed in a loop: only operands off that spine are nested in the source.
bool assignsLocal(const ast::Expr* e) {
  while (true) {
    switch (e->kind) {
      case ast::ExprKind::Assign: {
        auto* a = static_cast<const ast::AssignExpr*>(e);
        if (a->target->kind == ast::ExprKind::Var && static_cast<const ast::VarExpr*>(a->target)->ref.kind == ast::VarKind::Local) {
          return true;
        }
        e = a->value;
        break;
      }
      case ast::ExprKind::Interpolation:
        for (auto* p : static_cast<const ast::InterpolationExpr*>(e)->parts) {
          if (assignsLocal(p)) return true;
        }
        return false;
      case ast::ExprKind::ListLit:
        for (auto* p : static_cast<const ast::ListExpr*>(e)->elements) {
          if (assignsLocal(p)) return true;
        }
        return false;
      case ast::ExprKind::MapLit: {
        auto* m = static_cast<const ast::MapExpr*>(e);
        for (size_t i = 0; i < m->keys.size(); i++) {
          if (assignsLocal(m->keys[i]) || assignsLocal(m->values[i])) return true;
        }
        return false;
      }
      case ast::ExprKind::Call: {
        auto* c = static_cast<const ast::CallExpr*>(e);
        for (auto* a : c->args) {
          if (assignsLocal(a)) return true;
        }
        e = c->receiver;
        break;
      }
      case ast::ExprKind::And:
      case ast::ExprKind::Or: {
        auto* l = static_cast<const ast::LogicalExpr*>(e);
        if (assignsLocal(l->right)) return true;
        e = l->left;
        break;
      }
      case ast::ExprKind::Conditional: {
        auto* c = static_cast<const ast::ConditionalExpr*>(e);
        if (assignsLocal(c->then) || assignsLocal(c->otherwise)) return true;
        e = c->cond;
        break;
      }
      case ast::ExprKind::Field: {
        auto* f = static_cast<const ast::FieldExpr*>(e);
        if (f->self == nullptr) return false;
        e = f->self;
        break;
      }
      default: return false;
    }
  }
}

struct OperatorOps {
  Op reg;
  Op konst;  // Count when there is no constant form
  Op test;   // Count when it is no comparison
  Op testK;
};

bool operatorOps(ast::OpHint hint, OperatorOps* ops) {
  using H = ast::OpHint;
  switch (hint) {
    case H::Add: *ops = {Op::Add, Op::AddK, Op::Count, Op::Count}; return true;
    case H::Sub: *ops = {Op::Sub, Op::SubK, Op::Count, Op::Count}; return true;
    case H::Mul: *ops = {Op::Mul, Op::MulK, Op::Count, Op::Count}; return true;
    case H::Div: *ops = {Op::Div, Op::DivK, Op::Count, Op::Count}; return true;
    case H::Mod: *ops = {Op::Mod, Op::ModK, Op::Count, Op::Count}; return true;
    case H::Lt: *ops = {Op::Lt, Op::LtK, Op::TestLt, Op::TestLtK}; return true;
    case H::Le: *ops = {Op::Le, Op::LeK, Op::TestLe, Op::TestLeK}; return true;
    case H::Gt: *ops = {Op::Gt, Op::GtK, Op::TestGt, Op::TestGtK}; return true;
    case H::Ge: *ops = {Op::Ge, Op::GeK, Op::TestGe, Op::TestGeK}; return true;
    case H::Eq: *ops = {Op::Eq, Op::EqK, Op::TestEq, Op::TestEqK}; return true;
    case H::Ne: *ops = {Op::Ne, Op::NeK, Op::TestNe, Op::TestNeK}; return true;
    case H::BitAnd: *ops = {Op::BitAnd, Op::Count, Op::Count, Op::Count}; return true;
    case H::BitOr: *ops = {Op::BitOr, Op::Count, Op::Count, Op::Count}; return true;
    case H::BitXor: *ops = {Op::BitXor, Op::Count, Op::Count, Op::Count}; return true;
    case H::Shl: *ops = {Op::Shl, Op::Count, Op::Count, Op::Count}; return true;
    case H::Shr: *ops = {Op::Shr, Op::Count, Op::Count, Op::Count}; return true;
    default: return false;
  }
}

bool isBinaryOperator(const ast::CallExpr* e, OperatorOps* ops) {
  return !e->isSuper && e->sig.kind == ast::SigKind::Method && e->args.size() == 1 && operatorOps(e->hint, ops);
}

bool isUnaryOperator(const ast::CallExpr* e) {
  using H = ast::OpHint;
  return !e->isSuper && (e->hint == H::Neg || e->hint == H::Not || e->hint == H::BitNot) && e->args.empty() &&
         e->sig.kind == ast::SigKind::Getter;
}

bool isIndexGetter(const ast::CallExpr* e) {
  return !e->isSuper && e->hint == ast::OpHint::Subscript && e->args.size() == 1 && e->sig.kind == ast::SigKind::Subscript;
}

// The operand of a chain link that is evaluated first, into the register the link's own
// result then takes (the receiver of a call or operator, the left side of && and ||), or null
// when `e` is no link.
ast::Expr* firstOperand(ast::Expr* e) {
  switch (e->kind) {
    case ast::ExprKind::Call: {
      auto* c = static_cast<ast::CallExpr*>(e);
      return c->isSuper ? nullptr : c->receiver;
    }
    case ast::ExprKind::And:
    case ast::ExprKind::Or: return static_cast<ast::LogicalExpr*>(e)->left;
    default: return nullptr;
  }
}

}  // namespace

// The constant an operator's K form takes for its right operand: a number, or for == and !=
// (whose fast path compares values of any kind) a string too; -1 when it is neither.
int CodeGen::constantOperand(ast::Expr* right, ast::OpHint hint) {
  if (right->kind == ast::ExprKind::Number) {
    auto* n = static_cast<ast::NumberExpr*>(right);
    return numberConstant(n->value, &n->token);
  }
  if (right->kind == ast::ExprKind::String && (hint == ast::OpHint::Eq || hint == ast::OpHint::Ne)) {
    auto* s = static_cast<ast::StringExpr*>(right);
    return stringConstant(s->bytes, &s->token);
  }
  return -1;
}

int CodeGen::localReg(const ast::VarRef& ref) const {
  if (ref.kind != ast::VarKind::Local || ref.local->reg < 0) return -1;
  if (ref.local->captured && ref.local != fn_->ast->receiver) return -1;
  return ref.local->reg;
}

void CodeGen::loadVar(const ast::VarRef& ref, int dst, int line) {
  switch (ref.kind) {
    case ast::VarKind::Local: {
      int r = localReg(ref);
      if (r >= 0) {
        if (r != dst) emit(line, Op::Move, {dst, r});
      } else {
        emit(line, Op::GetCell, {dst, ref.local->reg});
      }
      break;
    }
    case ast::VarKind::Capture: emit(line, Op::GetCapture, {dst, ref.index}); break;
    case ast::VarKind::Module: emit(line, Op::GetModule, {dst, ref.index}); break;
  }
}

void CodeGen::storeVar(const ast::VarRef& ref, int src, int line) {
  switch (ref.kind) {
    case ast::VarKind::Local: {
      int r = localReg(ref);
      if (r >= 0) {
        if (r != src) emit(line, Op::Move, {r, src});
      } else {
        emit(line, Op::SetCell, {ref.local->reg, src});
      }
      break;
    }
    case ast::VarKind::Capture: emit(line, Op::SetCapture, {ref.index, src}); break;
    case ast::VarKind::Module: emit(line, Op::SetModule, {ref.index, src}); break;
  }
}

int CodeGen::exprReg(ast::Expr* e) {
  if (e->kind == ast::ExprKind::Var) {
    int r = localReg(static_cast<ast::VarExpr*>(e)->ref);
    if (r >= 0) return r;
  }
  int t = allocReg();
  exprTo(e, t);
  return t;
}

void CodeGen::effect(ast::Expr* e) {
  if (e->kind == ast::ExprKind::Assign) {
    assign(static_cast<ast::AssignExpr*>(e), -1);
    return;
  }
  exprTo(e, allocReg());
}

int CodeGen::selfRegister(ast::FieldExpr* e) { return e->self != nullptr ? exprReg(e->self) : allocReg(); }

void CodeGen::exprTo(ast::Expr* e, int dst) {
  int line = e->line;
  if (!roomFor(line)) return;
  switch (e->kind) {
    case ast::ExprKind::Number: {
      auto* n = static_cast<ast::NumberExpr*>(e);
      emit(line, Op::LoadConst, {dst, numberConstant(n->value, &n->token)});
      break;
    }
    case ast::ExprKind::String: {
      auto* s = static_cast<ast::StringExpr*>(e);
      emit(line, Op::LoadConst, {dst, stringConstant(s->bytes, &s->token)});
      break;
    }
    case ast::ExprKind::True: emit(line, Op::LoadTrue, {dst}); break;
    case ast::ExprKind::False: emit(line, Op::LoadFalse, {dst}); break;
    case ast::ExprKind::Null: emit(line, Op::LoadNull, {dst}); break;
    case ast::ExprKind::Interpolation: interpolation(static_cast<ast::InterpolationExpr*>(e), dst); break;
    case ast::ExprKind::ListLit: {
      auto* list = static_cast<ast::ListExpr*>(e);
      int capacity = list->elements.size() < 0xFFFF ? static_cast<int>(list->elements.size()) : 0xFFFF;
      emit(line, Op::NewList, {dst, capacity});
      for (ast::Expr* element : list->elements) {
        int level = fn_->nextReg;
        int r = exprReg(element);
        emit(element->line, Op::ListAppend, {dst, r});
        freeTo(level);
      }
      break;
    }
    case ast::ExprKind::MapLit: {
      auto* map = static_cast<ast::MapExpr*>(e);
      emit(line, Op::NewMap, {dst});
      for (size_t i = 0; i < map->keys.size(); i++) {
        int level = fn_->nextReg;
        int k = map->keys.size() > 0 && assignsLocal(map->values[i]) ? allocReg() : -1;
        if (k >= 0) {
          exprTo(map->keys[i], k);
        } else {
          k = exprReg(map->keys[i]);
        }
        int v = exprReg(map->values[i]);
        emit(map->lines[i], Op::MapInsert, {dst, k, v});
        freeTo(level);
      }
      break;
    }
    case ast::ExprKind::Var: loadVar(static_cast<ast::VarExpr*>(e)->ref, dst, line); break;
    case ast::ExprKind::Field: {
      auto* f = static_cast<ast::FieldExpr*>(e);
      if (f->direct) {
        emit(line, Op::GetOwnField, {dst, f->field});
        fieldOperandAt(fn_->code.size() - 1);
      } else {
        int level = fn_->nextReg;
        int self = selfRegister(f);
        emit(line, Op::GetField, {dst, self, f->field});
        fieldOperandAt(fn_->code.size() - 1);
        freeTo(level);
      }
      break;
    }
    case ast::ExprKind::Call:
    case ast::ExprKind::And:
    case ast::ExprKind::Or: chain(e, dst); break;
    case ast::ExprKind::Conditional: {
      auto* c = static_cast<ast::ConditionalExpr*>(e);
      int level = fn_->nextReg;
      std::vector<size_t> falseJumps;
      condJump(c->cond, falseJumps);
      freeTo(level);
      exprTo(c->then, dst);
      freeTo(level);
      size_t end = emitJump(line, Op::Jump, 0);
      for (size_t j : falseJumps) patchJump(j, lineToken(line));
      exprTo(c->otherwise, dst);
      freeTo(level);
      patchJump(end, lineToken(line));
      break;
    }
    case ast::ExprKind::Assign: assign(static_cast<ast::AssignExpr*>(e), dst); break;
    case ast::ExprKind::Fn: closure(static_cast<ast::FnExpr*>(e), dst); break;
  }
}

void CodeGen::assign(ast::AssignExpr* e, int dst) {
  int line = e->line;
  if (e->target->kind == ast::ExprKind::Var) {
    const ast::VarRef& ref = static_cast<ast::VarExpr*>(e->target)->ref;
    int local = localReg(ref);
    if (local >= 0) {
      if (writesOnceAtEnd(e->value)) {
        exprTo(e->value, local);
      } else {
        int level = fn_->nextReg;
        int r = exprReg(e->value);
        emit(line, Op::Move, {local, r});
        freeTo(level);
      }
      if (dst >= 0 && dst != local) emit(line, Op::Move, {dst, local});
      return;
    }
    int level = fn_->nextReg;
    int r = dst >= 0 ? dst : exprReg(e->value);
    if (dst >= 0) exprTo(e->value, dst);
    storeVar(ref, r, line);
    freeTo(dst >= 0 ? level : level);
    return;
  }
  if (e->target->kind != ast::ExprKind::Field) return;  // only after a reported error
  auto* f = static_cast<ast::FieldExpr*>(e->target);
  int level = fn_->nextReg;
  int r;
  if (dst >= 0) {
    exprTo(e->value, dst);
    r = dst;
  } else {
    r = exprReg(e->value);
  }
  if (f->direct) {
    emit(line, Op::SetOwnField, {f->field, r});
    fieldOperandAt(fn_->code.size() - 2);
  } else {
    int self = selfRegister(f);
    emit(line, Op::SetField, {self, f->field, r});
    fieldOperandAt(fn_->code.size() - 2);
  }
  freeTo(level);
}

bool CodeGen::operatorCall(ast::CallExpr* e, int dst) {
  OperatorOps ops{};
  if (!isBinaryOperator(e, &ops) && !isUnaryOperator(e) && !isIndexGetter(e)) return false;
  int level = fn_->nextReg;
  int a;
  if (!e->args.empty() && assignsLocal(e->args[0])) {
    a = allocReg();
    exprTo(e->receiver, a);
  } else {
    a = exprReg(e->receiver);
  }
  operatorOn(e, a, dst);
  freeTo(level);
  return true;
}

// An operator with a fast path whose left operand is in register `left`; false (nothing
// emitted) for any other call.
bool CodeGen::operatorOn(ast::CallExpr* e, int left, int dst) {
  int line = e->line;
  OperatorOps ops{};
  if (isBinaryOperator(e, &ops)) {
    ast::Expr* right = e->args[0];
    int s = site(e->sig.text(), 1);
    int k = ops.konst != Op::Count ? constantOperand(right, e->hint) : -1;
    if (k >= 0) {
      emit(line, ops.konst, {dst, left, k, s});
    } else {
      int b = exprReg(right);
      emit(line, ops.reg, {dst, left, b, s});
    }
    return true;
  }
  if (isUnaryOperator(e)) {
    Op op = e->hint == ast::OpHint::Neg ? Op::Neg : e->hint == ast::OpHint::Not ? Op::Not : Op::BitNot;
    emit(line, op, {dst, left, site(e->sig.text(), 0)});
    return true;
  }
  if (isIndexGetter(e)) {
    int b = exprReg(e->args[0]);
    emit(line, Op::GetIndex, {dst, left, b, site("[_]", 1)});
    return true;
  }
  return false;
}

void CodeGen::call(ast::CallExpr* e, int dst) {
  if (operatorCall(e, dst)) return;
  int level = fn_->nextReg;
  // The receiver and arguments go to consecutive registers; a temporary destination on top
  // of the others can hold the receiver itself.
  int base = dst == fn_->nextReg - 1 && dst >= fn_->statementBase ? dst : allocReg();
  for (size_t i = 0; i < e->args.size(); i++) allocReg();
  exprTo(e->receiver, base);
  callWith(e, base, dst);
  freeTo(level);
}

// A call whose receiver is in `base`, with registers for the arguments above it.
void CodeGen::callWith(ast::CallExpr* e, int base, int dst) {
  int argc = static_cast<int>(e->args.size());
  for (int i = 0; i < argc; i++) exprTo(e->args[i], base + 1 + i);
  int s = site(e->sig.text(), argc);
  if (e->isSuper) {
    emit(e->line, Op::SuperCall, {dst, base, s});
  } else if (e->hint == ast::OpHint::SubscriptSet && argc == 2) {
    emit(e->line, Op::SetIndex, {dst, base, s});
  } else {
    emit(e->line, Op::Call, {dst, base, s});
  }
}

// A chain (a.b.c, 1 + 2 + 3, x[0][1], a && b && c: operations whose first operand is itself
// one) is generated link by link from the innermost, in a loop: it may be as long as the
// source, far deeper than recursion on the C++ stack could follow. The intermediate results
// share one work register.
void CodeGen::chain(ast::Expr* e, int dst) {
  ast::Expr* first = firstOperand(e);
  if (first == nullptr || firstOperand(first) == nullptr) {
    link(e, dst);
    return;
  }
  std::vector<ast::Expr*> links;
  for (ast::Expr* at = e; firstOperand(at) != nullptr; at = firstOperand(at)) links.push_back(at);
  int level = fn_->nextReg;
  // A fresh temporary on top may hold the intermediate results itself; a local may not, as
  // the chain could still read it.
  int work = dst == fn_->nextReg - 1 && dst >= fn_->statementBase ? dst : allocReg();
  link(links.back(), work);
  for (size_t i = links.size() - 1; i-- > 0;) linkOn(links[i], work, i == 0 ? dst : work);
  freeTo(level);
}

// One operation, its first operand included.
void CodeGen::link(ast::Expr* e, int dst) {
  if (e->kind == ast::ExprKind::Call) {
    call(static_cast<ast::CallExpr*>(e), dst);
    return;
  }
  exprTo(static_cast<ast::LogicalExpr*>(e)->left, dst);
  linkOn(e, dst, dst);
}

// One operation whose first operand's value is in `work`.
void CodeGen::linkOn(ast::Expr* e, int work, int dst) {
  int line = e->line;
  int level = fn_->nextReg;
  if (e->kind != ast::ExprKind::Call) {
    auto* l = static_cast<ast::LogicalExpr*>(e);
    size_t skip = emitJump(line, e->kind == ast::ExprKind::And ? Op::JumpIfFalse : Op::JumpIfTrue, work);
    exprTo(l->right, work);
    freeTo(level);
    patchJump(skip, lineToken(line));
    if (dst != work) emit(line, Op::Move, {dst, work});
    return;
  }
  auto* c = static_cast<ast::CallExpr*>(e);
  if (!operatorOn(c, work, dst)) {
    // The receiver and arguments go to consecutive registers.
    int base = work;
    if (base != fn_->nextReg - 1) {
      base = allocReg();
      emit(line, Op::Move, {base, work});
    }
    for (size_t i = 0; i < c->args.size(); i++) allocReg();
    callWith(c, base, dst);
  }
  freeTo(level);
}

void CodeGen::condJump(ast::Expr* e, std::vector<size_t>& falseJumps) {
  // a && b && c (built left-nested): every operand in turn jumps to the false target.
  std::vector<ast::Expr*> rest;
  while (e->kind == ast::ExprKind::And) {
    auto* l = static_cast<ast::LogicalExpr*>(e);
    rest.push_back(l->right);
    e = l->left;
  }
  int level = fn_->nextReg;
  testJump(e, falseJumps);
  for (size_t i = rest.size(); i-- > 0;) {
    freeTo(level);
    if (rest[i]->kind == ast::ExprKind::And) {
      condJump(rest[i], falseJumps);
    } else {
      testJump(rest[i], falseJumps);
    }
  }
}

void CodeGen::testJump(ast::Expr* e, std::vector<size_t>& falseJumps) {
  OperatorOps ops{};
  if (e->kind == ast::ExprKind::Call && isBinaryOperator(static_cast<ast::CallExpr*>(e), &ops) && ops.test != Op::Count) {
    auto* c = static_cast<ast::CallExpr*>(e);
    ast::Expr* right = c->args[0];
    int a;
    if (assignsLocal(right)) {
      a = allocReg();
      exprTo(c->receiver, a);
    } else {
      a = exprReg(c->receiver);
    }
    int s = site(c->sig.text(), 1);
    int scratch;
    int k = constantOperand(right, c->hint);
    if (k >= 0) {
      scratch = allocReg();
      emit(e->line, ops.testK, {scratch, a, k, s});
    } else {
      int b = exprReg(right);
      scratch = allocReg();
      emit(e->line, ops.test, {scratch, a, b, s});
    }
    falseJumps.push_back(emitJump(e->line, Op::JumpIfFalse, scratch));
    return;
  }
  int r = exprReg(e);
  falseJumps.push_back(emitJump(e->line, Op::JumpIfFalse, r));
}

void CodeGen::interpolation(ast::InterpolationExpr* e, int dst) {
  int level = fn_->nextReg;
  int count = static_cast<int>(e->parts.size());
  int base = allocReg();
  for (int i = 1; i < count; i++) allocReg();
  // Every part is evaluated before any is converted, as if they were joined from a list.
  for (int i = 0; i < count; i++) exprTo(e->parts[i], base + i);
  for (int i = 1; i < count; i += 2) emit(e->line, Op::ToStr, {base + i, base + i, site("toString", 0)});
  emit(e->line, Op::Concat, {dst, base, count});
  freeTo(level);
}

void CodeGen::closure(ast::FnExpr* e, int dst) {
  Proto* proto = function(e->fn, false);
  fn_->protos.push_back(proto);
  emit(e->line, Op::Closure, {dst, static_cast<int>(fn_->protos.size() - 1)});
}

}  // namespace wren
