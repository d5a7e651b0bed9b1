// An XML property list of one flat dictionary, as state files hold it:
//
//   [byte-order mark] [<?xml version="1.0" encoding="UTF-8"?>]
//   [<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">]
//   <plist version="1.0">
//   <dict>
//     <key>name</key> <string>Choir</string>
//     <key>version</key> <integer>65536</integer>
//     <key>data</key> <data>CyC6kgEAAAA...</data>
//   </dict>
//   </plist>
//
// The writer writes exactly this (without the optional parts), values <integer> (signed
// 64-bit), <real>, <string> (XML-escaped UTF-8) or <data> (base64).
//
// The reader takes what standard writers make of it: comments and processing instructions
// wherever blanks may stand, a document type, the empty forms (<string/>, <dict/>), blanks around
// a number, character references (&#38; &#x26;) and CDATA sections in text. It keeps the values
// above; a value of another kind (<true/>, <false/>, <date>, <array>, a nested <dict>) or one it
// cannot hold (an unsigned integer past 2^63, a real that is not finite) is read and dropped
// with its key: an unknown key is ignored whatever it holds, and a key the plug-in needs, left
// without a value it takes, is refused by the plug-in, which names it.
//
// Refused as corrupt, with the line: anything else (a tag left open or closed by another, a key
// without a value, text between elements, bad UTF-8, entities other than XML's five (those a
// document type declares are not expanded), malformed character references or base64, a
// malformed number),
// nesting deeper than 256, a file over 16 MiB. A binary property list or UTF-16 text is not
// corrupt but of another form (`unreadablePropertyListForm`).

#include "tools/host/plist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "consolix/utf8.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/shown.h"

namespace host {
namespace {

constexpr size_t kMaxFileSize = 16u << 20;
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string base64(const UInt8* bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < length) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < length) v |= bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < length ? kBase64[v & 63] : '=';
        if ((i / 3 + 1) % 19 == 0) out += "\n\t";
    }
    return out;
}

