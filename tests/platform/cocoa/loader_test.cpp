#include "platform/cocoa/cocoa.h"
#include "platform/cocoa/coregraphics.h"
#include "platform/standin/cocoa.h"
#include "tests/platform/cocoa/listed_cocoa.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

template <typename F>
void* address(F function) {
    return reinterpret_cast<void*>(function);
}

// The plug-in's loaders and a host that links the stand-ins reach the same functions, so that
// both sides share one set of classes and objects.
TEST(CocoaLoaders, BindEveryListedFunctionToTheLibraryTheHostLinks) {
    platform::acquireCocoaFunctions();
    platform::acquireCoreGraphicsFunctions();
#define EXPECT_SAME_FUNCTION(result, name, parameters) EXPECT_EQ(address(platform::name), address(&::name)) << #name;
    PLATFORM_OBJC_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_FOUNDATION_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_APPKIT_FUNCTIONS(EXPECT_SAME_FUNCTION)
    PLATFORM_COREGRAPHICS_FUNCTIONS(EXPECT_SAME_FUNCTION)
#undef EXPECT_SAME_FUNCTION
}

TEST(CocoaLoaders, MakeTheirStringsForTheWholeProcess) {
    platform::acquireCocoaFunctions();
    StandinAutoreleaseDrain(); // the strings outlive every pool
    EXPECT_EQ(std::string(platform::msgSend<const char*>(platform::NSRunLoopCommonModes, "UTF8String")),
              "kCFRunLoopCommonModes");
    EXPECT_EQ(platform::msgSend<NSUInteger>(platform::NSRunLoopCommonModes, "length"), 21u);
    EXPECT_EQ(std::string(platform::msgSend<const char*>(platform::kCAContentsFormatRGBA8Uint, "UTF8String")), "RGBA8");
    EXPECT_EQ(platform::msgSend<NSUInteger>(platform::kCAContentsFormatRGBA8Uint, "length"), 5u);
    // Made by the loader: the framework exports no such data symbol to read.
    void* framework = dlopen(platform::CocoaLoader::kPath, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(dlsym(framework, "kCAContentsFormatRGBA8Uint"), nullptr);
    dlclose(framework);
    EXPECT_EQ(platform::kCIFormatARGB8, 23);
    EXPECT_EQ(platform::kCIFormatRGBAf, 34);
}

// Loads the replacement framework that exports only the listed functions, and reports on stderr
// each function not bound to the framework's own and each string not made and kept; returns how
// many faults it found.
int loadListedCocoa() {
    platform::CocoaLoader loader(LISTED_COCOA_PATH);
    loader.load();
    // Written out here, not taken from the loader's own tables.
    const struct {
        const char* name;
        void* bound;
    } functions[] = {
        {"objc_registerClassPair", address(platform::objc_registerClassPair)},
        {"class_addIvar", address(platform::class_addIvar)},
        {"class_addMethod", address(platform::class_addMethod)},
        {"class_addProtocol", address(platform::class_addProtocol)},
        {"class_conformsToProtocol", address(platform::class_conformsToProtocol)},
        {"class_getInstanceMethod", address(platform::class_getInstanceMethod)},
        {"method_setImplementation", address(platform::method_setImplementation)},
        {"objc_allocateClassPair", address(platform::objc_allocateClassPair)},
        {"objc_disposeClassPair", address(platform::objc_disposeClassPair)},
        {"objc_allocateProtocol", address(platform::objc_allocateProtocol)},
        {"objc_registerProtocol", address(platform::objc_registerProtocol)},
        {"objc_getProtocol", address(platform::objc_getProtocol)},
        {"protocol_addMethodDescription", address(platform::protocol_addMethodDescription)},
        {"objc_getClass", address(platform::objc_getClass)},
        {"objc_lookUpClass", address(platform::objc_lookUpClass)},
        {"objc_msgSend", address(platform::objc_msgSend)},
        {"objc_msgSendSuper", address(platform::objc_msgSendSuper)},
        {"objc_msgSend_stret", address(platform::objc_msgSend_stret)},
        {"object_getClassName", address(platform::object_getClassName)},
        {"object_getInstanceVariable", address(platform::object_getInstanceVariable)},
        {"object_setInstanceVariable", address(platform::object_setInstanceVariable)},
        {"sel_registerName", address(platform::sel_registerName)},
        {"NSAllocateMemoryPages", address(platform::NSAllocateMemoryPages)},
        {"NSDeallocateMemoryPages", address(platform::NSDeallocateMemoryPages)},
        {"NSLog", address(platform::NSLog)},
        {"NSApplicationLoad", address(platform::NSApplicationLoad)},
    };
    static_assert(std::size(functions) == 26);
    int faults = 0;
    for (const auto& f : functions) {
        void* own = dlsym(loader.lib, f.name);
        if (own == nullptr || f.bound != own) {
            std::fprintf(stderr, "%s is not bound to the framework's own\n", f.name);
            ++faults;
        }
    }
    const struct {
        id string;
        std::u16string text;
    } strings[] = {
        {platform::NSRunLoopCommonModes, u"kCFRunLoopCommonModes"},
        {platform::kCAContentsFormatRGBA8Uint, u"RGBA8"},
    };
    for (const auto& s : strings) {
        const auto* made = reinterpret_cast<const ListedCocoaString*>(s.string);
        if (made == nullptr || std::u16string(made->text, made->length) != s.text || made->retains != 1) {
            std::fprintf(stderr, "the string of %zu characters is not made and kept\n", s.text.size());
            ++faults;
        }
    }
    return faults;
}

// The functions the Cocoa loader binds, and nothing else: against a framework that exports just
// these, loading succeeds, every one is bound to the framework's own, and both strings are made
// through its NSString class and kept with a reference of their own. A loader that asked for any
// other symbol (a string exported as data, say) would stop the process instead.
TEST(CocoaLoadersDeathTest, BindExactlyTheListedFunctionsAndMakeBothStrings) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child binds the replacement, not the stand-in
    EXPECT_EXIT(std::exit(loadListedCocoa() == 0 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(CocoaLoaders, TypedSendsPickTheSenderForTheResult) {
    platform::acquireCocoaFunctions();
    id view = platform::msgSend<id>(platform::msgSend<id>(platform::objc_getClass("NSView"), "alloc"), "initWithFrame:",
                                    NSRect{{1, 2}, {30, 40}});
    NSRect frame = platform::msgSend<NSRect>(view, "frame"); // returned in memory
    EXPECT_EQ(frame.origin.y, 2);
    EXPECT_EQ(frame.size.width, 30);
    NSPoint p = platform::msgSend<NSPoint>(view, "convertPoint:fromView:", NSPoint{5, 6}, id(nullptr));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 4);
    platform::msgSendSuper(view, platform::objc_getClass("NSResponder"), "release");
}

TEST(CocoaLoaders, PathsAreTheFrameworksOwnUnderTheBuildRoot) {
    EXPECT_STREQ(platform::CocoaLoader::kPath, CORVANE_STANDIN_ROOT "/System/Library/Frameworks/Cocoa.framework/Cocoa");
    EXPECT_STREQ(platform::CoreGraphicsLoader::kPath,
                 CORVANE_STANDIN_ROOT "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics");
}

TEST(CocoaLoadersDeathTest, AcquiringTwiceOpensEachFrameworkOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child starts afresh, with nothing loaded
    EXPECT_EXIT(
        {
            int before = mivra::SharedLibLoader::librariesOpened();
            platform::acquireCocoaFunctions();
            id modes = platform::NSRunLoopCommonModes;
            platform::acquireCocoaFunctions();
            platform::acquireCoreGraphicsFunctions();
            platform::acquireCoreGraphicsFunctions();
            bool once = mivra::SharedLibLoader::librariesOpened() - before == 2 && platform::NSRunLoopCommonModes == modes;
            std::exit(once ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The CoreGraphics library stands in for a Cocoa framework without the runtime.
TEST(CocoaLoadersDeathTest, AFrameworkWithoutTheRuntimeStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::CocoaLoader loader(platform::CoreGraphicsLoader::kPath);
            loader.load();
        },
        "lacks the function objc_registerClassPair");
}

} // namespace
