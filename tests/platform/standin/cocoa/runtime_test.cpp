// Classes built at run time, instance variables, protocols, reference counting with
// autorelease pools, live-object counts, and the Foundation basics.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/standin/cocoa.h"
#include "tests/platform/standin/cocoa/messaging.h"

namespace {

using cocoatest::sel;
using cocoatest::send;

Class nsObject() {
    return objc_getClass("NSObject");
}

std::string text(id string) {
    return send<const char*>(string, "UTF8String");
}

TEST(Selectors, AreInternedByName) {
    std::string name = "someSelector:";
    EXPECT_EQ(sel("someSelector:"), sel(name.c_str()));
    EXPECT_NE(sel("someSelector:"), sel("someSelector"));
    EXPECT_STREQ(reinterpret_cast<const char*>(sel("someSelector:")), "someSelector:");
}

TEST(ClassBuilding, ANameIsTakenFromAllocationOnAndFoundOnlyOnceRegistered) {
    Class cls = objc_allocateClassPair(nsObject(), "BuiltOnce", 0);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(objc_getClass("BuiltOnce"), nullptr);
    EXPECT_EQ(objc_allocateClassPair(nsObject(), "BuiltOnce", 0), nullptr);
    objc_registerClassPair(cls);
    EXPECT_EQ(objc_getClass("BuiltOnce"), cls);
    EXPECT_EQ(objc_lookUpClass("BuiltOnce"), cls);
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    EXPECT_EQ(objc_allocateClassPair(nsObject(), "NSView", 0), nullptr);
}

TEST(ClassBuilding, MethodsAreFoundThroughSuperclassesAndAClassKeepsItsOwn) {
    Class base = objc_allocateClassPair(nsObject(), "LookupBase", 0);
    auto answer = +[](id, SEL) -> long { return 1; };
    auto other = +[](id, SEL) -> long { return 2; };
    EXPECT_EQ(class_addMethod(base, sel("answer"), IMP(+answer), "q@:"), YES);
    EXPECT_EQ(class_addMethod(base, sel("answer"), IMP(+other), "q@:"), NO);
    objc_registerClassPair(base);
    Class derived = objc_allocateClassPair(base, "LookupDerived", 0);
    objc_registerClassPair(derived);
    id object = send<id>(derived, "new");
    EXPECT_EQ(send<long>(object, "answer"), 1);
    EXPECT_EQ(class_addMethod(derived, sel("answer"), IMP(+other), "q@:"), YES); // overrides, even when registered
    EXPECT_EQ(send<long>(object, "answer"), 2);
    EXPECT_EQ(send<BOOL>(object, "isKindOfClass:", base), YES);
    EXPECT_EQ(send<BOOL>(object, "respondsToSelector:", sel("answer")), YES);
    EXPECT_EQ(send<BOOL>(object, "respondsToSelector:", sel("question")), NO);
    EXPECT_EQ(send<Class>(object, "class"), derived);
    EXPECT_EQ(send<Class>(derived, "class"), derived);
    EXPECT_STREQ(object_getClassName(object), "LookupDerived");
    EXPECT_STREQ(object_getClassName(nullptr), "nil");
    send(object, "release");
}

TEST(ClassBuilding, InstanceVariablesFollowTheSuperclassAlignedAndKeepTheirValues) {
    Class cls = objc_allocateClassPair(objc_getClass("NSView"), "IvarView", 0);
    EXPECT_EQ(class_addIvar(cls, "flag", 1, 0, "c"), YES);
    EXPECT_EQ(class_addIvar(cls, "this", 8, 3, "^v"), YES);
    EXPECT_EQ(class_addIvar(cls, "this", 8, 3, "^v"), NO);
    objc_registerClassPair(cls);
    EXPECT_EQ(class_addIvar(cls, "late", 8, 3, "^v"), NO); // the layout of a registered class is fixed

    id view = send<id>(send<id>(cls, "alloc"), "initWithFrame:", NSRect{{0, 0}, {10, 20}});
    int record = 0;
    EXPECT_NE(object_setInstanceVariable(view, "this", &record), nullptr);
    void* back = nullptr;
    EXPECT_NE(object_getInstanceVariable(view, "this", &back), nullptr);
    EXPECT_EQ(back, &record);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view) % 8, 0u);
    EXPECT_EQ(object_getInstanceVariable(view, "missing", &back), nullptr);
    // The superclass's state is untouched by the subclass's variables.
    NSRect frame = send<NSRect>(view, "frame");
    EXPECT_EQ(frame.size.height, 20);
    send(view, "release");
}

