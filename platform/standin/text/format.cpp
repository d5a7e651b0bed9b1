// Each conversion is cut out of the format and handed to snprintf with an argument of the type
// its length modifier names; %@ takes an object and inserts its description.

#include "platform/standin/text/format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace standin {
namespace {

// First measures the output with a null buffer, then grows the string by n+1 so snprintf can write
// its NUL into the string's own storage, then trims that NUL. When n <= 0 (empty output or an
// error), nothing is appended.
template <typename T>
void appendFormatted(std::string& out, const std::string& directive, T value) {
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0) return;
    size_t at = out.size();
    out.resize(at + size_t(n) + 1);
    std::snprintf(&out[at], size_t(n) + 1, directive.c_str(), value);
    out.resize(at + size_t(n));
}

} // namespace

// Walks the format once, copying literal text and rebuilding each directive from flags, width,
// precision and length. Arguments are taken in order with va_arg, so every argument must match the
// type its conversion reads, or all later ones shift.
std::string formatWithObjects(const char* format, va_list args, std::string (*describeObject)(const void* object)) {
    std::string out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out.push_back('%');
            ++p;
            continue;
        }
        std::string directive = "%";
        while (*p != '\0' && std::strchr("-+ #0'", *p)) directive.push_back(*p++);
        // A '*' width is taken from the arguments now and written as digits, so snprintf sees one
        // value only; for example "%*d" with 5 and 42 becomes "%5d" with 42.
        if (*p == '*') {
            directive += std::to_string(va_arg(args, int));
            ++p;
        }
        while (*p >= '0' && *p <= '9') directive.push_back(*p++);
        if (*p == '.') {
            directive.push_back(*p++);
            if (*p == '*') {
                directive += std::to_string(va_arg(args, int));
                ++p;
            }
            while (*p >= '0' && *p <= '9') directive.push_back(*p++);
        }
        std::string length;
        while (*p != '\0' && std::strchr("hlqLzjt", *p)) length.push_back(*p++);
        char conversion = *p;
        // A format that ends inside a directive is copied verbatim from its '%'.
        if (conversion == '\0') {
            out.append(start);
            break;
        }
        ++p;
        // "q" becomes "ll" because snprintf has no "q".
        std::string full = directive + (length == "q" ? "ll" : length) + conversion;
        switch (conversion) {
        case '@': {
            const void* object = va_arg(args, const void*);
            // %@ ignores any flags, width and precision given with it.
            out += object ? describeObject(object) : "(null)";
            break;
        }
        case 'd':
        case 'i':
        case 'c':
            // "z" and "t" both read ptrdiff_t for signed conversions and size_t for unsigned ones.
            if (length == "l") appendFormatted(out, full, va_arg(args, long));
            else if (length == "ll" || length == "q") appendFormatted(out, full, va_arg(args, long long));
            else if (length == "z" || length == "t") appendFormatted(out, full, va_arg(args, ptrdiff_t));
            else if (length == "j") appendFormatted(out, full, va_arg(args, intmax_t));
            else appendFormatted(out, full, va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (length == "l") appendFormatted(out, full, va_arg(args, unsigned long));
            else if (length == "ll" || length == "q") appendFormatted(out, full, va_arg(args, unsigned long long));
            else if (length == "z" || length == "t") appendFormatted(out, full, va_arg(args, size_t));
            else if (length == "j") appendFormatted(out, full, va_arg(args, uintmax_t));
            else appendFormatted(out, full, va_arg(args, unsigned));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L") appendFormatted(out, full, va_arg(args, long double));
            else appendFormatted(out, full, va_arg(args, double));
            break;
        case 's': {
            const char* text = va_arg(args, const char*);
            // Any length modifier is dropped for %s, so "%ls" formats as a narrow string; a null
            // pointer prints "(null)" within the given width.
            appendFormatted(out, directive + "s", text ? text : "(null)");
            break;
        }
        case 'p':
            // %p ignores flags and width.
            appendFormatted(out, "%p", va_arg(args, void*));
            break;
        // No argument is consumed for an unknown conversion.
        default: // not a conversion this stand-in knows: keep the text as it stands
            out.append(start, p);
            break;
        }
    }
    return out;
}

} // namespace standin
