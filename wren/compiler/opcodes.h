// The instruction set, in one table that the code generator, the interpreter and the
// disassembler all expand.
//
// Code is an array of 16-bit units: an instruction is its op code followed by a fixed number
// of operands, one unit each. Operands name registers (slots of the current frame: register
// 0 holds the receiver, then the parameters, locals and temporaries), constants, call sites
// (each call site caches the method it last resolved), nested functions, or jump distances
// (counted in units from the end of the jump instruction: JumpBack and ForStep jump back,
// every other jump forward).
//
// Operators on numbers and the common comparisons, subscripts and loop steps have their own
// instructions with a fast path for the built-in types; anything else takes the slow path,
// an ordinary method call through the instruction's call site. A Test* comparison is always
// followed by JumpIfFalse on its result register: the fast path branches itself and skips it,
// the slow path leaves the call's result for the JumpIfFalse to test. IterStep is followed
// the same way by JumpIfFalse on the iterator register. A for loop ends with ForStep, which
// steps through a range or list itself (jumping back to the body, or past the loop when it
// ends) and otherwise falls into the general IterStep, JumpIfFalse, IterValue, JumpBack.
#pragma once

#include <cstdint>

namespace wren {

// X(name, operands, layout)
#define WREN_OPCODES(X)                                                                  \
  X(Move, 2, "dst src")                                                                  \
  X(LoadConst, 2, "dst const")                                                           \
  X(LoadNull, 1, "dst")                                                                  \
  X(LoadTrue, 1, "dst")                                                                  \
  X(LoadFalse, 1, "dst")                                                                 \
  X(GetModule, 2, "dst var")                                                             \
  X(SetModule, 2, "var src")                                                             \
  X(NewCell, 2, "dst src")                                                               \
  X(GetCell, 2, "dst cell")                                                              \
  X(SetCell, 2, "cell src")                                                              \
  X(GetCapture, 2, "dst capture")                                                        \
  X(SetCapture, 2, "capture src")                                                        \
  X(GetOwnField, 2, "dst field")                                                         \
  X(SetOwnField, 2, "field src")                                                         \
  X(GetField, 3, "dst object field")                                                     \
  X(SetField, 3, "object field src")                                                     \
  X(Jump, 1, "offset")                                                                   \
  X(JumpBack, 1, "offset")                                                               \
  X(JumpIfFalse, 2, "test offset")                                                       \
  X(JumpIfTrue, 2, "test offset")                                                        \
  X(Add, 4, "dst left right site")                                                       \
  X(AddK, 4, "dst left const site")                                                      \
  X(Sub, 4, "dst left right site")                                                       \
  X(SubK, 4, "dst left const site")                                                      \
  X(Mul, 4, "dst left right site")                                                       \
  X(MulK, 4, "dst left const site")                                                      \
  X(Div, 4, "dst left right site")                                                       \
  X(DivK, 4, "dst left const site")                                                      \
  X(Mod, 4, "dst left right site")                                                       \
  X(ModK, 4, "dst left const site")                                                      \
  X(Lt, 4, "dst left right site")                                                        \
  X(LtK, 4, "dst left const site")                                                       \
  X(Le, 4, "dst left right site")                                                        \
  X(LeK, 4, "dst left const site")                                                       \
  X(Gt, 4, "dst left right site")                                                        \
  X(GtK, 4, "dst left const site")                                                       \
  X(Ge, 4, "dst left right site")                                                        \
  X(GeK, 4, "dst left const site")                                                       \
  X(Eq, 4, "dst left right site")                                                        \
  X(EqK, 4, "dst left const site")                                                       \
  X(Ne, 4, "dst left right site")                                                        \
  X(NeK, 4, "dst left const site")                                                       \
  X(TestLt, 4, "scratch left right site")                                                \
  X(TestLtK, 4, "scratch left const site")                                               \
  X(TestLe, 4, "scratch left right site")                                                \
  X(TestLeK, 4, "scratch left const site")                                               \
  X(TestGt, 4, "scratch left right site")                                                \
  X(TestGtK, 4, "scratch left const site")                                               \
  X(TestGe, 4, "scratch left right site")                                                \
  X(TestGeK, 4, "scratch left const site")                                               \
  X(TestEq, 4, "scratch left right site")                                                \
  X(TestEqK, 4, "scratch left const site")                                               \
  X(TestNe, 4, "scratch left right site")                                                \
  X(TestNeK, 4, "scratch left const site")                                               \
  X(BitAnd, 4, "dst left right site")                                                    \
  X(BitOr, 4, "dst left right site")                                                     \
  X(BitXor, 4, "dst left right site")                                                    \
  X(Shl, 4, "dst left right site")                                                       \
  X(Shr, 4, "dst left right site")                                                       \
  X(Neg, 3, "dst src site")                                                              \
  X(Not, 3, "dst src site")                                                              \
  X(BitNot, 3, "dst src site")                                                           \
  X(GetIndex, 4, "dst object index site")                                                \
  X(SetIndex, 3, "dst base site")                                                            \
  X(Call, 3, "dst base site")                                                            \
  X(SuperCall, 3, "dst base site")                                                       \
  X(Closure, 2, "dst function")                                                          \
  X(NewList, 2, "dst capacity")                                                          \
  X(ListAppend, 2, "list src")                                                           \
  X(NewMap, 1, "dst")                                                                    \
  X(MapInsert, 3, "map key value")                                                       \
  X(DefClass, 3, "dst class super")                                                      \
  X(BindForeign, 3, "class template method")                                             \
  X(Import, 2, "dst name")                                                               \
  X(ImportVar, 3, "dst module name")                                                     \
  X(ForStep, 4, "sequence iterator variable back")                                       \
  X(IterStep, 3, "sequence iterator site")                                               \
  X(IterValue, 4, "dst sequence iterator site")                                          \
  X(ToStr, 3, "dst src site")                                                            \
  X(Concat, 3, "dst base count")                                                         \
  X(Return, 1, "src")                                                                    \
  X(ReturnNull, 0, "")

enum class Op : uint16_t {
#define WREN_OP_ENUM(name, operands, layout) name,
  WREN_OPCODES(WREN_OP_ENUM)
#undef WREN_OP_ENUM
      Count
};

// Units an instruction takes, op code included.
constexpr uint8_t kOpLength[] = {
#define WREN_OP_LENGTH(name, operands, layout) 1 + operands,
    WREN_OPCODES(WREN_OP_LENGTH)
#undef WREN_OP_LENGTH
};

constexpr const char* kOpName[] = {
#define WREN_OP_NAME(name, operands, layout) #name,
    WREN_OPCODES(WREN_OP_NAME)
#undef WREN_OP_NAME
};

constexpr const char* kOpLayout[] = {
#define WREN_OP_LAYOUT(name, operands, layout) layout,
    WREN_OPCODES(WREN_OP_LAYOUT)
#undef WREN_OP_LAYOUT
};

// The register operand that means "no register" (DefClass: inherit from Object).
constexpr uint16_t kNoRegister = 0xFFFF;
// Farthest a jump reaches, in units. Wren's own limit tests jump over 256 lines of
// 1+1+...+1 (43 ones): 54,528 units here, too far, as in Wren; 255 such lines (54,315 units)
// are in reach, as they are in Wren.
constexpr int kMaxJump = 54400;

}  // namespace wren
