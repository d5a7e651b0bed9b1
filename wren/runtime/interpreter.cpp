// The interpreter loop.
//
// Dispatch is a computed goto on 16-bit op codes. The current frame's registers, constants,
// call sites and module variables are held in locals and reloaded whenever the frame
// changes. Every method call goes through one path: look the method up through the call
// site's cache (class pointer compare, then the class's table), then run it by kind: a native
// in place, a field accessor without a frame, or a closure in a new frame whose registers
// start at the receiver. A call's result is written through the caller's destination pointer,
// so no copy follows the return.
//
// Natives that change fibers return Outcome::Switch; the loop then parks the calling fiber
// (remembering where its call's result goes) and resumes the new one. A runtime error walks
// up the chain of calling fibers to the nearest `try`, or ends the run with a stack trace.
#include "wren/runtime/interpreter.h"

#include <cmath>
#include <cstring>

#include "wren/compiler/opcodes.h"
#include "wren/runtime/functions.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/lists.h"
#include "wren/runtime/strings.h"
#include "wren/runtime/table.h"

namespace wren {

namespace {

// Bitwise operators work on the low 32 bits of the integer part; numbers far outside the
// 64-bit range (and NaN, infinities) count as 0.
inline uint32_t bits32(double d) {
  // NaN fails both comparisons, so the negated test also catches it, and the bounds keep the cast
  // to int64_t defined. For example, 5.7 gives 5, and -1.0 becomes int64 -1 and then uint32
  // 4294967295.
  if (!(d > -9.2e18 && d < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(d));
}

// Equality without a call for receivers whose `==` no script can change.
inline bool quickEquals(Value l, Value r, bool* result) {
  // Returns true when the answer is settled here, with it in *result. Returns false only for an
  // object receiver that is not a string, and then the caller must call `==` through the site. For
  // example, 1 == "1" settles to false because the right side is not a number.
  if (l.isNum()) {
    *result = r.isNum() && l.asNum() == r.asNum();
    return true;
  }
  // Values that are not objects compare by identity through same(), with no method lookup.
  if (!l.isObject()) {
    *result = l.same(r);
    return true;
  }
  if (l.asObject()->kind == Kind::String) {
    *result = isKind(r, Kind::String) && stringsEqual(as<String>(l), as<String>(r));
    return true;
  }
  return false;
}

// Range.iterate without a call: false (as Value) ends the loop.
inline bool rangeStep(const Range* r, Value iter, Value* next) {
  // Returns false only for a non-number iterator, so that the caller falls back to calling
  // iterate. For 1..3 the trace is null→1, 1→2, 2→3, 3→4>3→false. For 1...3 it is 2→3, and 3
  // equals `to` in a non-inclusive range, so the result is false. For 2..2 it is null→2, then the
  // descending branch gives 1<2, so false. An exclusive range with from == to yields nothing at
  // all.
  if (r->from == r->to && !r->inclusive) {
    *next = Value::falseValue();
    return true;
  }
  if (iter.isNull()) {
    *next = Value::num(r->from);
    return true;
  }
  if (!iter.isNum()) return false;
  double i = iter.asNum();
  if (r->from < r->to) {
    i++;
    if (i > r->to) {
      *next = Value::falseValue();
      return true;
    }
  } else {
    i--;
    if (i < r->to) {
      *next = Value::falseValue();
      return true;
    }
  }
  *next = !r->inclusive && i == r->to ? Value::falseValue() : Value::num(i);
  return true;
}

// A whole-number index from a value, or false.
inline bool wholeIndex(Value v, int64_t* out) {
  // Accepts a number only if it lies within the bounds and survives a round trip through int64_t.
  // For example, 3.0 gives 3, while 2.5 casts to 2 and 2.0 != 2.5, so it is rejected.
  if (!v.isNum()) return false;
  double d = v.asNum();
  if (!(d >= -4294967296.0 && d <= 4294967296.0)) return false;
  auto i = static_cast<int64_t>(d);
  if (static_cast<double>(i) != d) return false;
  *out = i;
  return true;
}

// A fiber that has finished or failed can never run again: it keeps nothing alive (the next
// collection clears what lay on its stack), except the host's slots when they live on it.
void releaseStack(WrenVM* vm, Fiber* fiber) {
  fiber->frameCount = 0;
  // For the host's fiber, the top stays just above the host's slots, so those slots remain below
  // the top and are kept through collections.
  fiber->stackTop = fiber == vm->apiFiber ? vm->apiSlots + vm->apiSlotCount : fiber->stack;
}

void resume(Fiber* fiber, Value value) {
  // A fresh fiber gets the value as its first argument, in register 1 just above register 0. The
  // value is dropped when the entry takes no parameters.
  if (fiber->state == FiberState::Fresh) {
    fiber->state = FiberState::Active;
    if (fiber->entry != nullptr && fiber->entry->proto->arity >= 1) fiber->stack[1] = value;
    return;
  }
  fiber->state = FiberState::Active;
  // Otherwise the value lands where the suspended call's result belongs, as recorded by on_switch.
  // The slot is cleared so that a later resume cannot write through it again.
  if (fiber->resumeSlot != nullptr) *fiber->resumeSlot = value;
  fiber->resumeSlot = nullptr;
}

// Runs a foreign method or allocator with `count` values from `args` as the host's slots.
void callHost(WrenVM* vm, Fiber* fiber, WrenForeignMethodFn fn, Value* args, int count) {
  // The previous host state is saved and restored around fn, so a host call made while another is
  // in progress hands the outer call's slots back unchanged.
  Fiber* savedFiber = vm->apiFiber;
  Value* savedSlots = vm->apiSlots;
  int savedCount = vm->apiSlotCount;
  bool savedInForeign = vm->inForeignCall;
  vm->apiFiber = fiber;
  vm->apiSlots = args;
  vm->apiSlotCount = count;
  vm->inForeignCall = true;
  fn(vm);
  vm->apiFiber = savedFiber;
  vm->apiSlots = savedSlots;
  vm->apiSlotCount = savedCount;
  vm->inForeignCall = savedInForeign;
}

}  // namespace

// Natives call this to pick the fiber to run next. A null next hands control back to the host in
// on_switch, and switchValue is cleared there.
Outcome switchTo(WrenVM* vm, Fiber* next, Value value) {
  vm->fiber = next;
  vm->switchValue = value;
  return Outcome::Switch;
}

// Returns true when no fiber is left to run, after a finish or a hand-back to the host. Returns
// false after an uncaught error has been reported.
bool runFibers(WrenVM* vm) {
  Fiber* fiber = vm->fiber;
  Frame* frame;
  const uint16_t* pc;
  Value* R;
  const Value* K;
  CallSite* sites;
  Value* mvars;
  Closure* closure;
  Value* top;  // first scratch register, right above the frame

  // The call in progress.
  Value* args = nullptr;
  // Each op that reaches do_call sets args, dst, site and lookup first. Before push_frame, callee,
  // argc and callFlags must also be set; do_call sets them, and op_Import sets them itself.
  Value* dst = nullptr;
  CallSite* site = nullptr;
  const Method* method = nullptr;
  Class* lookup = nullptr;
  int argc = 0;
  Closure* callee = nullptr;
  uint32_t callFlags = 0;
  Value result;

  // Built from the same op list as the op codes, so each label's index equals its op code's value.
  static const void* const kDispatch[] = {
#define WREN_OP_LABEL(name, operands, layout) &&op_##name,
      WREN_OPCODES(WREN_OP_LABEL)
#undef WREN_OP_LABEL
  };

  // After a return to a caller in the same fiber (the stack only shrinks).
#define RESUME_CALLER()                                                \
  do {                                                                 \
    frame = &fiber->frames[fiber->frameCount - 1];                     \
    pc = frame->pc;                                                    \
    R = frame->base;                                                   \
    closure = frame->closure;                                          \
    Proto* p_ = closure->proto;                                        \
    K = p_->consts;                                                    \
    sites = p_->sites;                                                 \
    mvars = p_->module != nullptr ? p_->module->vars : nullptr;        \
    top = R + p_->maxRegs;                                             \
    fiber->stackTop = R + p_->frameSize;                               \
  } while (0)
  // Makes the fiber's top frame the current one.
#define LOAD_FRAME()                                                                \
  do {                                                                              \
    RESUME_CALLER();                                                                \
    if (fiber->stackTop > fiber->highWater) fiber->highWater = fiber->stackTop;     \
  } while (0)
// Reads the op code and leaves pc on its first operand, which is why every handler indexes its
// operands from pc[0].
#define DISPATCH() goto* kDispatch[*pc++]
// Handlers call this before anything that can fail, allocate or switch frames, so the frame
// records where the op is.
#define SAVE_PC() (frame->pc = pc)

  // The fiber must already have at least one frame: its entry or a resumed call.
  LOAD_FRAME();
  DISPATCH();

op_Move:
  R[pc[0]] = R[pc[1]];
  pc += 2;
  DISPATCH();
op_LoadConst:
  R[pc[0]] = K[pc[1]];
  pc += 2;
  DISPATCH();
op_LoadNull:
  R[pc[0]] = Value::null();
  pc += 1;
  DISPATCH();
op_LoadTrue:
  R[pc[0]] = Value::trueValue();
  pc += 1;
  DISPATCH();
op_LoadFalse:
  R[pc[0]] = Value::falseValue();
  pc += 1;
  DISPATCH();
op_GetModule:
  R[pc[0]] = mvars[pc[1]];
  pc += 2;
  DISPATCH();
op_SetModule:
  mvars[pc[0]] = R[pc[1]];
  pc += 2;
  DISPATCH();
// pc is advanced before SAVE_PC so the saved position lies past this op. The operands are then
// read back at negative offsets.
op_NewCell: {
  pc += 2;
  SAVE_PC();
  Cell* cell = newCell(vm, R[pc[-1]]);
  R[pc[-2]] = objectValue(cell);
  DISPATCH();
}
op_GetCell:
  R[pc[0]] = as<Cell>(R[pc[1]])->value;
  pc += 2;
  DISPATCH();
op_SetCell:
  as<Cell>(R[pc[0]])->value = R[pc[1]];
  pc += 2;
  DISPATCH();
op_GetCapture:
  // Captures are cells shared with the frame that created them, so writes made through either side
  // are seen by both.
  R[pc[0]] = closure->captures()[pc[1]]->value;
  pc += 2;
  DISPATCH();
op_SetCapture:
  closure->captures()[pc[0]]->value = R[pc[1]];
  pc += 2;
  DISPATCH();
op_GetOwnField:
  // Registers start at the receiver, so R[0] is `this` inside a method.
  R[pc[0]] = as<Instance>(R[0])->fields()[pc[1]];
  pc += 2;
  DISPATCH();
op_SetOwnField:
  as<Instance>(R[0])->fields()[pc[0]] = R[pc[1]];
  pc += 2;
  DISPATCH();
op_GetField:
  R[pc[0]] = as<Instance>(R[pc[1]])->fields()[pc[2]];
  pc += 3;
  DISPATCH();
op_SetField:
  as<Instance>(R[pc[0]])->fields()[pc[1]] = R[pc[2]];
  pc += 3;
  DISPATCH();
op_Jump:
  // The offset counts from just past the operand. An offset of 5 at an op code at p lands at
  // p+2+5.
  pc += 1 + pc[0];
  DISPATCH();
op_JumpBack: {
  uint16_t distance = pc[0];
  pc += 1;
  // Every backward jump costs a step, so an endless loop ends at the step limit instead of running
  // forever.
  if (--vm->stepsLeft < 0) {
    SAVE_PC();
    failText(vm, "Step limit exceeded.");
    goto on_error;
  }
  pc -= distance;
  DISPATCH();
}
op_JumpIfFalse: {
  Value v = R[pc[0]];
  uint16_t offset = pc[1];
  pc += 2;
  // Like the jump above, the offset counts from past both operands.
  if (v.isFalsy()) pc += offset;
  DISPATCH();
}
op_JumpIfTrue: {
  Value v = R[pc[0]];
  uint16_t offset = pc[1];
  pc += 2;
  if (v.isTruthy()) pc += offset;
  DISPATCH();
}

  // Operators: the fast path on numbers, otherwise a call through the site.
#define BINARY_SLOW(leftValue, rightValue) \
  args = top;                              \
  args[0] = leftValue;                     \
  args[1] = rightValue;                    \
  dst = &R[pc[0]];                         \
  site = &sites[pc[3]];                    \
  pc += 4;                                 \
  lookup = classOf(vm, args[0]);           \
  goto do_call

// Each use defines two labels: registers on both sides, and a K form whose right side is a number
// constant. The layout is target, left, right, call site, which is 4 units. When either side is
// not a number, the operands go to the scratch registers at `top` and the operator is called as a
// method on the left value's class.
#define NUMBER_OP(name, expr)                   \
  op_##name: {                                  \
    Value l = R[pc[1]];                         \
    Value r = R[pc[2]];                         \
    if (l.isNum() && r.isNum()) {               \
      double a = l.asNum();                     \
      double b = r.asNum();                     \
      R[pc[0]] = expr;                          \
      pc += 4;                                  \
      DISPATCH();                               \
    }                                           \
    BINARY_SLOW(l, r);                          \
  }                                             \
  op_##name##K: {                               \
    Value l = R[pc[1]];                         \
    if (l.isNum()) {                            \
      double a = l.asNum();                     \
      double b = K[pc[2]].asNum();              \
      R[pc[0]] = expr;                          \
      pc += 4;                                  \
      DISPATCH();                               \
    }                                           \
    BINARY_SLOW(l, K[pc[2]]);                   \
  }