TEST(Protocols, AreBuiltOnceAndClassesConformToThem) {
    EXPECT_EQ(objc_getProtocol("TestViewFactory"), nullptr);
    Protocol* protocol = objc_allocateProtocol("TestViewFactory");
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(objc_allocateProtocol("TestViewFactory"), nullptr);
    protocol_addMethodDescription(protocol, sel("interfaceVersion"), "I@:", YES, YES);
    EXPECT_EQ(objc_getProtocol("TestViewFactory"), nullptr);
    objc_registerProtocol(protocol);
    EXPECT_EQ(objc_getProtocol("TestViewFactory"), protocol);

    Class cls = objc_allocateClassPair(nsObject(), "ConformingFactory", 0);
    EXPECT_EQ(class_addProtocol(cls, protocol), YES);
    EXPECT_EQ(class_addProtocol(cls, protocol), NO);
    objc_registerClassPair(cls);
    EXPECT_EQ(class_conformsToProtocol(cls, protocol), YES);
    EXPECT_EQ(class_conformsToProtocol(nsObject(), protocol), NO);
    Class sub = objc_allocateClassPair(cls, "ConformingSubclass", 0);
    objc_registerClassPair(sub);
    EXPECT_EQ(send<BOOL>(sub, "conformsToProtocol:", protocol), YES); // the message looks at superclasses
}

TEST(ClassBuilding, ADisposedClassFreesItsName) {
    Class cls = objc_allocateClassPair(nsObject(), "Disposable", 0);
    objc_registerClassPair(cls);
    objc_disposeClassPair(cls);
    EXPECT_EQ(objc_getClass("Disposable"), nullptr);
    Class again = objc_allocateClassPair(nsObject(), "Disposable", 0);
    EXPECT_NE(again, nullptr);
    objc_registerClassPair(again);
}

TEST(ClassBuildingDeathTest, DisposingAClassWithInstancesStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Class cls = objc_allocateClassPair(nsObject(), "InUse", 0);
            objc_registerClassPair(cls);
            send<id>(cls, "new");
            objc_disposeClassPair(cls);
        },
        "InUse still has instances");
}

// ---- Reference counting ----------------------------------------------------------------------

int deallocations = 0;

void countingDealloc(id self, SEL cmd) {
    ++deallocations;
    objc_super super{self, nsObject()};
    reinterpret_cast<void (*)(objc_super*, SEL)>(objc_msgSendSuper)(&super, cmd);
}