bool unbase64(const std::string& text, std::vector<UInt8>& out) {
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const char* at = std::strchr(kBase64, c);
        if (at == nullptr || c == '\0' || padding > 0) return false;
        bits = bits << 6 | uint32_t(at - kBase64);
        if (++count == 4) {
            out.push_back(UInt8(bits >> 16));
            out.push_back(UInt8(bits >> 8));
            out.push_back(UInt8(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1 || padding > 2) return false;
    if (count == 2) out.push_back(UInt8(bits >> 4));
    if (count == 3) {
        out.push_back(UInt8(bits >> 10));
        out.push_back(UInt8(bits >> 2));
    }
    return true;
}

std::string utf8Of(CFStringRef s) {
    std::vector<char> buffer(size_t(CFStringGetLength(s)) * 3 + 1);
    return CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8) ? buffer.data() : "";
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmedBlanks(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Appends code point `c` as UTF-8; false for one that is not a character (nor NUL, which
// would end a key early).
bool appendCharacter(std::string& out, uint32_t c) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    consolix::appendUtf8(out, c);
    return true;
}

constexpr int kMaxDepth = 256;

// The elements of a property list; of their values, a state file keeps the first four.
constexpr const char* kKept[] = {"integer", "real", "string", "data"};
constexpr const char* kDropped[] = {"true", "false", "date", "array", "dict"};

bool isElement(const std::string& name) {
    if (name == "key") return true;
    return std::any_of(std::begin(kKept), std::end(kKept), [&](const char* k) { return name == k; }) ||
           std::any_of(std::begin(kDropped), std::end(kDropped), [&](const char* k) { return name == k; });
}

// One tag: <name attributes>, </name> or <name/>.
struct Tag {
    std::string name;
    bool closing = false;
    bool empty = false; // <name/>
};

// A cursor over the text that knows its line.
struct Reader {
    const std::string& text;
    size_t at = 0;
    std::string error;

    int line() const {
        int n = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i) n += text[i] == '\n';
        return n;
    }
    bool fail(const std::string& why) {
        if (error.empty()) error = "line " + std::to_string(line()) + ": " + why;
        return false;
    }
    bool startsWith(const char* token) const { return text.compare(at, std::strlen(token), token) == 0; }
    // Moves past `close`; false when the text ends first.
    bool skipPast(const char* close, const char* what) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos) return fail(std::string("unterminated ") + what);
        at = end + std::strlen(close);
        return true;
    }
    // Blanks, comments and processing instructions.
    bool skipMisc() {
        for (;;) {
            while (at < text.size() && isBlank(text[at])) ++at;
            if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else {
                return true;
            }
        }
    }
    // <!DOCTYPE ...>, with an internal subset in brackets.
    bool skipDocumentType() {
        int brackets = 0;
        for (char quote = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (quote != 0) quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '[') ++brackets;
            else if (c == ']') --brackets;
            else if (c == '>' && brackets <= 0) return ++at, true;
        }
        return fail("unterminated document type");
    }
    // The next tag, after blanks and comments.
    bool tag(Tag& t) {
        if (!skipMisc()) return false;
        if (at >= text.size() || text[at] != '<') {
            if (at >= text.size()) return fail("the file ends inside the property list");
            return fail("text " + quoted(text.substr(at, 81)) + " where a tag belongs");
        }
        ++at;
        t.closing = at < text.size() && text[at] == '/';
        if (t.closing) ++at;
        const size_t nameStart = at;
        while (at < text.size() && !isBlank(text[at]) && text[at] != '>' && text[at] != '/') ++at;
        t.name = text.substr(nameStart, at - nameStart);
        // Attributes (the plist's version) are passed over, quoted values and all.
        for (char quote = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (quote != 0) quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '>') break;
        }
        if (at >= text.size()) return fail("unterminated tag <" + shown(t.name) + ">");
        t.empty = !t.closing && text[at - 1] == '/';
        ++at;
        if (t.name.empty()) return fail("a tag without a name");
        return true;
    }
    bool expect(const char* name, bool closing) {
        Tag t;
        if (!tag(t)) return false;
        if (t.name == name && t.closing == closing && !t.empty) return true;
        return fail(std::string("expected <") + (closing ? "/" : "") + name + ">, found <" + (t.closing ? "/" : "") +
                    shown(t.name) + ">");
    }
    // The text up to `</name>`, unescaped: entities, character references, CDATA, comments.
    bool content(const std::string& name, std::string& out) {
        out.clear();
        const std::string close = "</" + name;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '&') {
                if (!entity(out)) return false;
            } else if (c != '<') {
                out += c;
                ++at;
            } else if (startsWith("<![CDATA[")) {
                const size_t from = at + 9, end = text.find("]]>", from);
                if (end == std::string::npos) return fail("unterminated CDATA section");
                out.append(text, from, end - from);
                at = end + 3;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (startsWith(close.c_str())) {
                Tag t;
                if (!tag(t)) return false;
                return t.name == name || fail("<" + name + "> closed by </" + shown(t.name) + ">");
            } else {
                return fail("a tag inside <" + name + ">");
            }
        }
        return fail("missing </" + name + ">");
    }
    bool entity(std::string& out) {
        static const struct {
            const char* entity;
            char c;
        } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& e : kEntities) {
            if (startsWith(e.entity)) {
                out += e.c;
                at += std::strlen(e.entity);
                return true;
            }
        }
        const size_t end = text.find(';', at);
        if (startsWith("&#")) {
            const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
            const size_t from = at + (hex ? 3 : 2);
            const std::string digits = end == std::string::npos || end - at > 10 ? "" : text.substr(from, end - from);
            // Digits alone: strtoul would take a sign or blanks too.
            const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char d) {
                return hex ? std::isxdigit(static_cast<unsigned char>(d)) != 0 : (d >= '0' && d <= '9');
            });
            const std::string reference = text.substr(at, end == std::string::npos ? 12 : end - at + 1);
            if (!allDigits) return fail("malformed character reference " + quoted(reference));
            const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
            if (!appendCharacter(out, uint32_t(std::min(code, 0x110000ul))))
                return fail("character reference " + quoted(reference) + " names no character");
            at = end + 1;
            return true;
        }
        // Entities a document type declares are not expanded: a state file never needs one.
        const size_t name = std::min(end, text.find_first_of(" \t\r\n<&", at + 1));
        return fail("unknown entity " + quoted(text.substr(at, name == end ? end - at + 1 : name - at)) +
                    " (a state file takes &amp; &lt; &gt; &quot; &apos; and character references, not entities "
                    "of a document type)");
    }
    // Passes over an element whose value is not kept: a container, read to its end, or another.
    bool skipElement(const Tag& open) {
        if (open.empty) return true;
        if (open.name != "array" && open.name != "dict") {
            std::string ignored;
            return content(open.name, ignored);
        }
        std::vector<std::string> containers{open.name};
        while (!containers.empty()) {
            Tag t;
            if (!tag(t)) return false;
            if (t.closing) {
                if (t.name != containers.back())
                    return fail("<" + containers.back() + "> closed by </" + shown(t.name) + ">");
                containers.pop_back();
            } else if (!isElement(t.name)) {
                return fail("unsupported value <" + shown(t.name) + ">");
            } else if (t.empty) {
                continue;
            } else if (t.name == "array" || t.name == "dict") {
                if (containers.size() >= size_t(kMaxDepth))
                    return fail("nested deeper than " + std::to_string(kMaxDepth));
                containers.push_back(t.name);
            } else {
                std::string ignored;
                if (!content(t.name, ignored)) return false;
            }
        }
        return true;
    }
};