  // Mod uses fmod, so the sign follows the dividend: -7 % 3 gives -1. Division by zero follows
  // IEEE rules, so 1 / 0 gives infinity with no error.
  NUMBER_OP(Add, Value::num(a + b))
  NUMBER_OP(Sub, Value::num(a - b))
  NUMBER_OP(Mul, Value::num(a * b))
  NUMBER_OP(Div, Value::num(a / b))
  NUMBER_OP(Mod, Value::num(std::fmod(a, b)))
  NUMBER_OP(Lt, Value::boolean(a < b))
  NUMBER_OP(Le, Value::boolean(a <= b))
  NUMBER_OP(Gt, Value::boolean(a > b))
  NUMBER_OP(Ge, Value::boolean(a >= b))
#undef NUMBER_OP

op_Eq: {
  Value l = R[pc[1]];
  Value r = R[pc[2]];
  bool equal;
  if (quickEquals(l, r, &equal)) {
    R[pc[0]] = Value::boolean(equal);
    pc += 4;
    DISPATCH();
  }
  BINARY_SLOW(l, r);
}
op_EqK: {
  Value l = R[pc[1]];
  bool equal;
  if (quickEquals(l, K[pc[2]], &equal)) {
    R[pc[0]] = Value::boolean(equal);
    pc += 4;
    DISPATCH();
  }
  BINARY_SLOW(l, K[pc[2]]);
}
// The fast path negates the settled equality. The slow path calls this site's method and stores
// its result as it is.
op_Ne: {
  Value l = R[pc[1]];
  Value r = R[pc[2]];
  bool equal;
  if (quickEquals(l, r, &equal)) {
    R[pc[0]] = Value::boolean(!equal);
    pc += 4;
    DISPATCH();
  }
  BINARY_SLOW(l, r);
}
op_NeK: {
  Value l = R[pc[1]];
  bool equal;
  if (quickEquals(l, K[pc[2]], &equal)) {
    R[pc[0]] = Value::boolean(!equal);
    pc += 4;
    DISPATCH();
  }
  BINARY_SLOW(l, K[pc[2]]);
}

