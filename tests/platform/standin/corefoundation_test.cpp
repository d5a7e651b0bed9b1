#include "platform/standin/corefoundation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// Releases what a Create or Copy call handed out.
template <typename T>
struct Owned {
    explicit Owned(T object) : get(object) {}
    Owned(const Owned&) = delete;
    ~Owned() {
        if (get) CFRelease(get);
    }
    operator T() const { return get; }
    T get;
};

CFStringRef makeString(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

std::string textOf(CFStringRef string) {
    char buffer[1024];
    EXPECT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
    return buffer;
}

// Counts the live objects made during a test and checks they all went again.
class CFTest : public testing::Test {
protected:
    void SetUp() override {
        objectsBefore = StandinCFLiveObjectCount();
        blocksBefore = StandinCFLiveBlockCount();
    }
    void TearDown() override {
        EXPECT_EQ(StandinCFLiveObjectCount(), objectsBefore) << "objects leaked";
        EXPECT_EQ(StandinCFLiveBlockCount(), blocksBefore) << "allocator blocks leaked";
    }
    CFIndex objectsBefore = 0;
    CFIndex blocksBefore = 0;
};

// ---- Reference counting ----------------------------------------------------------------------

using CFReferenceCounting = CFTest;

TEST_F(CFReferenceCounting, AnObjectLivesUntilItsLastReleaseAndIsCountedMeanwhile) {
    CFIndex strings = StandinCFLiveObjectCountOfType(CFStringGetTypeID());
    CFStringRef s = makeString("x");
    EXPECT_EQ(StandinCFLiveObjectCountOfType(CFStringGetTypeID()), strings + 1);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(StandinCFLiveObjectCountOfType(CFStringGetTypeID()), strings + 1);
    CFRelease(s);
    EXPECT_EQ(StandinCFLiveObjectCountOfType(CFStringGetTypeID()), strings);
}

TEST(CFMisuseDeathTest, NullAndForeignObjectsStopTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CFRelease(nullptr), "CFRelease: null object");
    long notAnObject[4] = {1, 2, 3, 4};
    EXPECT_DEATH(CFRetain(notAnObject), "not a live CoreFoundation object");
    EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(CFDataCreate(nullptr, nullptr, 0))), "has type");
}

// ---- Strings -----------------------------------------------------------------------------------

using CFStrings = CFTest;

TEST_F(CFStrings, LengthCountsUTF16Units) {
    struct Case { const char* text; CFIndex length; };
    const Case cases[] = {
        {"", 0}, {"Pitch", 5}, {"\xC3\xA9", 1} /* é */, {"\xE2\x82\xAC", 1} /* € */,
        {"\xF0\x9F\x98\x80", 2} /* outside the basic plane: a surrogate pair */,
    };
    for (const Case& c : cases) {
        Owned<CFStringRef> s(makeString(c.text));
        ASSERT_NE(s.get, nullptr) << c.text;
        EXPECT_EQ(CFStringGetLength(s), c.length) << c.text;
        EXPECT_EQ(textOf(s), c.text);
    }
}

TEST_F(CFStrings, MalformedUTF8IsRefused) {
    const char* malformed[] = {
        "\xC0\x80",         // overlong
        "\xE2\x82",         // cut short
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\x80",             // a lone continuation byte
        "ok\xFF",
    };
    for (const char* text : malformed) EXPECT_EQ(makeString(text), nullptr) << "byte text " << text;
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "plain", 0x0500 /* an encoding not offered */), nullptr);
}