// The value whose opening tag was read: a new object, or null when it is of a kind not kept
// (false when it is malformed).
bool readValue(Reader& r, const Tag& open, CFTypeRef& value) {
    value = nullptr;
    const std::string& name = open.name;
    if (open.closing) return r.fail("unsupported value </" + shown(name) + ">");
    if (std::none_of(std::begin(kKept), std::end(kKept), [&](const char* k) { return name == k; })) {
        if (name == "key" || !isElement(name)) return r.fail("unsupported value <" + shown(name) + ">");
        return r.skipElement(open);
    }
    std::string body;
    if (!open.empty && !r.content(name, body)) return false;
    if (name == "string") {
        CFStringRef s = body.find('\0') == std::string::npos
                            ? CFStringCreateWithCString(nullptr, body.c_str(), kCFStringEncodingUTF8)
                            : nullptr;
        if (s == nullptr) return r.fail("a string that is not UTF-8 text");
        value = s;
        return true;
    }
    if (name == "data") {
        std::vector<UInt8> bytes;
        if (!unbase64(body, bytes)) return r.fail("malformed base64 data");
        value = CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
        return true;
    }
    // Numbers: blanks around them are no part of them, on either side.
    const std::string number = trimmedBlanks(body);
    errno = 0;
    char* end = nullptr;
    if (name == "integer") {
        const size_t sign = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
        if (number.size() == sign || number.find_first_not_of("0123456789", sign) != std::string::npos)
            return r.fail(quoted(body) + " is not an integer");
        const long long v = std::strtoll(number.c_str(), &end, 10);
        if (errno == ERANGE) {
            // Unsigned 64-bit integers are a property list's too: read, then dropped.
            errno = 0;
            if (number[0] == '-' || (std::strtoull(number.c_str(), &end, 10), errno == ERANGE))
                return r.fail(quoted(body) + " is not an integer (it needs more than 64 bits)");
            return true;
        }
        int64_t integer = v;
        value = CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer);
        return true;
    }
    const double v = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0') return r.fail(quoted(body) + " is not a real number");
    if (std::isfinite(v)) value = CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
    return true;
}

} // namespace

