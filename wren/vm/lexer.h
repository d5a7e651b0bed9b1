// Tokens and the lexer. The lexer runs one token ahead of the parser and reports its own
// errors (invalid characters, bad escapes, unterminated strings and comments); the parser
// stays silent about the error tokens it then receives.
#pragma once

#include <cstdarg>

#include "wren/vm/value.h"

namespace wren {

// The published token numbers 0 to 63 stay as they are; '$' and ';' come after the end.
enum class TokenType : uint8_t {
  LeftParen, RightParen, LeftBracket, RightBracket, LeftBrace, RightBrace,
  Colon, Dot, DotDot, DotDotDot, Comma, Star, Slash, Percent, Hash, Plus, Minus,
  LtLt, GtGt, Pipe, PipePipe, Caret, Amp, AmpAmp, Bang, Tilde, Question, Eq,
  Lt, Gt, LtEq, GtEq, EqEq, BangEq,
  Break, Continue, Class, Construct, Else, False, For, Foreign, If, Import, As, In, Is,
  Null, Return, Static, Super, This, True, Var, While,
  Field, StaticField, Name, Number, String, Interpolation, Line, Error, Eof,
  Dollar, Semicolon,
  Count
};
static_assert(static_cast<int>(TokenType::Eof) == 63, "published token numbers must not move");
static_assert(static_cast<int>(TokenType::Count) == 66, "one grammar rule per token");

constexpr int kMaxInterpolationNesting = 8;

struct Token {
  TokenType type = TokenType::Error;
  const char* start = nullptr;
  int length = 0;
  int line = 0;
  Value value = kNullVal;  // number or string literal
};

struct Parser;
using LexErrorFn = void (*)(Parser* parser, const char* format, ...);

struct Parser {
  WrenVM* vm;
  ObjModule* module;
  const char* source;
  const char* tokenStart;
  const char* currentChar;
  int currentLine;
  Token next;      // lexed, not yet consumed
  Token current;   // the token being looked at
  Token previous;  // the token just consumed
  // Open parentheses inside each nested interpolation, innermost last.
  int parens[kMaxInterpolationNesting];
  int numParens;
  bool printErrors;
  bool hasError;
  bool allowSemicolons;
};

// Sets up lexing; the caller lexes the first two tokens once their values are rooted.
void initParser(Parser* parser, WrenVM* vm, ObjModule* module, const char* source, bool printErrors);
// Moves next into current and lexes a new next token.
void nextToken(Parser* parser);
// Reports an error at a line, with a label such as "Error at 'x'".
void reportError(Parser* parser, int line, const char* label, const char* format, va_list args);
void lexError(Parser* parser, const char* format, ...);

}  // namespace wren
