// The lexer: turns source text into tokens on demand.
#include "wren/vm/lexer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "wren/vm/vm.h"

namespace wren {

namespace {

// The length is stored so readName can reject a keyword by length before comparing bytes.
struct Keyword {
  const char* text;
  int length;
  TokenType type;
};

const Keyword kKeywords[] = {
    {"break", 5, TokenType::Break},       {"continue", 8, TokenType::Continue},
    {"class", 5, TokenType::Class},       {"construct", 9, TokenType::Construct},
    {"else", 4, TokenType::Else},         {"false", 5, TokenType::False},
    {"for", 3, TokenType::For},           {"foreign", 7, TokenType::Foreign},
    {"if", 2, TokenType::If},             {"import", 6, TokenType::Import},
    {"as", 2, TokenType::As},             {"in", 2, TokenType::In},
    {"is", 2, TokenType::Is},             {"null", 4, TokenType::Null},
    {"return", 6, TokenType::Return},     {"static", 6, TokenType::Static},
    {"super", 5, TokenType::Super},       {"this", 4, TokenType::This},
    {"true", 4, TokenType::True},         {"var", 3, TokenType::Var},
    {"while", 5, TokenType::While},
};

// Accepts letters and underscore; digits are allowed only after the first character, through
// readName's loop.
bool isName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char peekChar(Parser* p) { return *p->currentChar; }
// At the end both peeks return '\0', so nothing past the terminator is read.
char peekNextChar(Parser* p) { return peekChar(p) == '\0' ? '\0' : p->currentChar[1]; }
// Consuming a newline advances currentLine, so tokens and errors after it report the new line.
char nextChar(Parser* p) {
  char c = peekChar(p);
  p->currentChar++;
  if (c == '\n') p->currentLine++;
  return c;
}
bool matchChar(Parser* p, char c) {
  if (peekChar(p) != c) return false;
  nextChar(p);
  return true;
}

void makeToken(Parser* p, TokenType type) {
  p->next.type = type;
  p->next.start = p->tokenStart;
  p->next.length = static_cast<int>(p->currentChar - p->tokenStart);
  p->next.line = p->currentLine;
  // A line token's line is the line it ends.
  if (type == TokenType::Line) p->next.line--;
}

// The second character is consumed only when it matches: "==" gives EqEq, while "=x" gives Eq and
// leaves x.
void twoCharToken(Parser* p, char c, TokenType two, TokenType one) { makeToken(p, matchChar(p, c) ? two : one); }

void skipLineComment(Parser* p) {
  while (peekChar(p) != '\n' && peekChar(p) != '\0') nextChar(p);
}

void skipBlockComment(Parser* p) {
  int nesting = 1;
  while (nesting > 0) {
    if (peekChar(p) == '\0') {
      lexError(p, "Unterminated block comment.");
      // The '\0' is left unconsumed, so nextToken's loop stops there and produces Eof.
      return;
    }
    if (peekChar(p) == '/' && peekNextChar(p) == '*') {
      nextChar(p);
      nextChar(p);
      nesting++;
    } else if (peekChar(p) == '*' && peekNextChar(p) == '/') {
      nextChar(p);
      nextChar(p);
      nesting--;
    } else {
      nextChar(p);
    }
  }
}

// -1 marks a non-hex character; callers use it to end a digit run or to report a bad escape.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void makeNumber(Parser* p, bool isHex) {
  // errno is cleared first so that an ERANGE left by an earlier call isn't taken as this literal's
  // overflow.
  errno = 0;
  double value;
  if (isHex) {
    // Parsing starts at tokenStart, which still includes the "0x" prefix; base 16 accepts it. The
    // end pointer isn't needed because the lexer has already found the literal's extent.
    value = static_cast<double>(std::strtoull(p->tokenStart, nullptr, 16));
  } else {
    value = std::strtod(p->tokenStart, nullptr);
  }
  if (errno == ERANGE) {
    lexError(p, "Number literal was too large (%d).", static_cast<int>(sizeof(unsigned long long)));
    // An overflowing literal becomes 0 after the error, so a number token is still produced.
    value = 0;
  }
  p->next.value = numVal(value);
  makeToken(p, TokenType::Number);
}

void readHexNumber(Parser* p) {
  // Reached only after '0' has been consumed and peekChar saw a lowercase 'x'.
  nextChar(p);  // the 'x'
  while (hexDigit(peekChar(p)) != -1) nextChar(p);
  makeNumber(p, true);
}

void readNumber(Parser* p) {
  while (isDigit(peekChar(p))) nextChar(p);
  // A '.' is taken only when a digit follows, so "1..3" lexes as Number 1, DotDot, Number 3, and
  // "1.foo" lexes as Number then Dot.
  if (peekChar(p) == '.' && isDigit(peekNextChar(p))) {
    nextChar(p);
    while (isDigit(peekChar(p))) nextChar(p);
  }
  if (matchChar(p, 'e') || matchChar(p, 'E')) {
    // Accepts at most one sign, either '+' or '-'.
    if (!matchChar(p, '+')) matchChar(p, '-');
    // "1e" or "1e+" with no digits reports an error but still yields a number token from whatever
    // strtod parses.
    if (!isDigit(peekChar(p))) lexError(p, "Unterminated scientific notation.");
    while (isDigit(peekChar(p))) nextChar(p);
  }
  makeNumber(p, false);
}

void readName(Parser* p, TokenType type, char firstChar) {
  while (isName(peekChar(p)) || isDigit(peekChar(p))) nextChar(p);
  // The length covers the first character, consumed by nextToken, plus the run scanned here.
  size_t length = p->currentChar - p->tokenStart;
  // Scans the keyword table in order. No keyword starts with '_', so Field and StaticField names
  // never match and keep their type.
  for (const Keyword& k : kKeywords) {
    if (length == static_cast<size_t>(k.length) && std::memcmp(p->tokenStart, k.text, length) == 0) {
      type = k.type;
      break;
    }
  }
  (void)firstChar;
  makeToken(p, type);
}

// Reads a \x, \u or \U escape of digits hex digits into the buffer.
int readHexEscape(Parser* p, int digits, const char* description) {
  // Accumulates the digits most significant first: "41" gives 4*16 + 1 = 65.
  int value = 0;
  for (int i = 0; i < digits; i++) {
    if (peekChar(p) == '"' || peekChar(p) == '\0') {
      lexError(p, "Incomplete %s escape sequence.", description);
      // Don't consume the closing quote or the end.
      return -1;
    }
    // A non-hex character is consumed before the error, unlike a quote or the end of the source.
    int digit = hexDigit(nextChar(p));
    if (digit == -1) {
      lexError(p, "Invalid %s escape sequence.", description);
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Pairs the byte buffer with its VM so that add can grow the storage through bufferWrite.
struct ByteVec {
  WrenVM* vm;
  Buffer<uint8_t> b;
  void add(uint8_t c) { bufferWrite(vm, b, c); }
};

void readUnicodeEscape(Parser* p, ByteVec& out, int length) {
  int value = readHexEscape(p, length, "Unicode");
  if (value < 0) return;
  int numBytes = utf8EncodeNumBytes(value);
  // 0 means the value is above 0x10ffff, which utf8EncodeNumBytes rejects.
  if (numBytes == 0) {
    lexError(p, "Invalid Unicode code point.");
    return;
  }
  uint8_t bytes[4];
  utf8Encode(value, bytes);
  for (int i = 0; i < numBytes; i++) out.add(bytes[i]);
}

void finishString(Parser* p, ByteVec& out, TokenType type) {
  // The string object is made from the collected bytes, and the temporary buffer is released at
  // once, so it never outlives the token.
  p->next.value = newStringLength(p->vm, reinterpret_cast<const char*>(out.b.data), out.b.count);
  bufferClear(p->vm, out.b);
  makeToken(p, type);
}

void readRawString(Parser* p) {
  // Entered after the first quote has been consumed; nextToken has only peeked at the next two.
  ByteVec out{p->vm, {}};
  // Skip the two remaining opening quotes.
  nextChar(p);
  nextChar(p);
  // start is just past the three opening quotes. The content is copied verbatim, with no escapes
  // or interpolation.
  const char* start = p->currentChar;
  const char* end = nullptr;
  for (;;) {
    char c = peekChar(p);
    // An unterminated raw string still yields its content up to the end, after the error.
    if (c == '\0') {
      lexError(p, "Unterminated raw string.");
      end = p->currentChar;
      break;
    }
    // currentChar[1] is read only when c is '"', and [2] only when [1] is '"', so '\0' stops the
    // checks before anything past the end is read.
    if (c == '"' && p->currentChar[1] == '"' && p->currentChar[2] == '"') {
      end = p->currentChar;
      nextChar(p);
      nextChar(p);
      nextChar(p);
      break;
    }
    nextChar(p);
  }
  // A first line holding only whitespace is dropped, and so is a last one.
  const char* s = start;
  while (s < end && (*s == ' ' || *s == '\t')) s++;
  // Example: in """\n  hi\n  """ the first line is empty, so start moves past its newline. The
  // last line holds only spaces, so end moves back before the newline that precedes it, giving "
  // hi".
  if (s < end && *s == '\n') start = s + 1;
  else if (s + 1 < end && s[0] == '\r' && s[1] == '\n') start = s + 2;
  const char* e = end;
  while (e > start && (e[-1] == ' ' || e[-1] == '\t')) e--;
  // end moves only when the trailing whitespace reaches a newline; otherwise e is discarded and
  // trailing spaces on a content line stay.
  if (e > start && e[-1] == '\n') {
    e--;
    if (e > start && e[-1] == '\r') e--;
    end = e;
  }
  for (const char* c = start; c < end; c++) out.add(static_cast<uint8_t>(*c));
  finishString(p, out, TokenType::String);
}

void readString(Parser* p) {
  // Bytes are gathered in out so escapes can be translated as they are read; the closing quote is
  // consumed but not stored.
  ByteVec out{p->vm, {}};
  TokenType type = TokenType::String;
  for (;;) {
    char c = nextChar(p);
    if (c == '"') break;
    if (c == '\0') {
      lexError(p, "Unterminated string.");
      // Don't consume the end: the parser must still see it.
      p->currentChar--;
      break;
    }
    if (c == '%') {
      // At the nesting limit the error is reported and the '%' is then kept as an ordinary
      // character.
      if (p->numParens < kMaxInterpolationNesting) {
        // The end of the source is left for the parser, like every other end.
        if (peekChar(p) == '(') {
          nextChar(p);
        } else {
          lexError(p, "Expect '(' after '%%'.");
          // After a missing '(' the next character is skipped, and the interpolation still opens
          // so lexing continues in a consistent state.
          if (peekChar(p) != '\0') nextChar(p);
        }
        // A new level starts with one open parenthesis, its own '('. For "a %(f(x)) b" the tokens
        // are Interpolation "a ", f, '(' (count 2), x, ')' (count 1). The outer ')' takes the
        // count to 0 and resumes the string as String " b".
        p->parens[p->numParens++] = 1;
        type = TokenType::Interpolation;
        break;
      }
      lexError(p, "Interpolation may only nest %d levels deep.", kMaxInterpolationNesting);
    }
    if (c == '\\') {
      // A backslash ending the source: the next turn reports the string unterminated.
      if (peekChar(p) == '\0') continue;
      switch (nextChar(p)) {
        case '"': out.add('"'); break;
        case '\\': out.add('\\'); break;
        case '%': out.add('%'); break;
        // \0 stores a NUL byte; the string's length is counted, so the byte is kept.
        case '0': out.add('\0'); break;
        case 'a': out.add('\a'); break;
        case 'b': out.add('\b'); break;
        case 'e': out.add(0x1b); break;
        case 'f': out.add('\f'); break;
        case 'n': out.add('\n'); break;
        case 'r': out.add('\r'); break;
        case 't': out.add('\t'); break;
        case 'u': readUnicodeEscape(p, out, 4); break;
        case 'U': readUnicodeEscape(p, out, 8); break;
        case 'v': out.add('\v'); break;
        case 'x': {
          int value = readHexEscape(p, 2, "byte");
          if (value >= 0) out.add(static_cast<uint8_t>(value));
          break;
        }
        default:
          // currentChar[-1] is the character just consumed after the backslash.
          lexError(p, "Invalid escape character '%c'.", p->currentChar[-1]);
          break;
      }
    } else {
      out.add(static_cast<uint8_t>(c));
    }
  }
  finishString(p, out, type);
}

}  // namespace

// No token is read here. Error placeholders fill next, current and previous until nextToken shifts
// real tokens in.
void initParser(Parser* parser, WrenVM* vm, ObjModule* module, const char* source, bool printErrors) {
  parser->vm = vm;
  parser->module = module;
  parser->source = source;
  parser->tokenStart = source;
  parser->currentChar = source;
  parser->currentLine = 1;
  parser->numParens = 0;
  parser->printErrors = printErrors;
  parser->hasError = false;
  // When enabled, ';' becomes a token; otherwise it falls into nextToken's invalid-character
  // branch.
  parser->allowSemicolons = vm->config.allowSemicolons != 0;
  // Skip a shebang line.
  if (source[0] == '#' && source[1] == '!') {
    while (*parser->currentChar != '\n' && *parser->currentChar != '\0') parser->currentChar++;
  }
  // The shebang's newline is not consumed, so it becomes the first Line token and line counting
  // stays at 1 until then.
  parser->next = Token{};
  parser->next.type = TokenType::Error;
  parser->next.start = source;
  parser->next.line = 1;
  parser->current = parser->next;
  parser->previous = parser->next;
}

void nextToken(Parser* p) {
  p->previous = p->current;
  p->current = p->next;
  // Nothing after the end; keep returning it.
  if (p->next.type == TokenType::Eof) return;
  if (p->current.type == TokenType::Eof) return;

  // The literal value is reset so that a token other than a literal doesn't carry the previous
  // number or string.
  p->next.value = kNullVal;
  // Whitespace and comments break out of the switch and go round again; every token case returns,
  // so the loop ends only at '\0'.
  while (peekChar(p) != '\0') {
    p->tokenStart = p->currentChar;
    char c = nextChar(p);
    switch (c) {
      case '(':
        // Inside an interpolation, count nesting so the closing ')' can be found.
        if (p->numParens > 0) p->parens[p->numParens - 1]++;
        makeToken(p, TokenType::LeftParen);
        return;
      case ')':
        // Only the innermost level is decremented; when it reaches 0, this ')' closes the
        // interpolated expression.
        if (p->numParens > 0 && --p->parens[p->numParens - 1] == 0) {
          // This is the end of an interpolated expression: continue the string.
          p->numParens--;
          // The ')' is consumed but not emitted. The string continues and may itself end in
          // another Interpolation token.
          readString(p);
          return;
        }
        makeToken(p, TokenType::RightParen);
        return;
      case '[': makeToken(p, TokenType::LeftBracket); return;
      case ']': makeToken(p, TokenType::RightBracket); return;
      case '{': makeToken(p, TokenType::LeftBrace); return;
      case '}': makeToken(p, TokenType::RightBrace); return;
      case ':': makeToken(p, TokenType::Colon); return;
      case ',': makeToken(p, TokenType::Comma); return;
      case '*': makeToken(p, TokenType::Star); return;
      case '%': makeToken(p, TokenType::Percent); return;
      case '#': makeToken(p, TokenType::Hash); return;
      case '^': makeToken(p, TokenType::Caret); return;
      case '+': makeToken(p, TokenType::Plus); return;
      case '-': makeToken(p, TokenType::Minus); return;
      case '~': makeToken(p, TokenType::Tilde); return;
      case '?': makeToken(p, TokenType::Question); return;
      case '$': makeToken(p, TokenType::Dollar); return;
      case '|': twoCharToken(p, '|', TokenType::PipePipe, TokenType::Pipe); return;
      case '&': twoCharToken(p, '&', TokenType::AmpAmp, TokenType::Amp); return;
      case '=': twoCharToken(p, '=', TokenType::EqEq, TokenType::Eq); return;
      case '!': twoCharToken(p, '=', TokenType::BangEq, TokenType::Bang); return;
      case '.':
        if (matchChar(p, '.')) {
          twoCharToken(p, '.', TokenType::DotDotDot, TokenType::DotDot);
          return;
        }
        makeToken(p, TokenType::Dot);
        return;
      case '/':
        if (matchChar(p, '/')) {
          // A line comment stops before its '\n', so the newline still becomes a Line token.
          skipLineComment(p);
          break;
        }
        if (matchChar(p, '*')) {
          skipBlockComment(p);
          break;
        }
        makeToken(p, TokenType::Slash);
        return;
      case '<':
        // '<<' has no '=' form; only a single '<' combines with '='.
        if (matchChar(p, '<')) makeToken(p, TokenType::LtLt);
        else twoCharToken(p, '=', TokenType::LtEq, TokenType::Lt);
        return;
      case '>':
        if (matchChar(p, '>')) makeToken(p, TokenType::GtGt);
        else twoCharToken(p, '=', TokenType::GtEq, TokenType::Gt);
        return;
      // '\r' is skipped as whitespace, so a CRLF line ending yields one Line token.
      case '\n': makeToken(p, TokenType::Line); return;
      case ' ':
      case '\r':
      case '\t':
        while (peekChar(p) == ' ' || peekChar(p) == '\r' || peekChar(p) == '\t') nextChar(p);
        break;
      case '"':
        // Three quotes open a raw string. An empty "" goes to readString, which meets the second
        // quote at once and returns an empty string.
        if (peekChar(p) == '"' && peekNextChar(p) == '"') {
          readRawString(p);
          return;
        }
        readString(p);
        return;
      case '_':
        // c is the '_' already consumed; a second underscore makes "__x" a static field, otherwise
        // "_x" is a field.
        readName(p, peekChar(p) == '_' ? TokenType::StaticField : TokenType::Field, c);
        return;
      case '0':
        // Only "0x" starts a hex literal; "0" or "01" go to readNumber.
        if (peekChar(p) == 'x') {
          readHexNumber(p);
          return;
        }
        readNumber(p);
        return;
      default:
        if (c == ';' && p->allowSemicolons) {
          makeToken(p, TokenType::Semicolon);
          return;
        }
        if (isName(c)) {
          readName(p, TokenType::Name, c);
        } else if (isDigit(c)) {
          readNumber(p);
        } else {
          // Printable ASCII is shown as the character and any other byte in hex, which includes
          // UTF-8 bytes outside strings.
          if (c >= 32 && c <= 126) {
            lexError(p, "Invalid character '%c'.", c);
          } else {
            lexError(p, "Invalid byte 0x%x.", static_cast<uint8_t>(c));
          }
          // The bad character is already consumed, so the next call continues after it.
          p->next.type = TokenType::Error;
          p->next.length = 0;
          p->next.start = p->tokenStart;
          p->next.line = p->currentLine;
        }
        return;
    }
  }
  // The end of the source.
  p->tokenStart = p->currentChar;
  makeToken(p, TokenType::Eof);
}

void reportError(Parser* parser, int line, const char* label, const char* format, va_list args) {
  // hasError is set even when nothing is printed, so the caller can still tell that compilation
  // failed.
  parser->hasError = true;
  if (!parser->printErrors) return;
  WrenVM* vm = parser->vm;
  if (vm->config.errorFn == nullptr) return;
  // The buffer has a fixed size; snprintf and vsnprintf truncate a longer message.
  char message[kMaxVariableName * 2 + 256];
  int length = std::snprintf(message, sizeof message, "%s: ", label);
  std::vsnprintf(message + length, sizeof message - length, format, args);
  // A module without a name is reported as "<unknown>".
  const char* module = parser->module->name != nullptr ? parser->module->name->value : "<unknown>";
  vm->config.errorFn(vm, WREN_ERROR_COMPILE, module, line, message);
}

void lexError(Parser* parser, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Lexer errors use the line of the current character. For a multi-line string or comment that is
  // where the problem was found, not where the token began.
  reportError(parser, parser->currentLine, "Error", format, args);
  va_end(args);
}

}  // namespace wren
