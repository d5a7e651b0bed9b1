#pragma once
// Number literals as typed into a parameter's text entry.

namespace mivra {

// Reads a number at the start of `text` (zero-terminated): leading blanks (tab, line feed, form
// feed, carriage return, space), one optional sign, then a decimal or "0x" hexadecimal integer
// part. With `allowFloat` also a fraction in the same base, an exponent ('e' for decimal with
// powers of 10, 'p' for hexadecimal with powers of 2), and "inf", "infinity" or "nan" in any
// letter case. Without it the value is clamped to the int32 range.
//
// `*end` (when given) receives the position after the number. `*err` (when given) is set when
// no number starts the text (no digit, no inf or nan); the result is then 0 and `*end` is
// `text`, so "abc" is refused rather than read as 0.
double stb__clex_parse_number_literal(const char* text, const char** end, bool* err, bool allowFloat);

} // namespace mivra