  // Compare and branch: a JumpIfFalse on the scratch register follows. The fast path takes
  // the branch itself; the slow path leaves the call's result for the JumpIfFalse.
#define BRANCH_ON(condition)                         \
  do {                                               \
    bool taken = (condition);                        \
    pc += 4;                                         \
    if (taken) {                                     \
      pc += 3;                                       \
    } else {                                         \
      pc += 3 + pc[2];                               \
    }                                                \
    DISPATCH();                                      \
  } while (0)

// Each use defines a register form and a K form. BRANCH_ON skips the 4 operand units and lands on
// the JumpIfFalse, whose layout is op, register, offset. It then either steps over all 3 units or
// adds the offset, just as the JumpIfFalse would. The slow path writes the call's result into
// R[pc[0]] and returns to that JumpIfFalse, which tests the result.
#define TEST_OP(name, op)                      \
  op_Test##name: {                             \
    Value l = R[pc[1]];                        \
    Value r = R[pc[2]];                        \
    if (l.isNum() && r.isNum()) {              \
      BRANCH_ON(l.asNum() op r.asNum());       \
    }                                          \
    BINARY_SLOW(l, r);                         \
  }                                            \
  op_Test##name##K: {                          \
    Value l = R[pc[1]];                        \
    if (l.isNum()) {                           \
      BRANCH_ON(l.asNum() op K[pc[2]].asNum()); \
    }                                          \
    BINARY_SLOW(l, K[pc[2]]);                  \
  }

  TEST_OP(Lt, <)
  TEST_OP(Le, <=)
  TEST_OP(Gt, >)
  TEST_OP(Ge, >=)