Class countedClass() {
    static Class cls = [] {
        Class c = objc_allocateClassPair(nsObject(), "Counted", 0);
        class_addMethod(c, sel("dealloc"), IMP(countingDealloc), "v@:");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

TEST(ReferenceCounting, TheLastReleaseDeallocatesAndCountsFollowEachClass) {
    Class cls = countedClass();
    long live = StandinObjcLiveObjectCount();
    deallocations = 0;
    id a = send<id>(cls, "new");
    id b = send<id>(cls, "new");
    EXPECT_EQ(StandinObjcLiveInstanceCount(cls), 2);
    EXPECT_EQ(StandinObjcLiveObjectCount(), live + 2);
    EXPECT_EQ(send<id>(a, "retain"), a);
    EXPECT_EQ(send<NSUInteger>(a, "retainCount"), 2u);
    send(a, "release");
    EXPECT_EQ(deallocations, 0);
    send(a, "release");
    send(b, "release");
    EXPECT_EQ(deallocations, 2);
    EXPECT_EQ(StandinObjcLiveInstanceCount(cls), 0);
    EXPECT_EQ(StandinObjcLiveObjectCount(), live);
}

TEST(ReferenceCounting, AutoreleasedObjectsLiveUntilTheirPoolEnds) {
    Class cls = countedClass();
    deallocations = 0;
    void* outer = StandinAutoreleasePoolPush();
    send(send<id>(cls, "new"), "autorelease");
    void* inner = StandinAutoreleasePoolPush();
    id kept = send<id>(send<id>(cls, "new"), "autorelease");
    send(kept, "retain");
    StandinAutoreleasePoolPop(inner);
    EXPECT_EQ(deallocations, 0);
    EXPECT_EQ(StandinObjcLiveInstanceCount(cls), 2);
    StandinAutoreleasePoolPop(outer);
    EXPECT_EQ(deallocations, 1);
    send(kept, "release");
    EXPECT_EQ(deallocations, 2);

    id pool = send<id>(send<id>(objc_getClass("NSAutoreleasePool"), "alloc"), "init");
    send(send<id>(cls, "new"), "autorelease");
    send(pool, "drain");
    EXPECT_EQ(deallocations, 3);

    send(send<id>(cls, "new"), "autorelease"); // outside any pushed pool
    StandinAutoreleaseDrain();
    EXPECT_EQ(deallocations, 4);
}

// ---- Foundation --------------------------------------------------------------------------------

TEST(Strings, MadeFromUTF16AndReadAsUTF8) {
    StandinAutoreleaseDrain();
    long live = StandinObjcLiveObjectCount();
    static const unichar kFilterView[] = {'F', 'i', 'l', 't', 'e', 'r', ' ', 'V', 'i', 'e', 'w'};
    id s = send<id>(objc_getClass("NSString"), "stringWithCharacters:length:", kFilterView, NSUInteger(11));
    EXPECT_EQ(send<NSUInteger>(s, "length"), 11u);
    EXPECT_EQ(text(s), "Filter View");
    EXPECT_EQ(send<unichar>(s, "characterAtIndex:", NSUInteger(7)), 'V');
    static const unichar kAccented[] = {0xE9, 0xD83D, 0xDE00};
    id t = send<id>(objc_getClass("NSString"), "stringWithCharacters:length:", kAccented, NSUInteger(3));
    EXPECT_EQ(text(t), "\xC3\xA9\xF0\x9F\x98\x80");
    id u = send<id>(objc_getClass("NSString"), "stringWithUTF8String:", "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(send<NSUInteger>(u, "length"), 3u);
    EXPECT_EQ(send<BOOL>(t, "isEqualToString:", u), YES);
    EXPECT_EQ(send<BOOL>(s, "isEqual:", u), NO);
    EXPECT_EQ(text(send<id>(s, "description")), "Filter View");
    EXPECT_EQ(StandinObjcLiveObjectCount(), live + 3);
    StandinAutoreleaseDrain();
    EXPECT_EQ(StandinObjcLiveObjectCount(), live);
}

TEST(Strings, MalformedUTF8BecomesReplacementCharacters) {
    id s = send<id>(objc_getClass("NSString"), "stringWithUTF8String:", "a\xC0\xAF" "b\xE2\x82");
    EXPECT_EQ(text(s), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    StandinAutoreleaseDrain();
}

TEST(Foundation, MemoryPagesAreZeroedAndPageAligned) {
    auto* pages = static_cast<unsigned char*>(NSAllocateMemoryPages(10000));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % 4096, 0u);
    for (int i = 0; i < 10000; i += 997) EXPECT_EQ(pages[i], 0);
    std::memset(pages, 1, 10000);
    NSDeallocateMemoryPages(pages, 10000);
}

TEST(Foundation, NSLogFormatsObjectsAndNumbers) {
    id format = send<id>(objc_getClass("NSString"), "stringWithUTF8String:", "%@ has %d views (%.1f)");
    id name = send<id>(objc_getClass("NSString"), "stringWithUTF8String:", "Corvane");
    testing::internal::CaptureStderr();
    NSLog(format, name, 3, 1.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Corvane has 3 views (1.5)\n");
    StandinAutoreleaseDrain();
}

} // namespace
