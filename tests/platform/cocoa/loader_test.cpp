#include "platform/cocoa/cocoa.h"
#include "platform/cocoa/coregraphics.h"
#include "platform/standin/cocoa.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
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
    // Not made: the string the framework exports as data.
    void* framework = dlopen(platform::CocoaLoader::kPath, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(platform::kCAContentsFormatRGBA8Uint, *static_cast<id*>(dlsym(framework, "kCAContentsFormatRGBA8Uint")));
    dlclose(framework);
    EXPECT_EQ(platform::kCIFormatARGB8, 23);
    EXPECT_EQ(platform::kCIFormatRGBAf, 34);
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
