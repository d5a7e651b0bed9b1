// State files: a saved state restores the same sound; a damaged or foreign one is refused with
// the plug-in's own reason, before anything is written.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <functional>

#include "hostrun.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/plist.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::run;

// A state saved after a render with a preset and two settings must, when restored under another
// entry, give byte-identical output. A third render with neither must differ, which shows the
// state was not a no-op.
TEST(StateFiles, AStateSavedAfterARenderRestoresTheSameSound) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 3000), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    Outcome first = run({"render", "--in", dir / "in.wav", "--out", dir / "a.wav", "--preset", "Loud", "--set",
                         "Gain=-7.5", "--set", "mode=Hot", "--state-out", dir / "state.plist"});
    ASSERT_EQ(first.status, 0) << first.err;
    Outcome second = run({"render", "--entry", "cm", "--in", dir / "in.wav", "--out", dir / "b.wav", "--state-in",
                          dir / "state.plist"});
    ASSERT_EQ(second.status, 0) << second.err;
    // This render shows that the restored state changed the sound, so the equality above is not
    // trivial.
    Outcome plain = run({"render", "--in", dir / "in.wav", "--out", dir / "c.wav"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string a = testutil::readBytes(dir / "a.wav");
    EXPECT_EQ(testutil::readBytes(dir / "b.wav"), a) << "the restored state sounds the same";
    EXPECT_NE(testutil::readBytes(dir / "c.wav"), a) << "and it made a difference";
}

// A state file as other programs write it back (plutil, an editor, Python's plistlib): a byte-order
// mark, the document type, comments, another key holding a dictionary, blanks around numbers.
TEST(StateFiles, AStateFileInAnotherWritersFormRestoresTheSameSound) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 3000), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_EQ(run({"render", "--in", dir / "in.wav", "--out", dir / "a.wav", "--set", "Gain=-7.5", "--set", "mode=Hot",
                   "--state-out", dir / "state.plist"})
                  .status,
              0);
    std::string text = testutil::readBytes(dir / "state.plist");
    // Replaces every occurrence, resuming after the inserted text so the new text is not matched
    // again. For example, "<integer>" becomes "<integer> " and the search continues past the
    // blank.
    auto replace = [&](const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    // Places a comment and the document type after the declaration's closing "?>" and newline.
    replace("?>\n", "?>\n<!-- edited -->\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
    // Adds a key holding a nested dictionary and array, which the reader must pass over while
    // still reading the state's own keys.
    replace("<dict>\n", "<dict>\n\t<key>com.example.host</key>\n\t<dict><key>track</key><array><true/></array></dict>\n");
    // Together with the next replacement, this surrounds every integer's digits with blanks and a
    // newline.
    replace("<integer>", "<integer> ");
    replace("</integer>", "\n\t</integer>");
    // Prefixes a UTF-8 byte-order mark.
    testutil::writeBytes(dir / "edited.plist", "\xEF\xBB\xBF" + text);
    const Outcome r = run({"render", "--in", dir / "in.wav", "--out", dir / "b.wav", "--state-in", dir / "edited.plist"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(testutil::readBytes(dir / "b.wav") == testutil::readBytes(dir / "a.wav")) << "the same sound";

    // An explicit 17-byte binary property list. The expected error goes beyond the form's name and
    // ends with a conversion hint.
    testutil::writeBytes(dir / "binary.plist", std::string("bplist00\xD1\x01\x02\x51\x61\x51\x62\x08\x0B\x0D", 17));
    const Outcome binary = run({"render", "--in", dir / "in.wav", "--out", dir / "c.wav", "--state-in", dir / "binary.plist"});
    EXPECT_EQ(binary.status, 1);
    EXPECT_EQ(binary.err, "corvane-host: cannot read the state file " + (dir / "binary.plist") +
                              ": it is a binary property list; corvane-host reads the XML form (plutil -convert xml1 "
                              "converts it)\n");
}

// Rewrites the state file at `path` through `change`.
void edit(const std::string& path, const std::function<void(CFMutableDictionaryRef)>& change) {
    std::string why;
    CFMutableDictionaryRef state = parsePropertyList(testutil::readBytes(path), why);
    ASSERT_NE(state, nullptr) << why;
    change(state);
    std::string text;
    // Writing back through writePropertyList puts each case's change in the writer's own form.
    ASSERT_TRUE(writePropertyList(state, text, why)) << why;
    CFRelease(state);
    testutil::writeBytes(path, text);
}

// Takes ownership of value and releases it after the dictionary retains it, like put in the
// property-list test.
void put(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, k, value);
    CFRelease(k);
    CFRelease(value);
}

// Reads key as a signed 64-bit integer.
int64_t integer(CFDictionaryRef dict, const char* key) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    int64_t value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, k)), kCFNumberSInt64Type, &value);
    CFRelease(k);
    return value;
}