#undef TEST_OP

op_TestEq: {
  Value l = R[pc[1]];
  Value r = R[pc[2]];
  bool equal;
  if (quickEquals(l, r, &equal)) BRANCH_ON(equal);
  BINARY_SLOW(l, r);
}
op_TestEqK: {
  Value l = R[pc[1]];
  bool equal;
  if (quickEquals(l, K[pc[2]], &equal)) BRANCH_ON(equal);
  BINARY_SLOW(l, K[pc[2]]);
}
op_TestNe: {
  Value l = R[pc[1]];
  Value r = R[pc[2]];
  bool equal;
  if (quickEquals(l, r, &equal)) BRANCH_ON(!equal);
  BINARY_SLOW(l, r);
}
op_TestNeK: {
  Value l = R[pc[1]];
  bool equal;
  if (quickEquals(l, K[pc[2]], &equal)) BRANCH_ON(!equal);
  BINARY_SLOW(l, K[pc[2]]);
}
#undef BRANCH_ON

// Results are always non-negative whole numbers below 2^32, because the operation runs on uint32_t
// before converting back to double.
#define BITWISE_OP(name, expr)                                    \
  op_##name: {                                                    \
    Value l = R[pc[1]];                                           \
    Value r = R[pc[2]];                                           \
    if (l.isNum() && r.isNum()) {                                 \
      uint32_t a = bits32(l.asNum());                             \
      uint32_t b = bits32(r.asNum());                             \
      R[pc[0]] = Value::num(static_cast<double>(expr));           \
      pc += 4;                                                    \
      DISPATCH();                                                 \
    }                                                             \
    BINARY_SLOW(l, r);                                            \
  }

  // A shift count of 32 or more gives 0, because C++ leaves such shifts undefined. For example, -1
  // >> 28 is 0xFFFFFFFF >> 28, which is 15.
  BITWISE_OP(BitAnd, a & b)
  BITWISE_OP(BitOr, a | b)
  BITWISE_OP(BitXor, a ^ b)
  BITWISE_OP(Shl, b >= 32 ? 0u : a << b)
  BITWISE_OP(Shr, b >= 32 ? 0u : a >> b)
#undef BITWISE_OP

#define UNARY_SLOW(value)          \
  args = top;                      \
  args[0] = value;                 \
  dst = &R[pc[0]];                 \
  site = &sites[pc[2]];            \
  pc += 3;                         \
  lookup = classOf(vm, args[0]);   \
  goto do_call

op_Neg: {
  Value v = R[pc[1]];
  if (v.isNum()) {
    R[pc[0]] = Value::num(-v.asNum());
    pc += 3;
    DISPATCH();
  }
  UNARY_SLOW(v);
}
op_Not: {
  Value v = R[pc[1]];
  // null and booleans negate by falsiness. Numbers and strings are always truthy, so `!` gives
  // false, and any other value calls its class's `!`.
  if (v.isBool() || v.isNull()) {
    R[pc[0]] = Value::boolean(v.isFalsy());
    pc += 3;
    DISPATCH();
  }
  if (v.isNum() || isKind(v, Kind::String)) {
    R[pc[0]] = Value::falseValue();
    pc += 3;
    DISPATCH();
  }
  UNARY_SLOW(v);
}
op_BitNot: {
  Value v = R[pc[1]];
  if (v.isNum()) {
    // For example, ~5 is ~0x00000005 as an unsigned value, which is 4294967290.
    R[pc[0]] = Value::num(static_cast<double>(~bits32(v.asNum())));
    pc += 3;
    DISPATCH();
  }
  UNARY_SLOW(v);
}

