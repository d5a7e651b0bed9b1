// The single-pass compiler: a Pratt parser that emits bytecode as it reads, with no syntax
// tree. One Compiler exists per function being compiled (module top level, method, block
// argument), linked to the compiler of the enclosing function; locals live in stack slots
// and captured locals become upvalues.
#pragma once

#include <cstdarg>

#include "wren/vm/lexer.h"
#include "wren/vm/vm.h"

namespace wren {

constexpr int kMaxLocals = 256;
constexpr int kMaxUpvalues = 256;
constexpr int kMaxConstants = 1 << 16;
constexpr int kMaxJump = 1 << 16;

enum class Precedence {
  None, Lowest, Assignment, Conditional, LogicalOr, LogicalAnd, Equality, Is, Comparison,
  BitwiseOr, BitwiseXor, BitwiseAnd, BitwiseShift, Range, Term, Factor, Unary, Call, Primary
};

enum class SignatureType { Method, Getter, Setter, Subscript, SubscriptSetter, Initializer };

struct Signature {
  const char* name;
  int length;
  SignatureType type;
  int arity;
};

struct Local {
  const char* name;
  int length;
  int depth;       // -1 while declared but not yet initialised
  bool isUpvalue;  // captured by a closure, so closed rather than popped at scope end
};

struct CompilerUpvalue {
  bool isLocal;
  int index;
};

struct Loop {
  int start;            // where continue jumps to
  int scopeDepth;       // depth of the loop's own scope
  Buffer<int> breaks;   // offsets of break jumps to patch at the exit
  Loop* enclosing;
};

struct ClassInfo {
  ObjString* name;
  SymbolTable fields;
  Buffer<int> methods;        // symbols of instance methods, to find duplicates
  Buffer<int> staticMethods;
  bool isForeign;
  bool inStatic;              // compiling a static method
  Signature* signature;       // of the method being compiled
  Value classAttributes;      // group map of the class, or null
  Value methodAttributes;     // signature -> group map, or null
};

struct Compiler {
  Parser* parser;
  Compiler* parent;
  Local locals[kMaxLocals];
  int numLocals;
  CompilerUpvalue upvalues[kMaxUpvalues];
  int scopeDepth;  // -1 at module level
  int numSlots;
  Loop* loop;
  ClassInfo* enclosingClass;  // set on the compiler that compiles a class definition
  ObjFn* fn;
  ObjMap* constants;          // constant -> index, for reuse
  bool isMethod;              // a method body (not a block argument)
  bool isInitializer;
  Value attributes;           // runtime attributes collected before the next method, or null
  bool hasRuntimeAttributes;
};

struct GrammarRule;
using ParseFn = void (*)(Compiler* c, bool canAssign);
using SignatureFn = void (*)(Compiler* c, Signature* signature);

struct GrammarRule {
  ParseFn prefix;
  ParseFn infix;
  SignatureFn method;
  Precedence precedence;
  const char* name;
};

const GrammarRule& getRule(TokenType type);

// Errors at the token just consumed.
void error(Compiler* c, const char* format, ...);

// Tokens.
inline TokenType peek(Compiler* c) { return c->parser->current.type; }
inline TokenType peekNext(Compiler* c) { return c->parser->next.type; }
bool match(Compiler* c, TokenType expected);
void consume(Compiler* c, TokenType expected, const char* message);
bool matchLine(Compiler* c);
void ignoreNewlines(Compiler* c);
void consumeLine(Compiler* c, const char* message);
void allowSemicolon(Compiler* c);

// Emission.
int emitByte(Compiler* c, int byte);
void emitOp(Compiler* c, OpCode op);
void emitShort(Compiler* c, int arg);
int emitByteArg(Compiler* c, OpCode op, int arg);
void emitShortArg(Compiler* c, OpCode op, int arg);
int emitJump(Compiler* c, OpCode op);
void patchJump(Compiler* c, int offset);
void emitLoop(Compiler* c, int loopStart);
int addConstant(Compiler* c, Value constant);
void emitConstant(Compiler* c, Value value);

// Compilers and scopes.
void initCompiler(Compiler* c, Parser* parser, Compiler* parent, bool isMethod);
ObjFn* endCompiler(Compiler* c, const char* debugName, int debugNameLength);
void pushScope(Compiler* c);
void popScope(Compiler* c);
int discardLocals(Compiler* c, int depth);
int addLocal(Compiler* c, const char* name, int length);

// Variables.
enum class Scope { Local, Upvalue, Module };
struct Variable {
  int index;
  Scope scope;
};
int declareVariable(Compiler* c, Token* token);
int declareNamedVariable(Compiler* c);
void defineVariable(Compiler* c, int symbol);
void loadVariable(Compiler* c, Variable variable);
void storeVariable(Compiler* c, Variable variable);
int resolveLocal(Compiler* c, const char* name, int length);
int findUpvalue(Compiler* c, const char* name, int length, bool stopAtMethod);
Variable resolveNonmodule(Compiler* c, const char* name, int length, bool stopAtMethod);
void loadCoreVariable(Compiler* c, const char* name);
void loadThis(Compiler* c);
Compiler* getEnclosingClassCompiler(Compiler* c);
ClassInfo* getEnclosingClass(Compiler* c);

// Signatures and calls.
int signatureSymbol(Compiler* c, Signature* signature);
void signatureToString(Signature* signature, char* name, int* length);
int methodSymbolOf(Compiler* c, const char* name, int length);
void callSignature(Compiler* c, OpCode instruction, Signature* signature);
void callMethod(Compiler* c, int numArgs, const char* name, int length);

// Grammar entry points.
void expression(Compiler* c);
void parsePrecedence(Compiler* c, Precedence precedence);
void statement(Compiler* c);
void definition(Compiler* c);
bool finishBlock(Compiler* c);
void finishBody(Compiler* c);
void namedCall(Compiler* c, bool canAssign, OpCode instruction);
void methodCall(Compiler* c, OpCode instruction, Signature* signature);
void finishArgumentList(Compiler* c, Signature* signature);

// Signature functions for method definitions.
void namedSignature(Compiler* c, Signature* signature);
void subscriptSignature(Compiler* c, Signature* signature);
void infixSignature(Compiler* c, Signature* signature);
void unarySignature(Compiler* c, Signature* signature);
void mixedSignature(Compiler* c, Signature* signature);
void constructorSignature(Compiler* c, Signature* signature);

// Prefix and infix parsers referenced by the rule table.
void grouping(Compiler* c, bool canAssign);
void list(Compiler* c, bool canAssign);
void map(Compiler* c, bool canAssign);
void unaryOp(Compiler* c, bool canAssign);
void boolean(Compiler* c, bool canAssign);
void null(Compiler* c, bool canAssign);
void literal(Compiler* c, bool canAssign);
void stringInterpolation(Compiler* c, bool canAssign);
void name(Compiler* c, bool canAssign);
void field(Compiler* c, bool canAssign);
void staticField(Compiler* c, bool canAssign);
void super_(Compiler* c, bool canAssign);
void this_(Compiler* c, bool canAssign);
void subscript(Compiler* c, bool canAssign);
void call(Compiler* c, bool canAssign);
void and_(Compiler* c, bool canAssign);
void or_(Compiler* c, bool canAssign);
void conditional(Compiler* c, bool canAssign);
void infixOp(Compiler* c, bool canAssign);
void is_(Compiler* c, bool canAssign);

// Statements.
void classDefinition(Compiler* c, bool isForeign);
void import(Compiler* c);
void variableDefinition(Compiler* c);
bool parseAttributes(Compiler* c);
ObjClosure* compileModule(WrenVM* vm, ObjModule* module, const char* source, bool isExpression, bool printErrors);
int opcodeOperandBytes(OpCode op);

// Marks the objects of every active compiler for the collector.
void markCompiler(WrenVM* vm, Compiler* c);
// Fills in the superclass of the SUPER instructions of a method being bound.
void bindMethodCode(ObjClass* classObj, ObjFn* fn);

}  // namespace wren
