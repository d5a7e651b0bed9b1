/*
 * Turns source bytes into tokens, one per call to next(), which skips spaces, carriage returns and
 * comments and then dispatches on the first byte to operators, names, numbers and strings.
 * Interpolation is tracked in openParens_: a "%(" inside a string pushes a count of open
 * parentheses, each "(" raises the top count, and the ")" that brings it to zero pops it and
 * resumes the string through readString. The parser therefore sees an Interpolation token, the
 * tokens of the expression, and then the rest of the string. Decoded string text is kept in
 * strings_. Each error goes to the sink with the current offset and line, and scanning then goes
 * on.
 */
#include "wren/syntax/lexer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wren {

namespace {

// readString stops opening new "%(" once openParens_ holds this many counters; past that it
// reports the depth and keeps the '%' as text.
constexpr int kMaxInterpolationDepth = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNamePart(char c) { return isNameStart(c) || isDigit(c); }

// A result of -1 makes readHex report an invalid escape.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Keyword {
  const char* text;
  Tok kind;
};

// Alphabetical; looked up after a name has been read.
constexpr Keyword kKeywords[] = {
    {"as", Tok::KwAs},         {"break", Tok::KwBreak},     {"class", Tok::KwClass},   {"construct", Tok::KwConstruct},
    {"continue", Tok::KwContinue}, {"else", Tok::KwElse},   {"false", Tok::KwFalse},   {"for", Tok::KwFor},
    {"foreign", Tok::KwForeign}, {"if", Tok::KwIf},         {"import", Tok::KwImport}, {"in", Tok::KwIn},
    {"is", Tok::KwIs},         {"null", Tok::KwNull},       {"return", Tok::KwReturn}, {"static", Tok::KwStatic},
    {"super", Tok::KwSuper},   {"this", Tok::KwThis},       {"true", Tok::KwTrue},     {"var", Tok::KwVar},
    {"while", Tok::KwWhile},
};

// Bytes the UTF-8 encoding of a code point takes (0 when it has none).
int utf8EncodedLength(uint32_t cp) {
  // For example 0xE9 takes 2 bytes, 0x20AC takes 3 and 0x1F600 takes 4; above 0x10FFFF the result
  // is 0 and appendUtf8 writes nothing.
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  if (cp <= 0x10ffff) return 4;
  return 0;
}

}  // namespace

// Worked example: 0xE9 takes two bytes, 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  switch (utf8EncodedLength(cp)) {
    case 1: out += static_cast<char>(cp); break;
    case 2:
      out += static_cast<char>(0xc0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3f));
      break;
    case 3:
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
      break;
    case 4:
      out += static_cast<char>(0xf0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
      break;
    default: break;
  }
}