// A negative list index counts from the end: in a list of 3, -1 becomes 2. An index that is not
// whole, or is still out of range, takes the call path. A map with a number or string key returns
// null for a missing key.
op_GetIndex: {
  Value object = R[pc[1]];
  Value index = R[pc[2]];
  if (object.isObject()) {
    GcObject* o = object.asObject();
    if (o->kind == Kind::List) {
      auto* list = static_cast<List*>(o);
      int64_t i;
      if (wholeIndex(index, &i)) {
        if (i < 0) i += list->count;
        if (i >= 0 && i < list->count) {
          R[pc[0]] = list->items[i];
          pc += 4;
          DISPATCH();
        }
      }
    } else if (o->kind == Kind::Map && (index.isNum() || isKind(index, Kind::String))) {
      Value v = mapGet(static_cast<Map*>(o), index);
      R[pc[0]] = v.isUndefined() ? Value::null() : v;
      pc += 4;
      DISPATCH();
    }
  }
  BINARY_SLOW(object, index);
}
#undef BINARY_SLOW
#undef UNARY_SLOW

op_SetIndex: {
  // Here the object, index and value sit in three consecutive registers and are used in place as
  // the call's arguments. The operands are target, first register and site, so 3 units.
  args = &R[pc[1]];
  Value object = args[0];
  if (object.isObject()) {
    GcObject* o = object.asObject();
    if (o->kind == Kind::List) {
      auto* list = static_cast<List*>(o);
      int64_t i;
      if (wholeIndex(args[1], &i)) {
        if (i < 0) i += list->count;
        if (i >= 0 && i < list->count) {
          list->items[i] = args[2];
          R[pc[0]] = args[2];
          pc += 3;
          DISPATCH();
        }
      }
    } else if (o->kind == Kind::Map && (args[1].isNum() || isKind(args[1], Kind::String))) {
      // SAVE_PC comes first because mapSet may allocate. The assignment's result is the stored
      // value, written to the target through pc[-3].
      pc += 3;
      SAVE_PC();
      mapSet(vm, static_cast<Map*>(o), args[1], args[2]);
      R[pc[-3]] = args[2];
      DISPATCH();
    }
  }
  dst = &R[pc[0]];
  site = &sites[pc[2]];
  pc += 3;
  lookup = classOf(vm, args[0]);
  goto do_call;
}

op_Call:
  dst = &R[pc[0]];
  // The receiver and arguments sit in consecutive registers starting at R[pc[1]]. A closure
  // callee's frame begins right there, with no copy.
  args = &R[pc[1]];
  site = &sites[pc[2]];
  pc += 3;
  lookup = classOf(vm, args[0]);
  goto do_call;

op_SuperCall:
  dst = &R[pc[0]];
  args = &R[pc[1]];
  site = &sites[pc[2]];
  pc += 3;
  // The lookup starts above the class that owns the running method, not at the receiver's class.
  // The site's cache is keyed on that superclass.
  lookup = closure->owner->superclass;
  goto do_call;

