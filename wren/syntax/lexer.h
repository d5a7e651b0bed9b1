// Turns source text into tokens, one at a time.
//
// Newlines are tokens (statements end at them). A string with "%(" in it comes out as an
// Interpolation token for each piece before an embedded expression, the expression's own
// tokens, and a final String token; the lexer counts parentheses to know where an embedded
// expression ends. Malformed input gives an Error token after reporting "Error: ..." once,
// so the parser never reports a second error at the same place.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "wren/syntax/token.h"

namespace wren {

class Lexer {
public:
  using ErrorSink = std::function<void(long position, int line, const std::string& message)>;

  Lexer(const char* source, size_t length, bool semicolons, ErrorSink onError);

  Token next();

private:
  Token make(Tok kind);
  Token makeNumber(bool hex);
  Token readString();
  Token readRawString();
  Token readName(Tok fallback);
  void readEscape(std::string& out);
  int readHex(int digits, const char* what);
  void skipLineComment();
  void skipBlockComment();
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char peek() const { return at_ < end_ ? *at_ : '\0'; }
  char peekNext() const { return at_ + 1 < end_ ? at_[1] : '\0'; }
  char advance() {
    char c = peek();
    if (at_ < end_) at_++;
    if (c == '\n') line_++;
    return c;
  }
  bool match(char c) {
    if (at_ >= end_ || *at_ != c) return false;
    advance();
    return true;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  const char* tokenStart_;
  int line_ = 1;
  bool semicolons_;
  ErrorSink onError_;
  std::vector<int> openParens_;     // per interpolation level: parentheses still open
  std::deque<std::string> strings_;  // decoded literal texts (tokens point into them)
};

// Appends the UTF-8 encoding of a code point (0 to 0x10ffff).
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace wren