TEST_F(CFStrings, GetCStringNeedsRoomForTheTerminator) {
    Owned<CFStringRef> s(makeString("abcd"));
    char buffer[8];
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "abcd");
    Owned<CFStringRef> accented(makeString("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(CFStringGetCString(accented, buffer, sizeof buffer, kCFStringEncodingASCII));
}

TEST_F(CFStrings, CompareOrdersByUTF16Units) {
    struct Case { const char* a; const char* b; CFStringCompareFlags flags; CFComparisonResult result; };
    const Case cases[] = {
        {"Wet", "Wet", 0, kCFCompareEqualTo},
        {"Dry", "Wet", 0, kCFCompareLessThan},
        {"wet", "Wet", 0, kCFCompareGreaterThan},
        {"wet", "Wet", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"Wet", "Wetter", 0, kCFCompareLessThan},
        // U+FF01 sorts after U+1F600 in UTF-16 (its high surrogate is 0xD83D)
        {"\xEF\xBC\x81", "\xF0\x9F\x98\x80", 0, kCFCompareGreaterThan},
    };
    for (const Case& c : cases) {
        Owned<CFStringRef> a(makeString(c.a)), b(makeString(c.b));
        EXPECT_EQ(CFStringCompare(a, b, c.flags), c.result) << c.a << " vs " << c.b;
    }
}

TEST_F(CFStrings, CopiesAreEqualAndHashAlike) {
    Owned<CFStringRef> a(makeString("Formant"));
    Owned<CFStringRef> b(CFStringCreateCopy(nullptr, a));
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    Owned<CFStringRef> c(makeString("Formants"));
    EXPECT_FALSE(CFEqual(a, c));
}

TEST_F(CFStrings, FormatTakesPrintfConversionsAndObjects) {
    Owned<CFStringRef> name(makeString("Choir"));
    Owned<CFStringRef> format(makeString("AUPreset:\npreset number = %d\npreset name = %@"));
    Owned<CFStringRef> text(CFStringCreateWithFormat(nullptr, nullptr, format, 3, name.get));
    EXPECT_EQ(textOf(text), "AUPreset:\npreset number = 3\npreset name = Choir");

    int32_t value = -12;
    Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    Owned<CFStringRef> mixed(makeString("%5.2f|%-4s|%x|%%|%ld|%lld|%zu|%@|%@|%03d"));
    Owned<CFStringRef> out(CFStringCreateWithFormat(nullptr, nullptr, mixed, 3.14159, "ab", 255u, 7L, 8LL, size_t(9),
                                                    number.get, static_cast<CFTypeRef>(nullptr), 5));
    EXPECT_EQ(textOf(out), " 3.14|ab  |ff|%|7|8|9|-12|(null)|005");
}

// ---- Numbers -----------------------------------------------------------------------------------

using CFNumbers = CFTest;

TEST_F(CFNumbers, ReadingAsAnotherTypeConvertsAndTellsWhetherItWasExact) {
    struct Case { const char* why; double in; bool inIsFloat; CFNumberType out; double expected; bool exact; };
    const Case cases[] = {
        {"integer to double", 7, false, kCFNumberFloat64Type, 7, true},
        {"fraction truncates", 2.5, true, kCFNumberSInt32Type, 2, false},
        {"negative fraction truncates toward zero", -2.5, true, kCFNumberSInt32Type, -2, false},
        {"too large saturates", 1e20, true, kCFNumberSInt32Type, 2147483647, false},
        {"not-a-number reads as zero", NAN, true, kCFNumberSInt32Type, 0, false},
        {"integral double", 3, true, kCFNumberSInt32Type, 3, true},
        {"narrowing wraps as C does", 300, false, kCFNumberSInt8Type, 44, false},
        {"fits", 100, false, kCFNumberSInt8Type, 100, true},
        {"double to float loses digits", 0.1, true, kCFNumberFloat32Type, double(0.1f), false},
        {"float-exact value", 0.5, true, kCFNumberFloat32Type, 0.5, true},
    };
    for (const Case& c : cases) {
        int64_t integer = int64_t(c.in);
        Owned<CFNumberRef> n(c.inIsFloat ? CFNumberCreate(nullptr, kCFNumberFloat64Type, &c.in)
                                         : CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer));
        double got = 0;
        bool exact = false;
        if (c.out == kCFNumberSInt8Type) {
            int8_t v;
            exact = CFNumberGetValue(n, c.out, &v);
            got = v;
        } else if (c.out == kCFNumberSInt32Type) {
            int32_t v;
            exact = CFNumberGetValue(n, c.out, &v);
            got = v;
        } else if (c.out == kCFNumberFloat32Type) {
            float v;
            exact = CFNumberGetValue(n, c.out, &v);
            got = v;
        } else {
            exact = CFNumberGetValue(n, c.out, &got);
        }
        EXPECT_EQ(got, c.expected) << c.why;
        EXPECT_EQ(exact, c.exact) << c.why;
    }
}

TEST_F(CFNumbers, EqualValuesOfEitherKindAreEqualAndHashAlike) {
    int32_t three = 3;
    double threeReal = 3.0, half = 0.5;
    Owned<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberSInt32Type, &three));
    Owned<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberDoubleType, &threeReal));
    Owned<CFNumberRef> c(CFNumberCreate(nullptr, kCFNumberDoubleType, &half));
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, c));
    EXPECT_FALSE(CFNumberIsFloatType(a));
    EXPECT_TRUE(CFNumberIsFloatType(b));
}

TEST_F(CFNumbers, UnknownTypesAreRefused) {
    int32_t v = 1;
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &v), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
    Owned<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt32Type, &v));
    EXPECT_FALSE(CFNumberGetValue(n, 0, &v));
}

