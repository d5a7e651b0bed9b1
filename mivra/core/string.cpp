/*
 * Parses a number literal by hand, one character at a time: blanks, then a sign, then either an
 * inf or nan word, or an integer part in base 10 or 16 with an optional fraction and exponent.
 * Small helpers classify blanks, fold ASCII upper case, give digit values and raise powers by
 * squaring. Failure is decided only by whether any digit or special word was consumed.
 */
#include "mivra/core/string.h"

#include <cmath>
#include <limits>

namespace mivra {

namespace {

bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive match of `word` (lower case) at `text`.
bool startsWithWord(const char* text, const char* word) {
    // Stops at the end of the word, so text longer than the word still matches; a shorter text
    // fails at its terminating zero, which never equals a lower-case letter.
    for (; *word != '\0'; ++text, ++word)
        if (lower(*text) != *word) return false;
    return true;
}

// Value of `c` as a digit in `base` (10 or 16), or -1.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16) {
        char l = lower(c);
        if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    }
    return -1;
}

// Needs one multiplication per set exponent bit plus the squarings: exponent 5 (binary 101)
// multiplies in base and base^4.
double powerBySquaring(double base, unsigned exponent) {
    double result = 1.0;
    while (exponent != 0) {
        if (exponent & 1u) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Past this every exponent already gives infinity or zero; stopping here keeps it from wrapping.
constexpr unsigned kExponentLimit = 100000;

} // namespace

double stb__clex_parse_number_literal(const char* text, const char** end, bool* err, bool allowFloat) {
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }

    double value = 0.0;
    bool sawDigit = false;
    bool special = false;
    if (allowFloat && startsWithWord(p, "inf")) {
        value = std::numeric_limits<double>::infinity();
        // Consumes all 8 letters of "infinity" only when "inity" follows "inf"; otherwise it takes
        // just 3.
        p += startsWithWord(p + 3, "inity") ? 8 : 3;
        special = true;
    } else if (allowFloat && startsWithWord(p, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        p += 3;
        special = true;
    } else {
        int base = 10;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
            (digitValue(p[2], 16) >= 0 || (allowFloat && p[2] == '.' && digitValue(p[3], 16) >= 0))) {
            base = 16; // a bare "0x" is the number 0 followed by 'x'
            p += 2;
        }
        for (int d; (d = digitValue(*p, base)) >= 0; ++p) {
            value = value * base + d;
            sawDigit = true;
        }
        if (allowFloat) {
            if (*p == '.') {
                ++p;
                double fraction = 0.0;
                double scale = 1.0;
                // The fraction is accumulated as an integer and divided once by base^digits, so
                // ".25" gives 25 / 100.
                for (int d; (d = digitValue(*p, base)) >= 0; ++p) {
                    fraction = fraction * base + d;
                    scale *= base;
                    sawDigit = true;
                }
                value += fraction / scale;
            }
            char marker = lower(*p);
            // A marker counts only after a digit, so "e5" alone is not a number; hexadecimal uses
            // 'p' because 'e' is one of its digits.
            if (sawDigit && ((base == 10 && marker == 'e') || (base == 16 && marker == 'p'))) {
                ++p;
                bool divide = false;
                if (*p == '+' || *p == '-') {
                    divide = *p == '-';
                    ++p;
                }
                unsigned exponent = 0;
                for (; *p >= '0' && *p <= '9'; ++p)
                    if (exponent < kExponentLimit) exponent = exponent * 10 + unsigned(*p - '0');
                double power = powerBySquaring(base == 10 ? 10.0 : 2.0, exponent);
                value = divide ? value / power : value * power;
            }
        }
    }

    bool failed = !sawDigit && !special;
    if (end != nullptr) *end = failed ? text : p;
    if (err != nullptr) *err = failed;
    if (failed) return 0.0;
    if (negative) value = -value;
    if (allowFloat) return value;
    // Integer mode saturates rather than wraps: "3000000000" returns 2147483647.
    if (value < -2147483648.0) return -2147483648.0;
    if (value > 2147483647.0) return 2147483647.0;
    return value;
}

} // namespace mivra
