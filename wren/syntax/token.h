// Tokens of the language.
#pragma once

#include <cstdint>
#include <string_view>

namespace wren {

enum class Tok : uint8_t {
  // Names and literals.
  Name, Field, StaticField, Number, String,
  Interpolation,  // the text of a string up to a "%(": an interpolated expression follows
  // Keywords.
  KwAs, KwBreak, KwClass, KwConstruct, KwContinue, KwElse, KwFalse, KwFor, KwForeign, KwIf,
  KwImport, KwIn, KwIs, KwNull, KwReturn, KwStatic, KwSuper, KwThis, KwTrue, KwVar, KwWhile,
  // Brackets and separators.
  LParen, RParen, LBracket, RBracket, LBrace, RBrace, Colon, Comma, Dot, DotDot, DotDotDot,
  Hash, Question, Assign,
  // Operators.
  Plus, Minus, Star, Slash, Percent, Less, LessEq, Greater, GreaterEq, EqEq, BangEq, Bang,
  Tilde, Amp, AmpAmp, Pipe, PipePipe, Caret, ShiftLeft, ShiftRight,
  // Layout and the end.
  Line, Error, End,
  // The host's prefix operator and the optional statement terminator.
  Dollar = 64,
  Semicolon = 65,
};

struct Token {
  Tok kind = Tok::End;
  const char* start = nullptr;
  uint32_t length = 0;
  int line = 1;
  double number = 0;       // Number
  std::string_view text;   // String and Interpolation: the decoded bytes

  std::string_view source() const { return {start, length}; }
};

}  // namespace wren
