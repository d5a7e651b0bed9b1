/*
 * Tests the property-list reader and writer. A dictionary written by writePropertyList and read
 * back by parsePropertyList must compare equal, with no CoreFoundation objects left alive. XML in
 * the forms other writers produce must parse to the same values. Binary and UTF-16 input must be
 * named by unreadablePropertyListForm. Malformed text must be refused with an error that names the
 * cause and, in many cases, the line. sampleState and holds build the dictionary to write and
 * check the dictionary that was read, so each test compares values rather than text.
 */
#include "tools/host/plist.h"

#include <gtest/gtest.h>

#include "platform/standin/corefoundation.h"

namespace host {
namespace {

// Returns a new dictionary that the caller must release. It holds one 32-bit integer, one negative
// real, one string with XML-special characters and a two-byte UTF-8 character, and twelve data
// values named data0 to data11.
CFMutableDictionaryRef sampleState() {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The kCFType callbacks make the dictionary retain both key and value, so put drops its own
    // references to both. A caller passes a freshly created value and must not release it again.
    auto put = [&](const char* key, CFTypeRef value) {
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFDictionarySetValue(dict, k, value);
        CFRelease(k);
        CFRelease(value);
    };
    int32_t code = 0x40733632;
    // -0.125 is an exact binary fraction, so reading its decimal text back can give the identical
    // double that CFEqual needs.
    double real = -0.125;
    const UInt8 bytes[] = {0x0B, 0x20, 0xBA, 0x92, 0, 1, 2, 0xFF, 0x7F, 0x80, 0x3E};
    put("subtype", CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
    put("gain", CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    put("name", CFStringCreateWithCString(nullptr, "Choir <& \xC3\xA9>", kCFStringEncodingUTF8));
    // n runs from 0 through sizeof bytes inclusive, so lengths 0 to 11 cover every remainder mod
    // 3. One byte ends in two '=' pads, two bytes in one, three bytes in none, and length 0 checks
    // empty data.
    for (size_t n = 0; n <= sizeof bytes; ++n) { // every base64 padding case
        std::string key = "data" + std::to_string(n);
        put(key.c_str(), CFDataCreate(nullptr, bytes, CFIndex(n)));
    }
    return dict;
}

TEST(PropertyList, WritingThenReadingGivesAnEqualDictionary) {
    // Taking the count first makes the check at the end independent of objects that earlier tests
    // left alive.
    CFIndex live = StandinCFLiveObjectCount();
    CFMutableDictionaryRef state = sampleState();
    std::string text, error;
    ASSERT_TRUE(writePropertyList(state, text, error)) << error;
    CFMutableDictionaryRef back = parsePropertyList(text, error);
    ASSERT_NE(back, nullptr) << error;
    // On failure the written text is printed, so the message shows what the reader was given.
    EXPECT_TRUE(CFEqual(state, back)) << text;
    CFRelease(back);
    CFRelease(state);
    // Once both dictionaries are released, an equal count means neither writing nor parsing left
    // an extra retain behind.
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

// A dictionary of the values a state holds, and the same as text of other writers' forms.
struct Expected {
    // Each case must read this value back from the "name" key.
    const char* name;
    int64_t version;
    // A std::string so that zero bytes inside the data are kept and compared.
    std::string data;
};

// True only when the dictionary holds exactly the three keys name, version and data, with e's
// values. why is filled with what was found either way, so a failing expectation can print it.
bool holds(CFDictionaryRef dict, const Expected& e, std::string& why) {
    // The value comes from a get call and is not owned, so only the key is released.
    auto get = [&](const char* key) {
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFTypeRef v = CFDictionaryGetValue(dict, k);
        CFRelease(k);
        return v;
    };
    char name[64] = "";
    int64_t version = 0;
    auto name_ = static_cast<CFStringRef>(get("name"));
    auto version_ = static_cast<CFNumberRef>(get("version"));
    auto data_ = static_cast<CFDataRef>(get("data"));
    // The comma expression sets why and then returns false.
    if (name_ == nullptr || version_ == nullptr || data_ == nullptr) return why = "a value is missing", false;
    CFStringGetCString(name_, name, sizeof name, kCFStringEncodingUTF8);
    // Reading as a 64-bit integer leaves room for values such as 65536.
    CFNumberGetValue(version_, kCFNumberSInt64Type, &version);
    // The explicit length keeps zero bytes, such as the first byte of the expected data.
    const std::string data(reinterpret_cast<const char*>(CFDataGetBytePtr(data_)), size_t(CFDataGetLength(data_)));
    why = std::string(name) + " " + std::to_string(version) + " " + std::to_string(data.size()) + " bytes, " +
          std::to_string(CFDictionaryGetCount(dict)) + " keys";
    // The count of exactly 3 makes each case prove that its extra entries did not reach the
    // dictionary. That is why the blanks case removes "gain" first.
    return std::string(name) == e.name && version == e.version && data == e.data && CFDictionaryGetCount(dict) == 3;
}

// Returns text concatenated times times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// What standard writers (CoreFoundation, plutil, Python's plistlib, editors) put in a file
// besides the values: all of it is read, and the values are the same.
TEST(PropertyList, TheFormsOfStandardWritersAreRead) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string doctype =
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // The base64 text here must decode to the four bytes held in choir below.
    const std::string values = "\t<key>name</key>\n\t<string>Choir</string>\n\t<key>version</key>\n"
                               "\t<integer>65536</integer>\n\t<key>data</key>\n\t<data>\n\tAAEC/w==\n\t</data>\n";
    // Wraps the prolog and the dictionary body in the plist and dict elements, each followed by a
    // newline.
    auto plist = [&](const std::string& prolog, const std::string& inside) {
        return prolog + "<plist version=\"1.0\">\n<dict>\n" + inside + "</dict>\n</plist>\n";
    };
    // The explicit length 4 keeps the leading zero byte, which a C-string constructor would stop
    // at.
    const Expected choir{"Choir", 65536, std::string("\x00\x01\x02\xFF", 4)};
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"the document type", plist(declaration + doctype, values)},
        {"a byte-order mark", "\xEF\xBB\xBF" + plist(declaration + doctype, values)},
        {"comments", plist(declaration + "<!-- saved by hand -->\n" + doctype, "<!-- state -->\n" + values) +
                         "<!-- end -->\n"},
        {"a processing instruction", plist(declaration + "<?editor x?>\n", values)},
        {"no declaration", plist("", values)},
        {"CR LF line ends", [&] {
             // Turns every "\n" into "\r\n", including those inside the declaration and the
             // document type.
             std::string text = plist(declaration + doctype, values), crlf;
             for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
        // An unknown key is ignored whatever it holds.
        {"unknown keys of every kind", plist(declaration + doctype, values +
             "<key>flag</key><true/><key>off</key><false />\n"
             "<key>when</key><date>2024-05-01T10:00:00Z</date>\n"
             "<key>list</key><array><integer>1</integer><array/><dict><key>x</key><string>y</string></dict></array>\n"
             "<key>nested</key><dict><key>a</key><dict/></dict><key>none</key><array/>\n"
             "<key>huge</key><integer>18446744073709551615</integer><key>odd</key><real>nan</real>\n")},
        // Blanks inside a number are read alike on both sides.
        {"blanks inside numbers", plist(declaration, "<key>name</key><string>Choir</string><key>version</key>"
                                                     "<integer>\n\t65536 \n</integer><key>data</key><data>AAEC/w==</data>"
                                                     "<key>gain</key><real> 0.5\t</real>")},
        {"references and CDATA", plist(declaration, "<key>n&#97;me</key><string>Ch&#111;<![CDATA[i]]>&#x72;</string>"
                                                     "<key>version</key><integer>+65536</integer>"
                                                     "<key>data</key><data>AAEC<!-- -->/w==</data>")},
    };
    for (const Case& c : cases) {
        std::string error, why;
        CFMutableDictionaryRef dict = parsePropertyList(c.text, error);
        ASSERT_NE(dict, nullptr) << c.why << ": " << error;
        // Only this case adds a real "gain". It is checked, then removed so that holds' three-key
        // count applies to this case as to the others.
        if (std::string(c.why) == "blanks inside numbers") {
            CFStringRef k = CFStringCreateWithCString(nullptr, "gain", kCFStringEncodingUTF8);
            double gain = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, k)), kCFNumberFloat64Type, &gain);
            EXPECT_EQ(gain, 0.5);
            CFDictionaryRemoveValue(dict, k);
            CFRelease(k);
        }
        EXPECT_TRUE(holds(dict, choir, why)) << c.why << ": " << why;
        CFRelease(dict);
    }
    std::string error;
    // Empty elements must still parse as present values. "version" is absent here, so only the key
    // count is checked, not holds.
    CFMutableDictionaryRef empty = parsePropertyList(plist(declaration, "<key>name</key><string/><key>data</key><data/>"), error);
    ASSERT_NE(empty, nullptr) << error;
    EXPECT_EQ(CFDictionaryGetCount(empty), 2) << "the empty forms hold empty values";
    CFRelease(empty);
}

// A binary property list or UTF-16 text is not corrupt but of a form this reader does not take.
TEST(PropertyList, OtherFormsAreNamed) {
    struct Case {
        std::string text;
        const char* says;
    };
    // The UTF-16 literals become std::string at their first NUL. The reader therefore sees only
    // the mark and '<' (3 bytes), or the mark alone (2 bytes), so the form is named from the
    // leading bytes alone.
    const Case cases[] = {
        {std::string("bplist00\xD1\x01\x02", 11), "it is a binary property list; corvane-host reads the XML form"},
        {"\xFF\xFE<\0?\0x\0m\0l\0", "it is UTF-16 text"},
        {"\xFE\xFF\0<\0?\0x\0m\0l", "it is UTF-16 text"},
    };
    for (const Case& c : cases) {
        const char* form = unreadablePropertyListForm(c.text);
        ASSERT_NE(form, nullptr) << c.says;
        // A position of 0 means the message begins with the expected text; more may follow it.
        EXPECT_EQ(std::string(form).find(c.says), 0u) << form;
    }
    // Null means the text is of a form the reader takes.
    EXPECT_EQ(unreadablePropertyListForm("<?xml version=\"1.0\"?><plist/>"), nullptr);
    EXPECT_EQ(unreadablePropertyListForm("\xEF\xBB\xBF<?xml?>"), nullptr) << "UTF-8 with its mark is read";
}

TEST(PropertyList, MalformedFilesAreRefusedWithTheLine) {
    using namespace std::string_literals;
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const std::string tail = "</dict>\n</plist>\n";
    struct Case { const char* why; std::string text; const char* says; };
    const Case cases[] = {
        {"not a property list", "hello", "line 1"},
        {"key without value", head + "<key>a</key>\n" + tail, "line 5: unsupported value </dict>"},
        {"value without key", head + "<integer>1</integer>\n" + tail, "expected <key>"},
        {"bad integer", head + "<key>a</key><integer>12x</integer>\n" + tail, "not an integer"},
        {"integer overflow", head + "<key>a</key><integer>99999999999999999999</integer>\n" + tail, "not an integer"},
        {"bad base64", head + "<key>a</key><data>AB$=</data>\n" + tail, "base64"},
        {"unknown entity", head + "<key>a</key><string>&nbsp;</string>\n" + tail, "line 4: unknown entity '&nbsp;'"},
        // Entities a document type declares are not expanded; the refusal names them as entities.
        {"an entity of the document type",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>a</key><string>&x;</string>\n" + tail,
         "line 5: unknown entity '&x;' (a state file takes &amp; &lt; &gt; &quot; &apos; and character references, "
         "not entities of a document type)"},
        // After a whole group of four letters, a fifth alone holds 6 bits: less than a byte.
        {"base64 one letter past a group", head + "<key>a</key><data>AAEC/</data>\n" + tail, "malformed base64"},
        // A character reference is digits alone; strtoul would take the sign.
        {"a signed character reference", head + "<key>a</key><string>&#+65;</string>\n" + tail,
         "malformed character reference '&#+65;'"},
        {"unterminated", head + "<key>a</key><string>x", "missing </string>"},
        {"trailing text", head + tail + "more", "after </plist>"},
        {"invalid UTF-8", head + "<key>a</key><string>\xFF</string>\n" + tail, "UTF-8"},
        // A NUL ends a C string: the key must not pass for the text before it ("data" here).
        {"NUL inside a key", head + "<key>data\0x</key><integer>1</integer>\n"s + tail, "UTF-8"},
        {"NUL inside a string", head + "<key>a</key><string>b\0c</string>\n"s + tail, "UTF-8"},
        {"unknown element", head + "<key>a</key><integers>1</integers>\n" + tail, "unsupported value <integers>"},
        {"unknown element inside", head + "<key>a</key><array><foo/></array>\n" + tail, "unsupported value <foo>"},
        {"crossed containers", head + "<key>a</key><array><dict></array></dict>\n" + tail, "<dict> closed by </array>"},
        {"too deep", head + "<key>a</key>" + repeated("<array>", 300) + repeated("</array>", 300) + "\n" + tail,
         "nested deeper than 256"},
        {"hexadecimal integer", head + "<key>a</key><integer>0x10</integer>\n" + tail, "'0x10' is not an integer"},
        {"two integers", head + "<key>a</key><integer>1 2</integer>\n" + tail, "'1 2' is not an integer"},
        {"empty integer", head + "<key>a</key><integer/>\n" + tail, "'' is not an integer"},
        {"text between elements", head + "<key>a</key>\nloose<integer>1</integer>\n" + tail,
         "line 5: text 'loose<integer>1</integer>?</dict>?</plist>?' where a tag belongs"},
        {"string closed by another", head + "<key>a</key><string>x</strings>\n" + tail, "<string> closed by </strings>"},
        {"unterminated comment", head + "<!-- a\n" + tail, "unterminated comment"},
        {"unterminated CDATA", head + "<key>a</key><string><![CDATA[x</string>\n" + tail, "unterminated CDATA"},
        {"not a character", head + "<key>a</key><string>&#xD800;</string>\n" + tail,
         "character reference '&#xD800;' names no character"},
        {"another root", "<?xml version=\"1.0\"?>\n<array/>", "expected <plist>, found <array>"},
    };
    for (const Case& c : cases) {
        std::string error;
        CFMutableDictionaryRef dict = parsePropertyList(c.text, error);
        // A parse that wrongly succeeds still releases its dictionary below, so the failure is not
        // also a leak.
        EXPECT_EQ(dict, nullptr) << c.why;
        if (dict) CFRelease(dict);
        // The expected text may appear anywhere in the error, after any line prefix.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.why << ": " << error;
    }
}

} // namespace
} // namespace host
