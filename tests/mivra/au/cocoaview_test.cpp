// The editor through a Cocoa host: the Cocoa-view property names the factory class, the
// factory creates one editor per instance however many views are asked for, closes the window of
// an earlier request before opening a new one, gives no view where there is no editor or no live
// instance, and after the instance closes every object of the stand-ins is released.

#include <regex>
#include <string>

#include "aufixture.h"
#include "editorclient.h"
#include "mivra/au/cocoaviewfactory.h"
#include "mivra/core/fpcontrol.h"
#include "platform/standin/audiounit.h"
#include "platform/standin/cocoa.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/cocoaview.h"

namespace mivra::testutil {
namespace {

// Registers the selector by name and passes both dispatch functions to `sendThrough`, so one
// helper serves plain, object and structure returns.
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

constexpr CGSize kSize{800, 600};

// The factory's view for a unit, asked for directly as a host holding the class would.
id askFactory(AudioUnit unit) {
    // Creates a factory with `new`, asks it for a view, then releases the factory; the view itself
    // is not released here.
    Class factoryClass = objc_getClass(MivraCocoaViewFactory::customClassName());
    id factory = send<id>(factoryClass, "new");
    id view = send<id>(factory, "uiViewForAudioUnit:withSize:", unit, kSize);
    send(factory, "release");
    return view;
}

class CocoaViewTest : public ::testing::Test {
protected:
    // The first request loads the Cocoa functions, registers the class and makes the loader's
    // strings, all for the whole process; the counts are taken after it.
    static void SetUpTestSuite() {
        // One request before the suite, with an editor that fails to be made, so the process-wide
        // objects made by the first request are not counted as leaks of a test.
        useMockEditor(false);
        auto unit = openInstance();
        host::CocoaView view;
        std::string error;
        ASSERT_TRUE(host::requestCocoaView(*unit, kSize, view, error)) << error;
    }

    void SetUp() override {
        processingOptions() = ProcessingOptions{};
        useMockEditor();
        editorLog() = EditorLog{};
        // Drained before taking the counts, so objects autoreleased by earlier code are not part
        // of the baseline.
        StandinAutoreleaseDrain();
        liveObjects = StandinObjcLiveObjectCount();
        liveCF = StandinCFLiveObjectCount();
    }

    void TearDown() override {
        processingOptions() = ProcessingOptions{};
        // Drained again before comparing, so objects the test only autoreleased count as released.
        StandinAutoreleaseDrain();
        EXPECT_EQ(StandinObjcLiveObjectCount(), liveObjects) << "Objective-C objects leaked";
        EXPECT_EQ(StandinCFLiveObjectCount(), liveCF) << "CoreFoundation objects leaked";
    }

    id request(host::AudioUnitInstance& unit) {
        host::CocoaView view;
        std::string error;
        // A failed request fails the test, with the error as its message; the caller sees only the
        // view.
        EXPECT_TRUE(host::requestCocoaView(unit, kSize, view, error)) << error;
        return view.view;
    }

