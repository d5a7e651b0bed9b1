// An XML property list of one flat dictionary:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <plist version="1.0">
//   <dict>
//     <key>name</key> <string>Choir</string>
//     <key>version</key> <integer>65536</integer>
//     <key>data</key> <data>CyC6kgEAAAA...</data>
//   </dict>
//   </plist>
//
// Values are <integer> (signed 64-bit), <real>, <string> (XML-escaped UTF-8) or <data> (base64).
// The reader takes exactly this: anything else (nested containers, unknown tags, a key without
// a value, bad escapes or base64, a file over 16 MiB) is refused with the line it was found on.

#include "tools/host/plist.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/standin/corefoundation.h"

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
    void skipSpace() {
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) && text[at] != '\0') ++at;
    }
    bool expect(const char* token) {
        skipSpace();
        size_t n = std::strlen(token);
        if (text.compare(at, n, token) != 0) return fail(std::string("expected ") + token);
        at += n;
        return true;
    }
    // The next tag's name ("key", "/dict", ...), leaving the cursor after it.
    bool tag(std::string& name) {
        skipSpace();
        if (at >= text.size() || text[at] != '<') return fail("expected a tag");
        size_t end = text.find('>', at);
        if (end == std::string::npos) return fail("unterminated tag");
        name = text.substr(at + 1, end - at - 1);
        at = end + 1;
        return true;
    }
    // The text up to `</name>`, unescaped.
    bool content(const std::string& name, std::string& out) {
        std::string close = "</" + name + ">";
        size_t end = text.find(close, at);
        if (end == std::string::npos) return fail("missing " + close);
        std::string raw = text.substr(at, end - at);
        at = end + close.size();
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '<') return fail("a tag inside <" + name + ">");
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            static const struct { const char* entity; char c; } kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& e : kEntities) {
                if (raw.compare(i, std::strlen(e.entity), e.entity) == 0) {
                    out += e.c;
                    i += std::strlen(e.entity) - 1;
                    known = true;
                    break;
                }
            }
            if (!known) return fail("unknown character reference");
        }
        return true;
    }
};

CFTypeRef parseValue(Reader& r) {
    std::string name, body;
    if (!r.tag(name)) return nullptr;
    if (name != "integer" && name != "real" && name != "string" && name != "data") {
        r.fail("unsupported value <" + name + ">");
        return nullptr;
    }
    if (!r.content(name, body)) return nullptr;
    if (name == "string") {
        CFStringRef s = CFStringCreateWithCString(nullptr, body.c_str(), kCFStringEncodingUTF8);
        if (s == nullptr || body.find('\0') != std::string::npos) r.fail("a string that is not UTF-8 text");
        return s;
    }
    if (name == "data") {
        std::vector<UInt8> bytes;
        if (!unbase64(body, bytes)) {
            r.fail("malformed base64 data");
            return nullptr;
        }
        return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
    }
    errno = 0;
    char* end = nullptr;
    if (name == "integer") {
        long long v = std::strtoll(body.c_str(), &end, 10);
        if (body.empty() || *end != '\0' || errno != 0) {
            r.fail("'" + body + "' is not an integer");
            return nullptr;
        }
        int64_t value = v;
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    double v = std::strtod(body.c_str(), &end);
    if (body.empty() || *end != '\0' || !std::isfinite(v)) {
        r.fail("'" + body + "' is not a real number");
        return nullptr;
    }
    return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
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

CFMutableDictionaryRef parsePropertyList(const std::string& text, std::string& error) {
    if (text.size() > kMaxFileSize) {
        error = "the file is larger than 16 MiB";
        return nullptr;
    }
    Reader r{text, 0, {}};
    r.skipSpace();
    if (text.compare(r.at, 5, "<?xml") == 0) {
        size_t end = text.find("?>", r.at);
        if (end == std::string::npos) {
            r.fail("unterminated XML declaration");
            error = r.error;
            return nullptr;
        }
        r.at = end + 2;
    }
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    bool ok = r.expect("<plist version=\"1.0\">") && r.expect("<dict>");
    while (ok) {
        std::string name, key;
        if (!r.tag(name)) break;
        if (name == "/dict") {
            ok = r.expect("</plist>");
            r.skipSpace();
            if (ok && r.at != text.size()) ok = r.fail("text after </plist>");
            break;
        }
        if (name != "key") {
            ok = r.fail("expected <key> or </dict>, found <" + name + ">");
            break;
        }
        if (!r.content("key", key)) break;
        CFTypeRef value = parseValue(r);
        // A NUL would end the key early, and "data\0x" would pass for "data".
        CFStringRef k = key.find('\0') == std::string::npos
                            ? CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8)
                            : nullptr;
        if (value == nullptr || k == nullptr || !r.error.empty()) {
            if (value) CFRelease(value);
            if (k) CFRelease(k);
            ok = r.fail("a key that is not UTF-8 text");
            break;
        }
        CFDictionarySetValue(dict, k, value);
        CFRelease(k);
        CFRelease(value);
    }
    if (!r.error.empty() || !ok) {
        error = r.error.empty() ? "malformed property list" : r.error;
        CFRelease(dict);
        return nullptr;
    }
    return dict;
}

} // namespace host