Lexer::Lexer(const char* source, size_t length, bool semicolons, ErrorSink onError)
    : begin_(source), at_(source), end_(source + length), tokenStart_(source), semicolons_(semicolons), onError_(std::move(onError)) {
  // A UTF-8 byte order mark is not part of the text.
  if (length >= 3 && std::memcmp(source, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
  // A "#!/..." first line is for the shell.
  if (peek() == '#' && peekNext() == '!' && at_ + 2 < end_ && at_[2] == '/') skipLineComment();
}

// The reported offset is the current reading position, which may lie past the token's start. A
// message longer than the buffer is cut short by vsnprintf.
void Lexer::error(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  onError_(static_cast<long>(at_ - begin_), line_, buffer);
}

Token Lexer::make(Tok kind) {
  Token t;
  t.kind = kind;
  t.start = tokenStart_;
  // An Error token overrides this length with 0.
  t.length = static_cast<uint32_t>(at_ - tokenStart_);
  // A newline token belongs to the line it ends; any other token to the line it ends on.
  t.line = kind == Tok::Line ? line_ - 1 : line_;
  return t;
}

// The loop stops before the newline so that next() still returns a Line token for it.
void Lexer::skipLineComment() {
  while (peek() != '\n' && at_ < end_) advance();
}

void Lexer::skipBlockComment() {
  int depth = 1;
  while (depth > 0) {
    if (at_ >= end_) {
      error("Unterminated block comment.");
      return;
    }
    if (peek() == '/' && peekNext() == '*') {
      advance();
      advance();
      depth++;
    } else if (peek() == '*' && peekNext() == '/') {
      advance();
      advance();
      depth--;
    } else {
      advance();
    }
  }
}

// The digits include any "0x" prefix, which strtoll with base 16 accepts, so "0x1F" gives 31. On
// ERANGE the value becomes 0 and the token is still a Number.
Token Lexer::makeNumber(bool hex) {
  std::string digits(tokenStart_, at_);
  errno = 0;
  double value = hex ? static_cast<double>(std::strtoll(digits.c_str(), nullptr, 16)) : std::strtod(digits.c_str(), nullptr);
  if (errno == ERANGE) {
    // The message names the size of the integer type the literal was checked against.
    error("Number literal was too large (%d).", static_cast<int>(sizeof(long)));
    value = 0;
  }
  Token t = make(Tok::Number);
  t.number = value;
  return t;
}

// Keywords are looked up only for plain names, so "_class" stays a field. Underscores count as
// name parts, so "__x" is read whole.
Token Lexer::readName(Tok kind) {
  while (isNamePart(peek())) advance();
  Token t = make(kind);
  if (kind == Tok::Name) {
    std::string_view text = t.source();
    for (const Keyword& k : kKeywords) {
      if (text == k.text) {
        t.kind = k.kind;
        break;
      }
    }
  }
  return t;
}

int Lexer::readHex(int digits, const char* what) {
  int value = 0;
  for (int i = 0; i < digits; i++) {
    if (peek() == '"' || at_ >= end_) {
      error("Incomplete %s escape sequence.", what);
      break;
    }
    int digit = hexValue(advance());
    if (digit < 0) {
      error("Invalid %s escape sequence.", what);
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The "\%" escape lets a literal percent sign appear without starting an interpolation. "\x" keeps
// only the low byte of its value.
void Lexer::readEscape(std::string& out) {
  char c = advance();
  switch (c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '%': out += '%'; break;
    case '0': out += '\0'; break;
    case 'a': out += '\a'; break;
    case 'b': out += '\b'; break;
    case 'e': out += '\x1b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'v': out += '\v'; break;
    case 'x': out += static_cast<char>(readHex(2, "byte")); break;
    case 'u': appendUtf8(out, static_cast<uint32_t>(readHex(4, "Unicode"))); break;
    case 'U': appendUtf8(out, static_cast<uint32_t>(readHex(8, "Unicode"))); break;
    default:
      // At the end of the source the string loop reports the missing quote.
      if (c != '\0' || at_ < end_) error("Invalid escape character '%c'.", c);
      break;
  }
}

// Reads the rest of a string (after its opening quote, or after the ")" that closes an
// embedded expression).
Token Lexer::readString() {
  std::string text;
  Tok kind = Tok::String;
  for (;;) {
    if (at_ >= end_) {
      error("Unterminated string.");
      break;
    }
    char c = advance();
    if (c == '"') break;
    if (c == '%') {
      // The first parenthesis is counted as 1. If '(' does not follow '%', the byte is consumed
      // anyway and the interpolation still begins.
      if (static_cast<int>(openParens_.size()) < kMaxInterpolationDepth) {
        if (advance() != '(') error("Expect '(' after '%%'.");
        openParens_.push_back(1);
        kind = Tok::Interpolation;
        break;
      }
      error("Interpolation may only nest %d levels deep.", kMaxInterpolationDepth);
    }
    if (c == '\\') {
      readEscape(text);
    } else {
      text += c;
    }
  }
  // An Interpolation token carries the text before "%(". The expression's tokens come next, and
  // its closing ")" makes next() call this again.
  Token t = make(kind);
  t.text = strings_.emplace_back(std::move(text));
  return t;
}

// """...""": bytes as written, carriage returns dropped; a first or last line holding only
// spaces and tabs next to the quotes is not part of the text.
Token Lexer::readRawString() {
  // next() has consumed the first quote, and these two advances consume the rest of the opening
  // triple.
  advance();
  advance();
  std::string text;
  bool closed = false;
  while (at_ < end_) {
    // A closing run needs three quotes within the source; two quotes at the very end are kept as
    // text.
    if (peek() == '"' && peekNext() == '"' && at_ + 2 < end_ && at_[2] == '"') {
      advance();
      advance();
      advance();
      closed = true;
      break;
    }
    char c = advance();
    if (c != '\r') text += c;
  }
  if (!closed) error("Unterminated raw string.");
  // Trimming works like this: for a text of "\n  hi\n  ", the empty first line sets begin to 1 and
  // the blank "  " after the last newline sets finish to 5, giving "  hi". A text of just "\n"
  // trims to empty because begin then exceeds finish.
  auto blank = [](std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; };
  size_t first = text.find('\n');
  size_t begin = 0;
  size_t finish = text.size();
  if (first != std::string::npos) {
    if (blank(std::string_view(text).substr(0, first))) begin = first + 1;
    size_t last = text.rfind('\n');
    if (blank(std::string_view(text).substr(last + 1))) finish = last;
  }
  Token t = make(Tok::String);
  t.text = strings_.emplace_back(begin < finish ? text.substr(begin, finish - begin) : std::string());
  return t;
}

Token Lexer::next() {
  while (at_ < end_) {
    tokenStart_ = at_;
    char c = advance();
    switch (c) {
      case ' ':
      case '\r':
      case '\t': continue;
      // Newlines are tokens the parser uses.
      case '\n': return make(Tok::Line);
      case '(':
        // Parentheses inside an embedded expression are counted so that only the matching ")" ends
        // it.
        if (!openParens_.empty()) openParens_.back()++;
        return make(Tok::LParen);
      case ')':
        // The ")" that closes an embedded expression yields no token of its own: the lexer goes
        // straight back into the string.
        if (!openParens_.empty() && --openParens_.back() == 0) {
          openParens_.pop_back();
          return readString();
        }
        return make(Tok::RParen);
      case '[': return make(Tok::LBracket);
      case ']': return make(Tok::RBracket);
      case '{': return make(Tok::LBrace);
      case '}': return make(Tok::RBrace);
      case ':': return make(Tok::Colon);
      case ',': return make(Tok::Comma);
      case '*': return make(Tok::Star);
      case '%': return make(Tok::Percent);
      case '#': return make(Tok::Hash);
      case '^': return make(Tok::Caret);
      case '+': return make(Tok::Plus);
      case '-': return make(Tok::Minus);
      case '~': return make(Tok::Tilde);
      case '?': return make(Tok::Question);
      case '$': return make(Tok::Dollar);
      case '|': return make(match('|') ? Tok::PipePipe : Tok::Pipe);
      case '&': return make(match('&') ? Tok::AmpAmp : Tok::Amp);
      case '=': return make(match('=') ? Tok::EqEq : Tok::Assign);
      case '!': return make(match('=') ? Tok::BangEq : Tok::Bang);
      case '<':
        if (match('<')) return make(Tok::ShiftLeft);
        return make(match('=') ? Tok::LessEq : Tok::Less);
      case '>':
        if (match('>')) return make(Tok::ShiftRight);
        return make(match('=') ? Tok::GreaterEq : Tok::Greater);
      case '.':
        if (match('.')) return make(match('.') ? Tok::DotDotDot : Tok::DotDot);
        return make(Tok::Dot);
      case '/':
        if (match('/')) {
          skipLineComment();
          continue;
        }
        if (match('*')) {
          skipBlockComment();
          continue;
        }
        return make(Tok::Slash);
      case '"':
        // Two more quotes mean a raw string. The empty string "" falls through to readString,
        // which stops at once on the second quote.
        if (peek() == '"' && peekNext() == '"') return readRawString();
        return readString();
      // One underscore makes an instance field and two make a static field.
      case '_': return readName(peek() == '_' ? Tok::StaticField : Tok::Field);
      case ';':
        // When semicolons are off, ';' falls through to the invalid character error below.
        if (semicolons_) return make(Tok::Semicolon);
        break;
      case '0':
        // Only a lowercase "0x" starts a hex literal; any other '0' is read as a decimal number
        // below.
        if (peek() == 'x') {
          advance();
          while (isHexDigit(peek())) advance();
          return makeNumber(true);
        }
        break;
      default: break;
    }
    if (isNameStart(c)) return readName(Tok::Name);
    if (isDigit(c)) {
      while (isDigit(peek())) advance();
      // A "." only continues the number when a digit follows: "1.abs" calls a method.
      if (peek() == '.' && isDigit(peekNext())) {
        advance();
        while (isDigit(peek())) advance();
      }
      // The exponent marker and its sign are consumed even when no digit follows. "2.5e-3" is read
      // whole and gives 0.0025.
      if (match('e') || match('E')) {
        if (!match('+')) match('-');
        if (!isDigit(peek())) error("Unterminated scientific notation.");
        while (isDigit(peek())) advance();
      }
      return makeNumber(false);
    }
    // The Error token has length 0, and the bad byte is already consumed, so the next call carries
    // on after it.
    if (c >= 32 && c <= 126) {
      error("Invalid character '%c'.", c);
    } else {
      error("Invalid byte 0x%x.", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    Token t = make(Tok::Error);
    t.length = 0;
    return t;
  }
  // At the end of the source, the End token is empty and starts at the end.
  tokenStart_ = at_;
  return make(Tok::End);
}

}  // namespace wren