op_Closure: {
  uint16_t target = pc[0];
  Proto* proto = closure->proto->protos[pc[1]];
  pc += 2;
  SAVE_PC();
  // Each capture either wraps a cell in one of this frame's registers or passes on one of this
  // closure's own captures.
  Closure* made = newClosure(vm, proto, closure->owner);
  for (uint32_t i = 0; i < proto->captureCount; i++) {
    const CaptureSource& source = proto->captures[i];
    made->captures()[i] = source.fromRegister ? as<Cell>(R[source.index]) : closure->captures()[source.index];
  }
  R[target] = objectValue(made);
  DISPATCH();
}
op_NewList: {
  uint16_t target = pc[0];
  uint16_t capacity = pc[1];
  pc += 2;
  SAVE_PC();
  R[target] = objectValue(newList(vm, capacity));
  DISPATCH();
}
op_ListAppend: {
  pc += 2;
  SAVE_PC();
  listAppend(vm, as<List>(R[pc[-2]]), R[pc[-1]]);
  DISPATCH();
}
op_NewMap: {
  pc += 1;
  SAVE_PC();
  R[pc[-1]] = objectValue(newMap(vm));
  DISPATCH();
}
op_MapInsert: {
  pc += 3;
  SAVE_PC();
  Value key = R[pc[-2]];
  if (!isValidKey(key)) {
    failText(vm, "Key must be a value type.");
    goto on_error;
  }
  mapSet(vm, as<Map>(R[pc[-3]]), key, R[pc[-1]]);
  DISPATCH();
}
op_DefClass: {
  uint16_t target = pc[0];
  uint16_t index = pc[1];
  uint16_t super = pc[2];
  pc += 3;
  SAVE_PC();
  // With no superclass operand, the class derives from the VM's object class.
  Value superclass = super == kNoRegister ? objectValue(vm->objectClass) : R[super];
  Value made;
  if (!defineClass(vm, closure, R, index, superclass, &made)) goto on_error;
  R[target] = made;
  DISPATCH();
}
op_BindForeign: {
  Class* cls = as<Class>(R[pc[0]]);
  uint16_t index = pc[1];
  uint16_t method = pc[2];
  pc += 3;
  SAVE_PC();
  if (!bindForeignMethod(vm, closure, cls, index, method)) goto on_error;
  DISPATCH();
}
op_Import: {
  uint16_t target = pc[0];
  String* name = as<String>(K[pc[1]]);
  pc += 2;
  SAVE_PC();
  Module* module;
  Closure* body;
  // A module that was already loaded comes back with no body, so the import only stores the
  // module.
  if (!importModule(vm, closure->proto->module, name, &module, &body)) goto on_error;
  R[target] = objectValue(module);
  if (body == nullptr) DISPATCH();
  // The module's body runs now, in this fiber; its result is dropped in the next register.
  args = &R[target + 1];
  // The body's frame starts one register above the module. Its result overwrites the slot that
  // held the body closure, and the caller then continues at its next op.
  args[0] = objectValue(body);
  dst = args;
  argc = 0;
  callee = body;
  callFlags = kFrameModuleBody;
  goto push_frame;
}
op_ImportVar: {
  uint16_t target = pc[0];
  Module* module = as<Module>(R[pc[1]]);
  String* name = as<String>(K[pc[2]]);
  pc += 3;
  SAVE_PC();
  Value v;
  if (!importVariable(vm, module, name, &v)) goto on_error;
  R[target] = v;
  DISPATCH();
}
op_ForStep: {
  // This is a fused loop step for ranges and lists. Any other sequence, or an iterator it cannot
  // read, advances past its 4 operand units into the general IterStep sequence. The first 4 in the
  // skip below are those operand units; the rest are the four ops named there, 18 units in all. On
  // a new item it writes the loop variable and jumps back pc[3] units, counted from past its
  // operands.
  Value seq = R[pc[0]];
  Value* iter = &R[pc[1]];
  if (seq.isObject()) {
    GcObject* o = seq.asObject();
    Value next;
    Value item;
    bool known = false;
    if (o->kind == Kind::Range) {
      known = rangeStep(static_cast<Range*>(o), *iter, &next);
      item = next;
    } else if (o->kind == Kind::List) {
      auto* list = static_cast<List*>(o);
      int64_t i;
      if (iter->isNull()) {
        // Starting at -1 makes the first item index 0. For a list of 2 the trace is null→0 with
        // items[0], 0→1 with items[1], then 1→2, which is not below 2, so false.
        i = -1;
        known = true;
      } else if (wholeIndex(*iter, &i)) {
        known = true;
        if (i < 0) i = static_cast<int64_t>(list->count);  // ends the loop, as List.iterate does
      }
      if (known) {
        if (i + 1 >= static_cast<int64_t>(list->count)) {
          next = Value::falseValue();
        } else {
          next = Value::num(static_cast<double>(i + 1));
          item = list->items[i + 1];
        }
      }
    }
    if (known) {
      *iter = next;
      if (next.isFalsy()) {
        // Past the general step that follows: IterStep, JumpIfFalse, IterValue, JumpBack.
        pc += 4 + 4 + 3 + 5 + 2;
        DISPATCH();
      }
      // Each iteration taken on the fast path costs one step, as a JumpBack would.
      if (--vm->stepsLeft < 0) {
        pc += 4;
        SAVE_PC();
        failText(vm, "Step limit exceeded.");
        goto on_error;
      }
      R[pc[2]] = item;
      pc = pc + 4 - pc[3];
      DISPATCH();
    }
  }
  pc += 4;
  DISPATCH();
}
op_IterStep: {
  // Runs seq.iterate(iter) and stores the result in the iterator register itself, through dst. The
  // operands are sequence, iterator and site.
  Value seq = R[pc[0]];
  Value* iter = &R[pc[1]];
  if (seq.isObject()) {
    GcObject* o = seq.asObject();
    Value next;
    bool known = false;
    if (o->kind == Kind::Range) {
      known = rangeStep(static_cast<Range*>(o), *iter, &next);
    } else if (o->kind == Kind::List) {
      auto* list = static_cast<List*>(o);
      int64_t i;
      if (iter->isNull()) {
        next = list->count == 0 ? Value::falseValue() : Value::num(0);
        known = true;
      } else if (wholeIndex(*iter, &i)) {
        // Ends after the last index: in a list of 3, iterator 2 is not below 3 - 1, so the result
        // is false. A negative iterator also ends the loop.
        next = i < 0 || i >= static_cast<int64_t>(list->count) - 1 ? Value::falseValue() : Value::num(static_cast<double>(i + 1));
        known = true;
      }
    }
    if (known) {
      *iter = next;
      // pc now sits on the JumpIfFalse, whose offset is pc[2].
      pc += 3;
      // Skip the JumpIfFalse that follows, or take it.
      pc += next.isFalsy() ? 3 + pc[2] : 3;
      DISPATCH();
    }
  }
  dst = iter;
  site = &sites[pc[2]];
  pc += 3;
  args = top;
  args[0] = seq;
  args[1] = *iter;
  lookup = classOf(vm, seq);
  goto do_call;
}
op_IterValue: {
  Value seq = R[pc[1]];
  Value iter = R[pc[2]];
  if (seq.isObject()) {
    GcObject* o = seq.asObject();
    // A range's iterator is the value itself. A list's value is the item at that whole index, and
    // anything else calls the site's method.
    if (o->kind == Kind::Range && iter.isNum()) {
      R[pc[0]] = iter;
      pc += 4;
      DISPATCH();
    }
    int64_t i;
    if (o->kind == Kind::List && wholeIndex(iter, &i) && i >= 0 && i < static_cast<List*>(o)->count) {
      R[pc[0]] = static_cast<List*>(o)->items[i];
      pc += 4;
      DISPATCH();
    }
  }
  dst = &R[pc[0]];
  site = &sites[pc[3]];
  pc += 4;
  args = top;
  args[0] = seq;
  args[1] = iter;
  lookup = classOf(vm, seq);
  goto do_call;
}
op_ToStr: {
  Value v = R[pc[1]];
  // Strings pass through unchanged and numbers are formatted here. Any other value calls this
  // site's method on its class.
  if (isKind(v, Kind::String)) {
    R[pc[0]] = v;
    pc += 3;
    DISPATCH();
  }
  if (v.isNum()) {
    pc += 3;
    SAVE_PC();
    R[pc[-3]] = numberString(vm, v.asNum());
    DISPATCH();
  }
  dst = &R[pc[0]];
  site = &sites[pc[2]];
  pc += 3;
  args = top;
  args[0] = v;
  lookup = classOf(vm, v);
  goto do_call;
}
op_Concat: {
  uint16_t target = pc[0];
  // The parts sit in `count` consecutive registers. All of them are checked and their lengths
  // summed before the one allocation, so "ab" and "c" give a 3-byte string filled by two copies.
  Value* parts = &R[pc[1]];
  uint16_t count = pc[2];
  pc += 3;
  SAVE_PC();
  size_t total = 0;
  for (uint16_t i = 0; i < count; i++) {
    if (!isKind(parts[i], Kind::String)) {
      failText(vm, "Right operand must be a string.");
      goto on_error;
    }
    total += as<String>(parts[i])->length;
  }
  if (total > kMaxStringLength) {
    failText(vm, "String is too long.");
    goto on_error;
  }
  String* joined = newUninitString(vm, total);
  char* out = joined->bytes();
  for (uint16_t i = 0; i < count; i++) {
    String* s = as<String>(parts[i]);
    std::memcpy(out, s->bytes(), s->length);
    out += s->length;
  }
  R[target] = objectValue(joined);
  DISPATCH();
}
op_Return:
  result = R[pc[0]];
  goto do_return;