// ---- Data --------------------------------------------------------------------------------------

using CFDatas = CFTest;

TEST_F(CFDatas, HoldsItsOwnCopy) {
    UInt8 bytes[] = {1, 2, 3, 250};
    Owned<CFDataRef> d(CFDataCreate(nullptr, bytes, 4));
    bytes[0] = 99;
    ASSERT_EQ(CFDataGetLength(d), 4);
    EXPECT_EQ(CFDataGetBytePtr(d)[0], 1);
    EXPECT_EQ(CFDataGetBytePtr(d)[3], 250);

    Owned<CFDataRef> empty(CFDataCreate(nullptr, nullptr, 0));
    EXPECT_EQ(CFDataGetLength(empty), 0);
    EXPECT_NE(CFDataGetBytePtr(empty), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);

    Owned<CFStringRef> description(CFCopyDescription(d));
    EXPECT_EQ(textOf(description), "<010203fa>");
}

// ---- Arrays ------------------------------------------------------------------------------------

// A record that is not a CoreFoundation object, counted by its own callbacks.
struct Record {
    int number;
    int retains = 0;
    int releases = 0;
};

const void* retainRecord(CFAllocatorRef, const void* value) {
    ++static_cast<Record*>(const_cast<void*>(value))->retains;
    return value;
}
void releaseRecord(CFAllocatorRef, const void* value) {
    ++static_cast<Record*>(const_cast<void*>(value))->releases;
}
CFStringRef describeRecord(const void* value) {
    Owned<CFStringRef> format(makeString("record %d"));
    return CFStringCreateWithFormat(nullptr, nullptr, format, static_cast<const Record*>(value)->number);
}
Boolean sameRecord(const void* a, const void* b) {
    return static_cast<const Record*>(a)->number == static_cast<const Record*>(b)->number;
}

using CFArrays = CFTest;

TEST_F(CFArrays, CallerCallbacksRetainOnAppendAndReleaseWithTheArray) {
    const CFArrayCallBacks callbacks = {0, retainRecord, releaseRecord, describeRecord, sameRecord};
    Record first{1}, second{2};
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 2, &callbacks);
    CFArrayAppendValue(array, &first);
    CFArrayAppendValue(array, &second);
    EXPECT_EQ(first.retains, 1);
    EXPECT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &second);
    {
        Owned<CFStringRef> description(CFCopyDescription(array));
        EXPECT_EQ(textOf(description), "(\n    record 1,\n    record 2\n)");
    }
    Record firstAgain{1}, secondAgain{2};
    const void* values[] = {&firstAgain, &secondAgain};
    CFArrayRef same = CFArrayCreate(nullptr, values, 2, &callbacks);
    EXPECT_TRUE(CFEqual(array, same)) << "equal through the equal callback";
    CFRelease(same);
    CFRelease(array);
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1);
}

TEST_F(CFArrays, StandardCallbacksRetainObjectsAndNoCallbacksKeepBarePointers) {
    CFStringRef s = makeString("held");
    CFMutableArrayRef standard = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(standard, s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFMutableArrayRef bare = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFArrayAppendValue(bare, s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(bare);
    CFRelease(s);
    EXPECT_EQ(textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(standard, 0))), "held");
    CFRelease(standard);
}

TEST(CFArrayDeathTest, AppendingToAnImmutableArrayStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CFArrayRef array = CFArrayCreate(nullptr, nullptr, 0, nullptr);
    EXPECT_DEATH(CFArrayAppendValue(const_cast<CFMutableArrayRef>(array), nullptr), "immutable");
    EXPECT_DEATH(CFArrayGetValueAtIndex(array, 0), "out of");
    CFRelease(array);
}

// ---- Dictionaries ------------------------------------------------------------------------------

using CFDictionaries = CFTest;

TEST_F(CFDictionaries, KeysAreFoundByContentNotIdentity) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    {
        Owned<CFStringRef> key(makeString("subtype"));
        int32_t code = 0x40733632;
        Owned<CFNumberRef> value(CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
        CFDictionarySetValue(dict, key, value);
    }
    Owned<CFStringRef> otherKey(makeString("subtype"));
    auto found = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, otherKey));
    ASSERT_NE(found, nullptr);
    int32_t code = 0;
    EXPECT_TRUE(CFNumberGetValue(found, kCFNumberSInt32Type, &code));
    EXPECT_EQ(code, 0x40733632);
    Owned<CFStringRef> missing(makeString("Subtype"));
    EXPECT_EQ(CFDictionaryGetValue(dict, missing), nullptr);
    CFRelease(dict);
}

