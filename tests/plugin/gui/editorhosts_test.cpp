// The real editor as each host reaches it: the Audio Unit view factory (one editor per instance,
// each window closed before the next opens), AAX's view container and view size, FL Studio's
// editor messages and size limits. Whatever the path, closing the editor and the instance leaves
// no stand-in object alive (Objective-C, CoreFoundation, CoreGraphics).

#include <gtest/gtest.h>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "mivra/flp/types.h"
#include "platform/standin/cocoa.h"
#include "platform/standin/coregraphics.h"
#include "platform/standin/corefoundation.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "tests/mivra/hosts/aaxhost.h"
#include "tests/mivra/hosts/flhost.h"
#include "tools/host/auhost.h"
#include "tools/host/cocoaview.h"

namespace {

using namespace mivra;

// Hands platform::sendThrough both the plain and the struct-returning Objective-C message entry
// points, with the selector registered by name on each call; R defaults to void, so a call whose
// result is unused, such as release, needs no type argument.
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

// EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void: a
// failed initialize is recorded, and the unit is still returned so the caller carries on with it.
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

// Asks for the Cocoa view at 576 by 414, the size that the first AU test later reads back from the
// editor; only the view's id leaves the function.
id request(host::AudioUnitInstance& unit) {
    host::CocoaView view;
    std::string error;
    EXPECT_TRUE(host::requestCocoaView(unit, CGSize{576, 414}, view, error)) << error;
    return view.view;
}

// A host's own window, whose content view the editor goes into.
id hostWindow() {
    // Created through alloc and init, so under Cocoa's ownership rule the caller holds it, and
    // each test that makes one sends release at its end.
    return send<id>(send<id>(objc_getClass("NSWindow"), "alloc"), "initWithContentRect:styleMask:backing:defer:",
                    NSRect{{0, 0}, {800, 600}}, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
}

// Each test ends with as many stand-in objects alive as before it.
class StandinsBackAfterClosing : public ::testing::Test {
protected:
    struct Live {
        long objc, cf, cg;
    };
    // The autorelease pool is drained first, so objects that the drain frees are not counted as
    // alive in either snapshot.
    static Live live() {
        StandinAutoreleaseDrain();
        return {StandinObjcLiveObjectCount(), long(StandinCFLiveObjectCount()), StandinCGLiveObjectCount()};
    }
    void SetUp() override {
        // The first request loads the Cocoa functions and registers classes for the whole
        // process; the counts are taken after it.
        { auto unit = openUnit(); request(*unit); }
        before_ = live();
    }
    void TearDown() override {
        // Compared with the snapshot that SetUp took after its warm-up request, so whatever that
        // first request registered once for the process is not counted as left over.
        const Live after = live();
        EXPECT_EQ(after.objc, before_.objc) << "Objective-C objects left";
        EXPECT_EQ(after.cf, before_.cf) << "CoreFoundation objects left";
        EXPECT_EQ(after.cg, before_.cg) << "CoreGraphics objects left";
    }
    Live before_{};
};

class AUEditor : public StandinsBackAfterClosing {};
class AAXEditor : public StandinsBackAfterClosing {};
class FLEditor : public StandinsBackAfterClosing {};

TEST_F(AUEditor, TwoViewRequestsMakeOneEditorAndTheFirstWindowClosesBeforeTheSecondOpens) {
    auto unit = openUnit();
    id first = request(*unit);
    ASSERT_NE(first, nullptr);
    // The first view goes into a window before the second request, so the second request finds a
    // window open and has to close it.
    id window = host::embedInWindow(first);
    auto* editor = dynamic_cast<plugin::CorvaneGUI*>(clientOf(*unit).graphics());
    ASSERT_NE(editor, nullptr);
    IWindow* firstWindow = editor->window();
    ASSERT_NE(firstWindow, nullptr);
    id second = request(*unit);
    ASSERT_NE(second, nullptr);
    // The editor pointer taken after the first request must still be the client's graphics after
    // the second.
    EXPECT_EQ(clientOf(*unit).graphics(), static_cast<IGraphics*>(editor)) << "one editor per instance";
    EXPECT_EQ(send<NSUInteger>(send<id>(send<id>(window, "contentView"), "subviews"), "count"), 0u)
        << "the first view left the host's window when its window closed";
    int w = 0, h = 0;
    editor->getGUISize(&w, &h);
    EXPECT_EQ(w, 576);
    EXPECT_EQ(h, 414);
    // The window and the unit are released inside the test, so TearDown's counts see them gone.
    send(window, "release");
    unit.reset();
}

// The path where no view was ever requested: creating and destroying the unit alone must return
// every count to its snapshot.
TEST_F(AUEditor, AnInstanceClosedWithoutAViewLeavesNothing) {
    auto unit = openUnit();
    unit.reset();
}

TEST_F(AAXEditor, TheViewInTheHostsContainerIsTheDesignSize) {
    id window = hostWindow();
    {
        testutil::AAXInstance instance(plugin::createCorvaneClient(plugin::createCorvaneEditor));
        // The host's parameter pointer is set only while the instance exists and is cleared before
        // the block ends.
        instance.host.effectParameters = &instance.parameters();
        auto* adapterGUI = createACFObject<AAXEffectGUI>(nullptr);
        void* table = nullptr;
        ASSERT_EQ(adapterGUI->QueryInterface(IID_IACFEffectGUI, &table), kAAXSuccess);
        auto* gui = static_cast<AAX_IACFEffectGUI*>(table);
        ASSERT_EQ(gui->Initialize(instance.host.context()), kAAXSuccess);

        testutil::MockViewContainer container;
        container.nativeView = send<id>(window, "contentView");
        // The editor is attached to the host window's content view; GetViewSize must then report
        // the design size of 576 by 414.
        ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
        EXPECT_NE(dynamic_cast<plugin::CorvaneGUI*>(instance.client().graphics()), nullptr);
        AAX_Point size{-1, -1};
        ASSERT_EQ(gui->GetViewSize(&size), kAAXSuccess);
        EXPECT_EQ(size.horz, 576.0f);
        EXPECT_EQ(size.vert, 414.0f);
        // Passing nullptr detaches the view; the container is set again right after, so
        // Uninitialize and Release run with a view still attached.
        ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
        // A second container, left set: the instance closes with its window open.
        ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);

        gui->Uninitialize();
        // A count of 0 means this Release dropped the last reference to the GUI object.
        EXPECT_EQ(gui->Release(), 0u);
        instance.host.effectParameters = nullptr;
    }
    send(window, "release");
}

TEST_F(FLEditor, SizeLimitsSpanTheScaleFactors) {
    testutil::FLInstance instance(plugin::createCorvaneClient(plugin::createCorvaneEditor));
    int32_t rect[4] = {-1, -1, -1, -1};
    int32_t point[2] = {-1, -1};
    instance.plug().Dispatcher(kPluginEditorSizeLimits, reinterpret_cast<intptr_t>(rect),
                               reinterpret_cast<intptr_t>(point));
    // These are the two sizes at scale 0.75 and scale 3.5: 576 × 0.75 = 432, and 414 × 0.75 =
    // 310.5 becomes 311; 576 × 3.5 = 2016 and 414 × 3.5 = 1449.
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{432, 311, 2016, 1449}));
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(point[1], 1);
}

TEST_F(FLEditor, TheEditorOpensInTheHostsViewAndClosesWithTheInstance) {
    id window = hostWindow();
    const auto parent = reinterpret_cast<intptr_t>(send<id>(window, "contentView"));
    {
        testutil::FLInstance instance(plugin::createCorvaneClient(plugin::createCorvaneEditor));
        // kPluginShowEditor with a parent view opens the editor in it, and with 0 closes it;
        // editorHandle follows each of the two.
        instance.plug().Dispatcher(kPluginShowEditor, 0, parent);
        EXPECT_NE(instance.plug().editorHandle, nullptr);
        EXPECT_NE(dynamic_cast<plugin::CorvaneGUI*>(instance.adapter().client().graphics()), nullptr);
        instance.plug().Dispatcher(kPluginShowEditor, 0, 0);
        EXPECT_EQ(instance.plug().editorHandle, nullptr);
        // Shown again, and left open: the instance closes with its window open.
        instance.plug().Dispatcher(kPluginShowEditor, 0, parent);
        EXPECT_NE(instance.plug().editorHandle, nullptr);
    }
    send(window, "release");
}

} // namespace