op_ReturnNull:
  result = Value::null();
  goto do_return;

do_return:
  *frame->ret = result;
  if (--fiber->frameCount > 0) {
    RESUME_CALLER();
    DISPATCH();
  }
  {
    // The fiber has run to its end: control goes back to whoever called it.
    fiber->state = FiberState::Done;
    releaseStack(vm, fiber);
    // The caller receives the result as the value of the call that started or resumed this fiber.
    // With no caller, the whole run is over.
    Fiber* caller = unlinkCaller(fiber);
    if (caller == nullptr) {
      vm->fiber = nullptr;
      return true;
    }
    fiber = caller;
    vm->fiber = caller;
    resume(caller, result);
    LOAD_FRAME();
    DISPATCH();
  }

do_call:
  // Each site caches one class. A hit skips the table, while a miss looks the method up and
  // overwrites the cache. For example, a site that first sees a List caches List, and when it
  // later sees a String it looks up again and caches String.
  if (site->cls == lookup) {
    method = site->method;
  } else {
    method = findMethod(lookup, site->symbol);
    if (method == nullptr) {
      SAVE_PC();
      methodMissing(vm, lookup, site->symbol);
      goto on_error;
    }
    site->cls = lookup;
    site->method = method;
  }
  argc = site->argc;
  switch (method->kind) {
    case MethodKind::FieldGet:
      *dst = as<Instance>(args[0])->fields()[method->field];
      DISPATCH();
    case MethodKind::FieldSet: {
      Value v = args[1];
      as<Instance>(args[0])->fields()[method->field] = v;
      *dst = v;
      DISPATCH();
    }
    case MethodKind::Native: {
      SAVE_PC();
      // A native leaves its result in args[0] when it returns Done. If the stack moved during the
      // call, args and dst are rebuilt at the same offsets in the new stack.
      Value* stackBefore = fiber->stack;
      Outcome outcome = method->native(vm, args);
      if (fiber->stack != stackBefore) {
        // Only a host hook grows the stack under a native; find everything again.
        args = fiber->stack + (args - stackBefore);
        dst = fiber->stack + (dst - stackBefore);
        LOAD_FRAME();
      }
      if (outcome == Outcome::Done) {
        *dst = args[0];
        DISPATCH();
      }
      if (outcome == Outcome::Error) goto on_error;
      goto on_switch;
    }
    case MethodKind::Code:
      callee = method->closure;
      callFlags = 0;
      goto push_frame;
    case MethodKind::FnCall:
      // The receiver is the function itself. Fewer arguments than its arity is an error, while
      // extra arguments are accepted.
      callee = as<Closure>(args[0]);
      if (argc < callee->proto->arity) {
        SAVE_PC();
        failText(vm, "Function expects more arguments.");
        goto on_error;
      }
      callFlags = 0;
      goto push_frame;
    case MethodKind::Construct: {
      auto* target = as<Class>(args[0]);
      callee = method->closure;
      if (target->role == ClassRole::Foreign) {
        // The host allocates once the constructor's frame exists (see push_frame).
        callFlags = kFrameConstructor | kFrameAllocating;
        goto push_frame;
      }
      SAVE_PC();
      // For an ordinary class, the new instance replaces the class in args[0], so the constructor
      // runs with it as its receiver.
      args[0] = objectValue(newInstance(vm, target));
      callFlags = kFrameConstructor;
      goto push_frame;
    }
    case MethodKind::Foreign: {
      SAVE_PC();
      // The positions are kept as offsets because the host may grow the stack. The host leaves its
      // result in the receiver slot, which is then copied to dst.
      ptrdiff_t argsAt = args - fiber->stack;
      ptrdiff_t dstAt = dst - fiber->stack;
      callHost(vm, fiber, method->foreign, args, argc + 1);
      LOAD_FRAME();
      if (!fiber->error.isNull()) goto on_error;
      fiber->stack[dstAt] = fiber->stack[argsAt];
      DISPATCH();
    }
    // A table entry with no method is treated as missing.
    case MethodKind::None: break;
  }
  SAVE_PC();
  methodMissing(vm, lookup, site->symbol);
  goto on_error;