// Each case starts from a fresh copy of a good state and changes one thing. It must end with
// status 1, an exact error on standard error, nothing on standard output, and the folder still
// holding only in.wav, first.wav, good.plist and state.plist.
TEST(StateFiles, ARefusedStateSaysWhyAndNothingIsWritten) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 1000), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_EQ(run({"render", "--in", dir / "in.wav", "--out", dir / "first.wav", "--state-out", dir / "good.plist"})
                  .status,
              0);
    struct Case {
        const char* why;
        std::function<void(CFMutableDictionaryRef)> change;
        const char* reason;
        bool product = false; // loaded into Corvane instead of the test plug-in that saved it
        bool chunk = false;   // refused in the state chunk, not in the dictionary around it
    };
    const Case cases[] = {
        {"every saved value NaN",
         [](CFMutableDictionaryRef s) {
             CFStringRef k = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
             auto data = static_cast<CFDataRef>(CFDictionaryGetValue(s, k));
             std::vector<UInt8> bytes(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
             CFRelease(k);
             uint32_t count = 0;
             // Reads a 32-bit count from offset 20 of the chunk in host byte order.
             std::memcpy(&count, bytes.data() + 20, 4);
             const UInt8 nan[] = {0x00, 0x00, 0xC0, 0x7F};
             // Overwrites count 4-byte slots from offset 24 with the bytes in nan. A count of 3,
             // for example, rewrites offsets 24, 28 and 32.
             for (uint32_t i = 0; i < count; ++i) std::memcpy(bytes.data() + 24 + 4 * i, nan, 4);
             put(s, "data", CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
         },
         "a value outside 0 to 1", false, true},
        {"the plug-in's code plus 2^32",
         [](CFMutableDictionaryRef s) {
             // Adding 2^32 leaves the low 32 bits equal to the real code. A refusal therefore
             // shows the reader checks the range rather than truncating.
             int64_t wide = integer(s, "subtype") + (int64_t(1) << 32);
             put(s, "subtype", CFNumberCreate(nullptr, kCFNumberSInt64Type, &wide));
         },
         "the saved state has no \"subtype\" (a 32-bit whole number)"},
        {"the plug-in's code plus 0.7",
         [](CFMutableDictionaryRef s) {
             // Stored as a real, this value would truncate back to the right code. It must still
             // be refused as no whole number.
             double near = double(integer(s, "subtype")) + 0.7;
             put(s, "subtype", CFNumberCreate(nullptr, kCFNumberFloat64Type, &near));
         },
         "the saved state has no \"subtype\" (a 32-bit whole number)"},
        {"a version that is no whole number",
         [](CFMutableDictionaryRef s) {
             double version = 1.5;
             put(s, "version", CFNumberCreate(nullptr, kCFNumberFloat64Type, &version));
         },
         "the saved state has no \"version\" (a 32-bit whole number)"},
        {"another manufacturer",
         [](CFMutableDictionaryRef s) {
             int32_t other = 0x4F746872;
             put(s, "manufacturer", CFNumberCreate(nullptr, kCFNumberSInt32Type, &other));
         },
         "the saved state is another manufacturer's"},
        {"the test plug-in's state given to the product", [](CFMutableDictionaryRef) {},
         "the saved state is another plug-in's", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "state.plist";
        // Restores the good state before each change, so the cases do not build on one another.
        testutil::writeBytes(path, testutil::readBytes(dir / "good.plist"));
        edit(path, c.change);
        Outcome r = run({"render", "--in", dir / "in.wav", "--out", dir / "out.wav", "--state-in", path},
                        {.testPlugin = !c.product});
        EXPECT_EQ(r.status, 1) << c.why;
        // A state chunk the plug-in refuses it says so itself, on standard error before the host's line.
        const std::string pluginSays = c.chunk ? std::string("state chunk refused: ") + c.reason + "\n" : "";
        EXPECT_EQ(r.err, pluginSays + "corvane-host: the plug-in refused the state in " + path + ": " + c.reason + "\n")
            << c.why;
        EXPECT_EQ(r.out, "") << c.why << ": the plug-in's words stay out of standard output";
        // Four names means out.wav was never created, not even as a temporary file.
        EXPECT_EQ(dir.names().size(), 4u) << c.why << ": nothing written";
    }
}

} // namespace
} // namespace host
