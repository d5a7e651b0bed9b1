// The message senders: every argument shape that the editor's call sites use reaches the method
// as if it had been called directly, results come back in the right registers or memory, super
// sends start at the superclass, and nil receivers answer zeros.

#include <gtest/gtest.h>

#include <cstdarg>

#include "platform/standin/cocoa.h"
#include "tests/platform/standin/cocoa/messaging.h"

namespace {

// Casts a sender to the exact prototype of a method, as every call site does.
template <typename R, typename... Args>
auto sender(void (*msgSend)(void)) {
    // Casting to the method's exact prototype lets the compiler pass arguments and take results as
    // the method expects them.
    return reinterpret_cast<R (*)(Args...)>(msgSend);
}

using cocoatest::sel;

// The fields are compared exactly, since every value in these tests is exactly representable.
bool sameRect(const NSRect& a, const NSRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// What the methods of the test class saw.
struct Seen {
    id self = nullptr;
    SEL cmd = nullptr;
    NSRect rect{};
    NSUInteger options = 0;
    id owner = nullptr;
    id userInfo = nullptr;
    NSSize size{};
} seen;

// Weighting by powers of ten makes any misplaced argument change a digit, so 1..6 gives 654321.
// Self and cmd take two of the six integer registers, which pushes e and f onto the stack.
long sixIntegers(id self, SEL cmd, long a, long b, long c, long d, long e, long f) {
    seen.self = self;
    seen.cmd = cmd;
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f;
}

// The shape of NSTimer's constructor: a double among pointers and a BOOL.
double timerShape(id self, SEL, double interval, id target, SEL selector, id userInfo, BOOL repeats) {
    seen.owner = target;
    seen.userInfo = userInfo;
    seen.cmd = selector;
    // The result depends on `repeats`, so a lost BOOL shows up: 1/60 with YES gives 2/60, and 0.25
    // with NO gives -0.25.
    return repeats ? interval * 2 : -interval;
}

// The shape of convertPoint:fromView: (a point in two SSE registers, answered the same way).
NSPoint convertPoint(id self, SEL, NSPoint point, id view) {
    seen.owner = view;
    // Both fields are changed, so each SSE register is checked; (10.7, 20.2) becomes (11.2, 40.4).
    return {point.x + 0.5, point.y * 2};
}

void setFrameSize(id self, SEL, NSSize size) {
    seen.size = size;
}

// The shape of NSTrackingArea's initialiser: a rectangle in memory, then integers.
id initWithRect(id self, SEL, NSRect rect, NSUInteger options, id owner, id userInfo) {
    seen.rect = rect;
    seen.options = options;
    seen.owner = owner;
    seen.userInfo = userInfo;
    return self;
}

// Answered in memory, through objc_msgSend_stret.
NSRect frame(id self, SEL) {
    // A rectangle of four doubles is too large for registers, so callers must use the
    // structure-returning sender.
    return {{1.5, 2.5}, {300, 200}};
}

NSRect offsetRect(id self, SEL, NSRect rect, double dx, long scale) {
    // Rect (10, 20, 30, 40) with dx 0.5 and scale 3 gives (10.5, 20, 90, 40).
    return {{rect.origin.x + dx, rect.origin.y}, {rect.size.width * double(scale), rect.size.height}};
}

double nineDoubles(id, SEL, double a, double b, double c, double d, double e, double f, double g, double h,
                   double i) {
    // The ninth double goes past the eight vector registers onto the stack. Eight ones weigh 1..8
    // for 36, and 10 weighted 9 adds 90.
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i;
}

float halve(id, SEL, float value) {
    return value / 2;
}

BOOL isOpaque(id, SEL) {
    return YES;
}

unsigned short keyCode(id, SEL) {
    return 0xBEEF;
}

// A variadic method: the caller's count of vector registers (al) must reach it.
double sumDoubles(id, SEL, int count, ...) {
    va_list args;
    va_start(args, count);
    double sum = 0;
    // The second call in the test passes ten doubles, more than the registers hold, so the later
    // ones come from the stack.
    for (int i = 0; i < count; ++i) sum += va_arg(args, double);
    va_end(args);
    return sum;
}

long baseDescribe(id self, SEL, NSRect rect, long tag) {
    // A width of 7 and a tag of 42 give 7042.
    return long(rect.size.width) * 1000 + tag;
}

// This global lets derivedDescribe, a plain function, name the superclass. It is set once the base
// class is registered.
Class baseClass = nullptr;

// Overrides baseDescribe and adds to what the superclass answers.
long derivedDescribe(id self, SEL cmd, NSRect rect, long tag) {
    // Starting the lookup at baseClass, with self unchanged, keeps the send from finding this
    // override again; 7042 plus 1 gives 7043.
    objc_super super{self, baseClass};
    return 1 + sender<long, objc_super*, SEL, NSRect, long>(objc_msgSendSuper)(&super, cmd, rect, tag);
}

Class makeClass(const char* name, Class superclass) {
    Class cls = objc_allocateClassPair(superclass, name, 0);
    // EXPECT_NE does not stop the test, so a null class is still returned to the caller.
    EXPECT_NE(cls, nullptr) << name;
    return cls;
}

class Senders : public testing::Test {
protected:
    // Runs once for the suite. Each class is registered only after its methods are added, and the
    // derived class is made from the registered base.
    static void SetUpTestSuite() {
        base = makeClass("SendersBase", objc_getClass("NSObject"));
        class_addMethod(base, sel("sixIntegers:b:c:d:e:f:"), IMP(sixIntegers), "q@:qqqqqq");
        class_addMethod(base, sel("timerWithTimeInterval:target:selector:userInfo:repeats:"), IMP(timerShape), "d@:d@:@c");
        class_addMethod(base, sel("convertPoint:fromView:"), IMP(convertPoint), "{CGPoint=dd}@:{CGPoint=dd}@");
        class_addMethod(base, sel("setFrameSize:"), IMP(setFrameSize), "v@:{CGSize=dd}");
        class_addMethod(base, sel("initWithRect:options:owner:userInfo:"), IMP(initWithRect), "@@:{CGRect=}Q@@");
        class_addMethod(base, sel("frame"), IMP(frame), "{CGRect=}@:");
        class_addMethod(base, sel("offsetRect:by:scale:"), IMP(offsetRect), "{CGRect=}@:{CGRect=}dq");
        class_addMethod(base, sel("nineDoubles"), IMP(nineDoubles), "d@:ddddddddd");
        class_addMethod(base, sel("halve:"), IMP(halve), "f@:f");
        class_addMethod(base, sel("isOpaque"), IMP(isOpaque), "c@:");
        class_addMethod(base, sel("keyCode"), IMP(keyCode), "S@:");
        class_addMethod(base, sel("sumDoubles:"), IMP(sumDoubles), "d@:i");
        class_addMethod(base, sel("describeRect:tag:"), IMP(baseDescribe), "q@:{CGRect=}q");
        objc_registerClassPair(base);
        baseClass = base;
        derived = makeClass("SendersDerived", base);
        class_addMethod(derived, sel("describeRect:tag:"), IMP(derivedDescribe), "q@:{CGRect=}q");
        objc_registerClassPair(derived);
    }

    void SetUp() override {
        // Each test gets a fresh derived instance and an empty `seen`, so it observes only its own
        // calls. TearDown releases the instance to balance `new`.
        object = sender<id, Class, SEL>(objc_msgSend)(derived, sel("new"));
        seen = Seen{};
    }
    void TearDown() override { sender<void, id, SEL>(objc_msgSend)(object, sel("release")); }

    static Class base;
    static Class derived;
    id object = nullptr;
};

Class Senders::base = nullptr;
Class Senders::derived = nullptr;

TEST_F(Senders, IntegerArgumentsInRegistersAndOnTheStack) {
    long r = sender<long, id, SEL, long, long, long, long, long, long>(objc_msgSend)(object, sel("sixIntegers:b:c:d:e:f:"),
                                                                                    1, 2, 3, 4, 5, 6);
    EXPECT_EQ(r, 654321);
    EXPECT_EQ(seen.self, object);
    EXPECT_EQ(seen.cmd, sel("sixIntegers:b:c:d:e:f:"));
}

TEST_F(Senders, ADoubleAmongPointersAndABool) {
    // The userInfo is any pointer-sized value; timerShape only stores it, and the test compares
    // it.
    id target = object, info = reinterpret_cast<id>(&seen);
    auto send = sender<double, id, SEL, double, id, SEL, id, BOOL>(objc_msgSend);
    SEL op = sel("timerWithTimeInterval:target:selector:userInfo:repeats:");
    EXPECT_EQ(send(object, op, 1.0 / 60, target, sel("onTimer:"), info, YES), 2.0 / 60);
    EXPECT_EQ(seen.owner, target);
    EXPECT_EQ(seen.userInfo, info);
    EXPECT_EQ(seen.cmd, sel("onTimer:"));
    EXPECT_EQ(send(object, op, 0.25, target, sel("onTimer:"), info, NO), -0.25);
}

TEST_F(Senders, PointsAndSizesTravelInSSERegisters) {
    // The view is only stored and compared, never dereferenced.
    id view = reinterpret_cast<id>(0x1234);
    NSPoint p = sender<NSPoint, id, SEL, NSPoint, id>(objc_msgSend)(object, sel("convertPoint:fromView:"),
                                                                   NSPoint{10.7, 20.2}, view);
    EXPECT_EQ(p.x, 10.7 + 0.5);
    EXPECT_EQ(p.y, 40.4);
    EXPECT_EQ(seen.owner, view);
    sender<void, id, SEL, NSSize>(objc_msgSend)(object, sel("setFrameSize:"), NSSize{640, 480});
    EXPECT_EQ(seen.size.width, 640);
    EXPECT_EQ(seen.size.height, 480);
}

TEST_F(Senders, RectanglesPassedInMemoryWithArgumentsAfterThem) {
    NSRect rect{{1, 2}, {3, 4}};
    id owner = object, info = reinterpret_cast<id>(&rect);
    // The rectangle travels in memory, while the options, owner and userInfo after it must still
    // reach their registers.
    id r = sender<id, id, SEL, NSRect, NSUInteger, id, id>(objc_msgSend)(
        object, sel("initWithRect:options:owner:userInfo:"), rect, NSUInteger(0x81), owner, info);
    EXPECT_EQ(r, object);
    EXPECT_TRUE(sameRect(seen.rect, rect));
    EXPECT_EQ(seen.options, 0x81u);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.userInfo, info);
}

TEST_F(Senders, StructResultsThroughStret) {
    NSRect f = sender<NSRect, id, SEL>(objc_msgSend_stret)(object, sel("frame"));
    EXPECT_TRUE(sameRect(f, NSRect{{1.5, 2.5}, {300, 200}}));
    // The stret sender is needed here with arguments as well, so the hidden result pointer must
    // not displace them.
    NSRect g = sender<NSRect, id, SEL, NSRect, double, long>(objc_msgSend_stret)(object, sel("offsetRect:by:scale:"),
                                                                                NSRect{{10, 20}, {30, 40}}, 0.5, 3);
    EXPECT_TRUE(sameRect(g, NSRect{{10.5, 20}, {90, 40}}));
}

TEST_F(Senders, NineDoublesSpillToTheStack) {
    double r = sender<double, id, SEL, double, double, double, double, double, double, double, double, double>(
        objc_msgSend)(object, sel("nineDoubles"), 1, 1, 1, 1, 1, 1, 1, 1, 10);
    EXPECT_EQ(r, 36 + 90);
}

TEST_F(Senders, NarrowResultsAndFloatArguments) {
    EXPECT_EQ((sender<float, id, SEL, float>(objc_msgSend)(object, sel("halve:"), 3.0f)), 1.5f);
    EXPECT_EQ((sender<BOOL, id, SEL>(objc_msgSend)(object, sel("isOpaque"))), YES);
    EXPECT_EQ((sender<unsigned short, id, SEL>(objc_msgSend)(object, sel("keyCode"))), 0xBEEF);
}

TEST_F(Senders, VariadicMethodsReceiveTheVectorRegisterCount) {
    // A variadic prototype makes the caller set al to the number of vector registers used.
    auto send = reinterpret_cast<double (*)(id, SEL, int, ...)>(objc_msgSend);
    EXPECT_EQ(send(object, sel("sumDoubles:"), 3, 0.5, 1.25, 2.0), 3.75);
    EXPECT_EQ(send(object, sel("sumDoubles:"), 10, 1., 2., 3., 4., 5., 6., 7., 8., 9., 10.), 55.0);
}

TEST_F(Senders, SuperSendsStartAtTheGivenClass) {
    NSRect rect{{0, 0}, {7, 1}};
    auto describe = sender<long, id, SEL, NSRect, long>(objc_msgSend);
    EXPECT_EQ(describe(object, sel("describeRect:tag:"), rect, 42), 7043); // the override adds 1
    objc_super super{object, base};
    auto describeSuper = sender<long, objc_super*, SEL, NSRect, long>(objc_msgSendSuper);
    EXPECT_EQ(describeSuper(&super, sel("describeRect:tag:"), rect, 42), 7042);
}

TEST(SendersToNil, AnswerZerosAndLeaveAStructResultAlone) {
    id nil = nullptr;
    EXPECT_EQ((sender<id, id, SEL>(objc_msgSend)(nil, sel("frame"))), nullptr);
    EXPECT_EQ((sender<long, id, SEL, long>(objc_msgSend)(nil, sel("count"), 5)), 0);
    EXPECT_EQ((sender<double, id, SEL, double>(objc_msgSend)(nil, sel("deltaX"), 2.5)), 0.0);
    // A point comes back in SSE registers, which the nil send must clear as well.
    NSPoint p = sender<NSPoint, id, SEL, NSPoint>(objc_msgSend)(nil, sel("locationInWindow"), NSPoint{3, 4});
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    objc_super super{nil, objc_getClass("NSObject")};
    EXPECT_EQ((sender<long, objc_super*, SEL, long>(objc_msgSendSuper)(&super, sel("hash"), 9)), 0);

    NSRect area{{9, 9}, {9, 9}};
    // With this prototype the result address is the first argument, so the test can see that the
    // buffer keeps its nines and that its address is returned.
    auto stret = reinterpret_cast<NSRect* (*)(NSRect*, id, SEL)>(objc_msgSend_stret);
    EXPECT_EQ(stret(&area, nil, sel("frame")), &area);
    EXPECT_TRUE(sameRect(area, NSRect{{9, 9}, {9, 9}}));
}

TEST_F(Senders, ReplacingAnImplementationChangesWhatSendsReach) {
    // halve: is added only to the base class, so the lookup on derived finds the base's method and
    // the replacement reaches every instance.
    Method m = class_getInstanceMethod(derived, sel("halve:"));
    ASSERT_NE(m, nullptr);
    // The unary plus turns the captureless lambda into a function pointer, which can be cast to
    // IMP.
    auto quarter = +[](id, SEL, float value) { return value / 4; };
    IMP old = method_setImplementation(m, IMP(quarter));
    EXPECT_EQ(old, IMP(halve));
    EXPECT_EQ((sender<float, id, SEL, float>(objc_msgSend)(object, sel("halve:"), 8.0f)), 2.0f);
    // The classes are shared by the whole suite, so the original is put back for later tests.
    method_setImplementation(m, old);
    EXPECT_EQ((sender<float, id, SEL, float>(objc_msgSend)(object, sel("halve:"), 8.0f)), 4.0f);
}

TEST(SendersDeathTest, AMissingMethodStopsNamingClassAndSelector) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Class cls = objc_getClass("NSObject");
    // A class receiver is reported with a leading plus sign.
    EXPECT_DEATH((sender<void, Class, SEL>(objc_msgSend)(cls, sel("noSuchClassMethod"))),
                 "\\+\\[NSObject noSuchClassMethod\\]: unrecognized selector");
    using Make = id (*)(Class, SEL);
    using Draw = void (*)(id, SEL, NSRect);
    // Creation and send are in one block so both run in the child; an instance receiver is
    // reported with a leading minus sign.
    EXPECT_DEATH(
        {
            auto make = reinterpret_cast<Make>(objc_msgSend);
            auto draw = reinterpret_cast<Draw>(objc_msgSend);
            draw(make(cls, sel("new")), sel("drawRect:"), NSRect{});
        },
        "-\\[NSObject drawRect:\\]: unrecognized selector sent to instance");
}

} // namespace