push_frame: {
  Proto* proto = callee->proto;
  // need is the larger of the frame size and argc + 1 + kScratchRegs. For example, with a frame
  // size of 6 and 2 arguments, need is max(6, 3 + kScratchRegs).
  size_t need = proto->frameSize;
  // Extra arguments to a function (ignored) still take their registers.
  if (static_cast<size_t>(argc) + 1 + kScratchRegs > need) need = static_cast<size_t>(argc) + 1 + kScratchRegs;
  SAVE_PC();
  // Growing the stack moves it, so args and dst are rebuilt from their offsets.
  if (args + need > fiber->stackEnd) {
    ptrdiff_t argsAt = args - fiber->stack;
    ptrdiff_t dstAt = dst - fiber->stack;
    Value* moved;
    if (!ensureStack(vm, fiber, args, need, &moved)) {
      failText(vm, "Stack overflow.");
      goto on_error;
    }
    args = fiber->stack + argsAt;
    dst = fiber->stack + dstAt;
  }
  // Every call costs one step, which also bounds deep recursion that never loops.
  if (--vm->stepsLeft < 0) {
    failText(vm, "Step limit exceeded.");
    goto on_error;
  }
  // The registers above the arguments need no clearing: the collector clears what lies above
  // the stack top, so they hold either null or values written since the last collection.
  frame = fiber->frameCount < fiber->frameCapacity ? &fiber->frames[fiber->frameCount++] : pushFrame(vm, fiber);
  // The frame comes from the fiber's array while there is room; otherwise pushFrame grows the
  // array.
  frame->pc = proto->code;
  frame->base = args;
  frame->closure = callee;
  frame->ret = dst;
  frame->flags = callFlags;
  pc = proto->code;
  R = args;
  closure = callee;
  K = proto->consts;
  sites = proto->sites;
  mvars = proto->module != nullptr ? proto->module->vars : nullptr;
  top = R + proto->maxRegs;
  fiber->stackTop = R + proto->frameSize;
  if (fiber->stackTop > fiber->highWater) fiber->highWater = fiber->stackTop;
  if (callFlags & kFrameAllocating) {
    // The allocator sees the constructor's arguments as its slots and must replace R[0] with a
    // foreign object. The flag is cleared once that succeeds.
    Class* target = as<Class>(R[0]);
    if (target->allocate == nullptr) {
      failFormat(vm, "Foreign class '%s' has no allocator.", target->name->bytes());
      goto on_error;
    }
    callHost(vm, fiber, target->allocate, R, argc + 1);
    LOAD_FRAME();
    if (!fiber->error.isNull()) goto on_error;
    if (!isKind(R[0], Kind::Foreign)) {
      failFormat(vm, "Foreign class '%s' has no allocator.", target->name->bytes());
      goto on_error;
    }
    frame->flags &= ~kFrameAllocating;
  }
  DISPATCH();
}

on_switch: {
  // The calling fiber waits for its call's result; the next one resumes.
  fiber->resumeSlot = dst;
  // Only an Active fiber becomes Suspended; a state set by the native, such as Done, is kept. The
  // next fiber's stored error, if any, is raised as soon as it resumes.
  if (fiber->state == FiberState::Active) fiber->state = FiberState::Suspended;
  Fiber* next = vm->fiber;
  if (next == nullptr) {
    // Back to the host (a suspend, or a yield with no caller): the value goes nowhere and
    // must not stay rooted.
    vm->switchValue = Value::null();
    return true;
  }
  fiber = next;
  resume(fiber, vm->switchValue);
  vm->switchValue = Value::null();
  LOAD_FRAME();
  if (!fiber->error.isNull()) goto on_error;
  DISPATCH();
}

on_error: {
  // Each fiber up the chain is marked Failed with the same error and unlinked. The first fiber
  // started by `try` that has a caller passes the error to that caller. For example, if main
  // starts A with `try` and A calls B, which fails, then B and A are marked failed and main
  // resumes with the error.
  Fiber* failed = fiber;
  Value error = failed->error;
  for (Fiber* current = failed; current != nullptr;) {
    current->error = error;
    current->state = FiberState::Failed;
    if (current != failed) releaseStack(vm, current);
    Fiber* caller = unlinkCaller(current);
    if (current->entryKind == FiberEntry::Try && caller != nullptr) {
      // `try` hands the error to its caller as the call's result.
      releaseStack(vm, failed);
      fiber = caller;
      vm->fiber = fiber;
      resume(fiber, error);
      LOAD_FRAME();
      DISPATCH();
    }
    current = caller;
  }
  reportRuntimeError(vm, failed);
  // The failed fiber's stack is released only after the report, because releaseStack zeroes its
  // frame count.
  releaseStack(vm, failed);
  vm->fiber = nullptr;
  return false;
}

#undef LOAD_FRAME
#undef RESUME_CALLER
#undef DISPATCH
#undef SAVE_PC
}

}  // namespace wren