TEST_F(CFDictionaries, SettingAnExistingKeyReplacesAndReleasesTheOldValue) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = makeString("name");
    CFStringRef first = makeString("Default");
    CFStringRef second = makeString("Choir");
    CFDictionarySetValue(dict, key, first);
    EXPECT_EQ(CFGetRetainCount(first), 2);
    CFDictionarySetValue(dict, key, second);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    CFDictionarySetValue(dict, key, second); // the same value again keeps it alive
    EXPECT_EQ(CFGetRetainCount(second), 2);
    EXPECT_EQ(CFDictionaryGetValue(dict, key), second);

    const void* keys[1];
    const void* values[1];
    CFDictionaryGetKeysAndValues(dict, keys, values);
    EXPECT_EQ(keys[0], key);
    EXPECT_EQ(values[0], second);

    CFDictionaryRemoveValue(dict, key);
    EXPECT_EQ(CFDictionaryGetCount(dict), 0);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(second), 1);
    CFDictionarySetValue(dict, key, first);
    CFRelease(key);
    CFRelease(first);
    CFRelease(second);
    CFRelease(dict); // releases the key and value it still holds
}

TEST_F(CFDictionaries, NumbersOfEitherKindAreTheSameKey) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int32_t three = 3;
    double threeReal = 3;
    Owned<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberSInt32Type, &three));
    Owned<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberFloat64Type, &threeReal));
    Owned<CFStringRef> v(makeString("three"));
    CFDictionarySetValue(dict, a, v);
    EXPECT_EQ(CFDictionaryGetValue(dict, b), v.get);
    CFRelease(dict);
}

TEST_F(CFDictionaries, DescriptionListsKeysAndValues) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    Owned<CFStringRef> k(makeString("version")), v(makeString("1.0.0"));
    CFDictionarySetValue(dict, k, v);
    Owned<CFStringRef> description(CFCopyDescription(dict));
    EXPECT_EQ(textOf(description), "{\n    version = 1.0.0;\n}");
    CFRelease(dict);
}

// ---- Bundles and URLs --------------------------------------------------------------------------

using CFBundles = CFTest;

std::string pathOf(CFURLRef url) {
    UInt8 buffer[PATH_MAX];
    EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
    return reinterpret_cast<const char*>(buffer);
}

TEST_F(CFBundles, TheMainBundleIsTheProgramsFolder) {
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CFBundleGetMainBundle(), main);
    Owned<CFURLRef> url(CFBundleCopyBundleURL(main));
    EXPECT_EQ(pathOf(url), std::filesystem::canonical("/proc/self/exe").parent_path().string());
    UInt8 tiny[2];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, tiny, sizeof tiny));
}

TEST_F(CFBundles, RegisteredBundlesAreFoundByIdentifier) {
    auto folder = std::filesystem::temp_directory_path() / ("standin-bundle-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Contents" / "Resources");
    StandinCFBundleRegister("com.example.flat", "/tmp");
    StandinCFBundleRegister("com.example.nested", folder.c_str());

    Owned<CFStringRef> flatID(makeString("com.example.flat")), nestedID(makeString("com.example.nested"));
    Owned<CFStringRef> unknownID(makeString("com.example.unknown"));
    CFBundleRef flat = CFBundleGetBundleWithIdentifier(flatID);
    CFBundleRef nested = CFBundleGetBundleWithIdentifier(nestedID);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(unknownID), nullptr);

    Owned<CFURLRef> flatResources(CFBundleCopyResourcesDirectoryURL(flat));
    Owned<CFURLRef> nestedResources(CFBundleCopyResourcesDirectoryURL(nested));
    EXPECT_EQ(pathOf(flatResources), "/tmp");
    EXPECT_EQ(pathOf(nestedResources), (folder / "Contents" / "Resources").string());
    std::filesystem::remove_all(folder);
}

// ---- Allocator blocks --------------------------------------------------------------------------

TEST(CFAllocator, BlocksAreCountedUntilGivenBack) {
    CFIndex before = StandinCFLiveBlockCount();
    void* block = CFAllocatorAllocate(nullptr, 40, 0);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 40);
    EXPECT_EQ(StandinCFLiveBlockCount(), before + 1);
    CFAllocatorDeallocate(nullptr, block);
    EXPECT_EQ(StandinCFLiveBlockCount(), before);
    EXPECT_EQ(CFAllocatorAllocate(nullptr, 0, 0), nullptr);
}

} // namespace
