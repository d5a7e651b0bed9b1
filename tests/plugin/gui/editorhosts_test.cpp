// The real editor as each host reaches it: the Audio Unit view factory (one editor per instance,
// each window closed before the next opens, nothing of the stand-ins left when the instance
// closes), AAX's view size and FL Studio's size limits.

#include <gtest/gtest.h>

#include "mivra/au/client.h"
#include "mivra/au/pluginclient.h"
#include "mivra/flp/types.h"
#include "platform/standin/cocoa.h"
#include "platform/standin/corefoundation.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "tests/mivra/hosts/aaxhost.h"
#include "tests/mivra/hosts/flhost.h"
#include "tools/host/auhost.h"
#include "tools/host/cocoaview.h"

extern "C" AudioComponentPlugInInterface* mivraAUComponentFactoryFunction(const AudioComponentDescription*);
extern "C" OSStatus mivraAUEntryPoint(ComponentParameters* params, void* storage);

namespace mivra {
// The Audio Unit adapter linked into this test opens the plug-in itself.
Client* createPluginClient() { return plugin::createCorvaneClient(); }
} // namespace mivra

namespace {

using namespace mivra;

template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

std::unique_ptr<host::AudioUnitInstance> openUnit() {
    auto unit = std::make_unique<host::AudioUnitInstance>(
        host::PluginEntryPoints{mivraAUComponentFactoryFunction, mivraAUEntryPoint}, host::EntryPath::audioComponent);
    EXPECT_EQ(unit->initialize(), 0);
    return unit;
}

Client& clientOf(host::AudioUnitInstance& unit) {
    AUClient* adapter = nullptr;
    unit.get(kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
    return adapter->client();
}

id request(host::AudioUnitInstance& unit) {
    host::CocoaView view;
    std::string error;
    EXPECT_TRUE(host::requestCocoaView(unit, CGSize{576, 414}, view, error)) << error;
    return view.view;
}

class AUEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The first request loads the Cocoa functions and registers classes for the whole
        // process; the counts are taken after it.
        { auto unit = openUnit(); request(*unit); }
        StandinAutoreleaseDrain();
        liveObjects = StandinObjcLiveObjectCount();
        liveCF = StandinCFLiveObjectCount();
    }
    void TearDown() override {
        StandinAutoreleaseDrain();
        EXPECT_EQ(StandinObjcLiveObjectCount(), liveObjects) << "Objective-C objects left";
        EXPECT_EQ(StandinCFLiveObjectCount(), liveCF) << "CoreFoundation objects left";
    }
    long liveObjects = 0, liveCF = 0;
};

TEST_F(AUEditor, TwoViewRequestsMakeOneEditorAndTheFirstWindowClosesBeforeTheSecondOpens) {
    auto unit = openUnit();
    id first = request(*unit);
    ASSERT_NE(first, nullptr);
    id window = host::embedInWindow(first);
    auto* editor = dynamic_cast<plugin::CorvaneGUI*>(clientOf(*unit).graphics());
    ASSERT_NE(editor, nullptr);
    IWindow* firstWindow = editor->window();
    ASSERT_NE(firstWindow, nullptr);
    id second = request(*unit);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(clientOf(*unit).graphics(), static_cast<IGraphics*>(editor)) << "one editor per instance";
    EXPECT_EQ(send<NSUInteger>(send<id>(send<id>(window, "contentView"), "subviews"), "count"), 0u)
        << "the first view left the host's window when its window closed";
    int w = 0, h = 0;
    editor->getGUISize(&w, &h);
    EXPECT_EQ(w, 576);
    EXPECT_EQ(h, 414);
    send(window, "release");
    unit.reset();
}

TEST_F(AUEditor, AnInstanceClosedWithoutAViewLeavesNothing) {
    auto unit = openUnit();
    unit.reset();
}

TEST(AAXEditor, TheViewInTheHostsContainerIsTheDesignSize) {
    testutil::AAXInstance instance(plugin::createCorvaneClient());
    instance.host.effectParameters = &instance.parameters();
    auto* adapterGUI = createACFObject<AAXEffectGUI>(nullptr);
    void* table = nullptr;
    ASSERT_EQ(adapterGUI->QueryInterface(IID_IACFEffectGUI, &table), kAAXSuccess);
    auto* gui = static_cast<AAX_IACFEffectGUI*>(table);
    ASSERT_EQ(gui->Initialize(instance.host.context()), kAAXSuccess);

    // The host's view: the content of a window of its own.
    id window = send<id>(send<id>(objc_getClass("NSWindow"), "alloc"), "initWithContentRect:styleMask:backing:defer:",
                         NSRect{{0, 0}, {800, 600}}, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
    testutil::MockViewContainer container;
    container.nativeView = send<id>(window, "contentView");
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    AAX_Point size{-1, -1};
    ASSERT_EQ(gui->GetViewSize(&size), kAAXSuccess);
    EXPECT_EQ(size.horz, 576.0f);
    EXPECT_EQ(size.vert, 414.0f);
    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);

    gui->Uninitialize();
    EXPECT_EQ(gui->Release(), 0u);
    instance.host.effectParameters = nullptr;
    send(window, "release");
}

TEST(FLEditor, SizeLimitsSpanTheScaleFactors) {
    testutil::FLInstance instance(plugin::createCorvaneClient());
    int32_t rect[4] = {-1, -1, -1, -1};
    int32_t point[2] = {-1, -1};
    instance.plug().Dispatcher(kPluginEditorSizeLimits, reinterpret_cast<intptr_t>(rect),
                               reinterpret_cast<intptr_t>(point));
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{432, 311, 2016, 1449}));
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(point[1], 1);
}

} // namespace