bool writePropertyList(CFDictionaryRef dict, std::string& out, std::string& error) {
    CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (CFIndex i = 0; i < count; ++i) {
        if (CFGetTypeID(keys[size_t(i)]) != CFStringGetTypeID()) {
            error = "the state has a key that is not text";
            return false;
        }
        out += "\t<key>" + escape(utf8Of(static_cast<CFStringRef>(keys[size_t(i)]))) + "</key>\n\t";
        CFTypeRef v = values[size_t(i)];
        CFTypeID type = CFGetTypeID(v);
        if (type == CFStringGetTypeID()) {
            out += "<string>" + escape(utf8Of(static_cast<CFStringRef>(v))) + "</string>\n";
        } else if (type == CFDataGetTypeID()) {
            auto d = static_cast<CFDataRef>(v);
            out += "<data>\n\t" + base64(CFDataGetBytePtr(d), size_t(CFDataGetLength(d))) + "\n\t</data>\n";
        } else if (type == CFNumberGetTypeID()) {
            char text[40];
            if (CFNumberIsFloatType(static_cast<CFNumberRef>(v))) {
                double real = 0;
                CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberFloat64Type, &real);
                std::snprintf(text, sizeof text, "<real>%.17g</real>\n", real);
            } else {
                int64_t integer = 0;
                CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &integer);
                std::snprintf(text, sizeof text, "<integer>%" PRId64 "</integer>\n", integer);
            }
            out += text;
        } else {
            error = "the state holds a value this file cannot carry";
            return false;
        }
    }
    out += "</dict>\n</plist>\n";
    return true;
}

const char* unreadablePropertyListForm(const std::string& text) {
    if (text.compare(0, 6, "bplist") == 0)
        return "it is a binary property list; corvane-host reads the XML form (plutil -convert xml1 converts it)";
    if (text.compare(0, 2, "\xFE\xFF") == 0 || text.compare(0, 2, "\xFF\xFE") == 0)
        return "it is UTF-16 text; corvane-host reads UTF-8 (save it as UTF-8)";
    return nullptr;
}

CFMutableDictionaryRef parsePropertyList(const std::string& text, std::string& error) {
    if (text.size() > kMaxFileSize) {
        error = "the file is larger than 16 MiB";
        return nullptr;
    }
    Reader r{text, 0, {}};
    if (r.startsWith("\xEF\xBB\xBF")) r.at = 3; // a UTF-8 byte-order mark
    // The prolog: the declaration, comments, a document type, in any order a writer chose.
    Tag root;
    bool ok = r.skipMisc();
    while (ok && r.startsWith("<!DOCTYPE")) ok = r.skipDocumentType() && r.skipMisc();
    ok = ok && r.tag(root);
    if (ok && (root.name != "plist" || root.closing || root.empty))
        ok = r.fail("expected <plist>, found <" + shown(root.name) + ">");
    Tag dict;
    ok = ok && r.tag(dict);
    if (ok && (dict.name != "dict" || dict.closing)) ok = r.fail("expected <dict>, found <" + shown(dict.name) + ">");
    CFMutableDictionaryRef result =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    while (ok && !dict.empty) {
        Tag t;
        if (!r.tag(t)) break;
        if (t.closing && t.name == "dict") break;
        if (t.name != "key" || t.closing || t.empty) {
            ok = r.fail("expected <key> or </dict>, found <" + std::string(t.closing ? "/" : "") + shown(t.name) + ">");
            break;
        }
        std::string key;
        Tag open;
        CFTypeRef value = nullptr;
        if (!r.content("key", key) || !r.tag(open) || !readValue(r, open, value)) break;
        // A NUL would end the key early, and "data\0x" would pass for "data".
        CFStringRef k = key.find('\0') == std::string::npos
                            ? CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8)
                            : nullptr;
        if (k == nullptr) {
            if (value) CFRelease(value);
            ok = r.fail("a key that is not UTF-8 text");
            break;
        }
        if (value != nullptr) CFDictionarySetValue(result, k, value);
        CFRelease(k);
        if (value) CFRelease(value);
    }
    ok = ok && r.error.empty() && r.expect("plist", true) && r.skipMisc();
    if (ok && r.at != text.size()) ok = r.fail("text after </plist>");
    if (!ok || !r.error.empty()) {
        error = r.error.empty() ? "malformed property list" : r.error;
        CFRelease(result);
        return nullptr;
    }
    return result;
}

} // namespace host
