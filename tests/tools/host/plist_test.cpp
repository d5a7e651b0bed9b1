#include "tools/host/plist.h"

#include <gtest/gtest.h>

#include "platform/standin/corefoundation.h"

namespace host {
namespace {

CFMutableDictionaryRef sampleState() {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    auto put = [&](const char* key, CFTypeRef value) {
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFDictionarySetValue(dict, k, value);
        CFRelease(k);
        CFRelease(value);
    };
    int32_t code = 0x40733632;
    double real = -0.125;
    const UInt8 bytes[] = {0x0B, 0x20, 0xBA, 0x92, 0, 1, 2, 0xFF, 0x7F, 0x80, 0x3E};
    put("subtype", CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
    put("gain", CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    put("name", CFStringCreateWithCString(nullptr, "Choir <& \xC3\xA9>", kCFStringEncodingUTF8));
    for (size_t n = 0; n <= sizeof bytes; ++n) { // every base64 padding case
        std::string key = "data" + std::to_string(n);
        put(key.c_str(), CFDataCreate(nullptr, bytes, CFIndex(n)));
    }
    return dict;
}

TEST(PropertyList, WritingThenReadingGivesAnEqualDictionary) {
    CFIndex live = StandinCFLiveObjectCount();
    CFMutableDictionaryRef state = sampleState();
    std::string text, error;
    ASSERT_TRUE(writePropertyList(state, text, error)) << error;
    CFMutableDictionaryRef back = parsePropertyList(text, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_TRUE(CFEqual(state, back)) << text;
    CFRelease(back);
    CFRelease(state);
    EXPECT_EQ(StandinCFLiveObjectCount(), live);
}

TEST(PropertyList, MalformedFilesAreRefusedWithTheLine) {
    using namespace std::string_literals;
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const std::string tail = "</dict>\n</plist>\n";
    struct Case { const char* why; std::string text; const char* says; };
    const Case cases[] = {
        {"not a property list", "hello", "line 1"},
        {"nested dictionary", head + "<key>a</key><dict></dict>\n" + tail, "unsupported value <dict>"},
        {"key without value", head + "<key>a</key>\n" + tail, "line 5: unsupported value </dict>"},
        {"value without key", head + "<integer>1</integer>\n" + tail, "expected <key>"},
        {"bad integer", head + "<key>a</key><integer>12x</integer>\n" + tail, "not an integer"},
        {"integer overflow", head + "<key>a</key><integer>99999999999999999999</integer>\n" + tail, "not an integer"},
        {"bad base64", head + "<key>a</key><data>AB$=</data>\n" + tail, "base64"},
        {"unknown entity", head + "<key>a</key><string>&nbsp;</string>\n" + tail, "character reference"},
        {"unterminated", head + "<key>a</key><string>x", "missing </string>"},
        {"trailing text", head + tail + "more", "after </plist>"},
        {"invalid UTF-8", head + "<key>a</key><string>\xFF</string>\n" + tail, "UTF-8"},
        // A NUL ends a C string: the key must not pass for the text before it ("data" here).
        {"NUL inside a key", head + "<key>data\0x</key><integer>1</integer>\n"s + tail, "UTF-8"},
        {"NUL inside a string", head + "<key>a</key><string>b\0c</string>\n"s + tail, "UTF-8"},
    };
    for (const Case& c : cases) {
        std::string error;
        CFMutableDictionaryRef dict = parsePropertyList(c.text, error);
        EXPECT_EQ(dict, nullptr) << c.why;
        if (dict) CFRelease(dict);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.why << ": " << error;
    }
}

} // namespace
} // namespace host