    long liveObjects = 0;
    long liveCF = 0;
};

TEST_F(CocoaViewTest, ThePropertyNamesARegisteredFactoryClassWithAUUIDSuffix) {
    auto unit = openInstance();
    AudioUnitCocoaViewInfo info{};
    ASSERT_EQ(unit->get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info), 0);
    char name[128] = {};
    ASSERT_TRUE(CFStringGetCString(info.mCocoaAUViewClass[0], name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_NE(info.mCocoaAUViewBundleLocation, nullptr);
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    // The class name is the prefix, an underscore and a lowercase version-4 UUID.
    EXPECT_TRUE(std::regex_match(name, std::regex("MivraCocoaViewFactory_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                  "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << name;
    EXPECT_STREQ(name, MivraCocoaViewFactory::customClassName());
    UInt32 size = 0;
    Boolean writable = true;
    EXPECT_EQ(unit->getPropertyInfo(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, &writable), 0);
    // Sixteen bytes: the bundle URL and one class name, two pointers.
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(writable);

    Class factoryClass = objc_getClass(name);
    ASSERT_EQ(factoryClass, MivraCocoaViewFactory::clazz());
    EXPECT_EQ(class_conformsToProtocol(factoryClass, objc_getProtocol("AUCocoaUIBase")), YES);
    id factory = send<id>(factoryClass, "new");
    EXPECT_EQ(std::string(send<const char*>(send<id>(factory, "description"), "UTF8String")), "Filter View");
    EXPECT_EQ(send<uint32_t>(factory, "interfaceVersion"), 0u);
    // Starts nonzero; the check is only that an instance variable named "this" exists on the
    // factory class.
    void* ivar = reinterpret_cast<void*>(1);
    EXPECT_NE(object_getInstanceVariable(factory, "this", &ivar), nullptr);
    send(factory, "release");
}

TEST_F(CocoaViewTest, OneEditorPerInstanceAndEachWindowClosesBeforeTheNextOpens) {
    auto unit = openInstance();
    id first = request(*unit);
    ASSERT_NE(first, nullptr);
    id window = host::embedInWindow(first);
    EXPECT_EQ(send<id>(first, "window"), window);
    // Each later request closes the earlier editor window before opening another.
    id second = request(*unit);
    id third = request(*unit);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // The first view left the host window when it closed, so the window holds no subview.
    EXPECT_EQ(send<NSUInteger>(send<id>(send<id>(window, "contentView"), "subviews"), "count"), 0u)
        << "the first window left the host's window when it closed";
    EXPECT_EQ(editorLog().calls,
              (std::vector<std::string>{"createGraphics", "open 1", "close 1", "open 1", "close 1", "open 1"}));
    EXPECT_EQ(editorLog().clientInOpenUI, &adapterOf(*unit).client());

    // The editor is published to the audio thread.
    Client& client = adapterOf(*unit).client();
    // The editor is published to the audio thread, so acquiring returns the same pointer; each
    // acquire is paired with a release.
    EXPECT_EQ(client.tryAcquireGraphics(), client.graphics());
    client.releaseGraphics();

    // The host's window is released before the instance closes; the close then logs "close 1" for
    // the third view before "destroy 1".
    send(window, "release");
    unit.reset();
    EXPECT_EQ(editorLog().calls.back(), "destroy 1");
    EXPECT_EQ(editorLog().editorsDestroyed, 1);
    EXPECT_EQ(editorLog().calls[editorLog().calls.size() - 2], "close 1");
}

TEST_F(CocoaViewTest, TwoInstancesHaveTwoEditorsOfOneClass) {
    auto a = openInstance();
    auto b = openInstance(host::EntryPath::componentManager);
    host::CocoaView viewA, viewB;
    std::string error;
    ASSERT_TRUE(host::requestCocoaView(*a, kSize, viewA, error));
    ASSERT_TRUE(host::requestCocoaView(*b, kSize, viewB, error));
    // Both instances use the same factory class but each gets its own view and its own editor.
    EXPECT_EQ(viewA.factoryClass, viewB.factoryClass);
    EXPECT_NE(viewA.view, viewB.view);
    EXPECT_EQ(editorLog().editorsCreated, 2);
    EXPECT_NE(adapterOf(*a).client().graphics(), adapterOf(*b).client().graphics());
}

TEST_F(CocoaViewTest, NoEditorMeansNoViewAndNothingLeaked) {
    useMockEditor(false);
    auto unit = openInstance();
    EXPECT_EQ(request(*unit), nullptr);
    EXPECT_EQ(request(*unit), nullptr);
    // Since no editor is kept after a failure, each request tries `createGraphics` again.
    EXPECT_EQ(editorLog().calls, (std::vector<std::string>{"createGraphics", "createGraphics"}));
    Client& client = adapterOf(*unit).client();
    EXPECT_EQ(client.tryAcquireGraphics(), nullptr) << "nothing published";
}

TEST_F(CocoaViewTest, APluginWithoutAnEditorOffersNoViewAndItsFactoryAnswersNil) {
    // Without an editor the property is refused, the host reports no Cocoa view, and the factory
    // returns nil without calling `createGraphics`.
    processingOptions().hasGUI = false;
    auto unit = openInstance();
    AudioUnitCocoaViewInfo info{};
    EXPECT_EQ(unit->get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info), kAudioUnitErr_InvalidProperty);
    host::CocoaView view;
    std::string error;
    EXPECT_FALSE(host::requestCocoaView(*unit, kSize, view, error));
    EXPECT_NE(error.find("offers no Cocoa view"), std::string::npos) << error;
    EXPECT_EQ(askFactory(unit->unit()), nullptr);
    EXPECT_TRUE(editorLog().calls.empty());
}

TEST_F(CocoaViewTest, UnitsWithoutALiveAdapterGetNoView) {
    auto unit = openInstance();
    AudioUnit closed = unit->unit();
    unit.reset();
    // The handle stays valid as a value after close, but no live adapter answers for it, so the
    // factory returns nil.
    EXPECT_EQ(askFactory(closed), nullptr) << "an instance already closed";

    // A unit of another library, answering the private property with something else.
    ComponentInstanceRecord foreign{};
    // Null context and render: only the property callback is given, and it answers every property
    // with a pointer to a static array.
    StandinAudioUnitRoute route{nullptr,
                                [](void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void* data,
                                   UInt32* size) -> OSStatus {
                                    static long notAnAdapter[8] = {};
                                    *static_cast<void**>(data) = notAnAdapter;
                                    *size = 8;
                                    return 0;
                                },
                                nullptr};
    StandinAudioUnitRegister(&foreign, &route);
    // The pointer returned is not a live adapter, so no editor is made and nothing is logged.
    EXPECT_EQ(askFactory(&foreign), nullptr);
    StandinAudioUnitUnregister(&foreign);
    EXPECT_TRUE(editorLog().calls.empty());
}

TEST_F(CocoaViewTest, TheViewCallRunsInTheFloatingPointScopeAndRestoresTheHosts) {
    auto unit = openInstance();
    uint32_t hostState = getSSEControlState();
    // The host's state is set to the default first so that a change made during the call can be
    // seen.
    setSSEControlState(0x1F80); // the default: no flush to zero
    id view = request(*unit);
    uint32_t after = getSSEControlState();
    setSSEControlState(hostState);
    ASSERT_NE(view, nullptr);
    // The mask drops the low six bits, the exception flags, and compares only the control bits in
    // `openUI`.
    EXPECT_EQ(editorLog().mxcsrInOpenUI & 0xFFC0u, FPStateGuard::kMXCSR & 0xFFC0u);
    // After the call the host's default control bits are back.
    EXPECT_EQ(after & 0xFFC0u, 0x1F80u);
}

} // namespace
} // namespace mivra::testutil
