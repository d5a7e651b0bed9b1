// The AAX editor object against a mock host: finding the instance, opening and closing the
// client's editor in the host's view, sizes and resizing.

#include <gtest/gtest.h>

#include "aaxhost.h"
#include "adapterclient.h"

namespace mivra::testutil {
namespace {

// The host's editor object for an instance, initialised with a context that hands out the
// instance's effect-parameters interface.
class AAXEditorTest : public ::testing::Test {
protected:
    // Tests take the default options; the no-editor fixture below passes its own, which the client
    // is built from before any member that uses it.
    explicit AAXEditorTest(AdapterClientOptions options = {}) : client(createAdapterTestClient(options)) {}

    // The parameters pointer is set before Initialize so that the context hands out this
    // instance's parameters; the foreign-parameters test shows that without them no editor can be
    // opened.
    void SetUp() override {
        instance.host.effectParameters = &instance.parameters();
        void* table = nullptr;
        // The fixture never calls AddRef, so this query supplies the one reference that TearDown's
        // Release expects to drop to zero.
        ASSERT_EQ(adapterGUI->QueryInterface(IID_IACFEffectGUI, &table), kAAXSuccess);
        gui = static_cast<AAX_IACFEffectGUI*>(table);
        ASSERT_EQ(gui->Initialize(instance.host.context()), kAAXSuccess);
    }
    void TearDown() override {
        // Uninitialize runs before Release, and the container count then checks that every
        // reference taken on the mock view was given back.
        gui->Uninitialize();
        EXPECT_EQ(gui->Release(), 0u);
        EXPECT_EQ(container.refs.load(), 0);
        instance.host.effectParameters = nullptr;
    }

    // The point starts at -1 so a test can tell whether GetViewSize wrote anything; the result
    // code is kept separately in lastSizeResult.
    AAX_Point size() {
        AAX_Point p{-1.0f, -1.0f};
        lastSizeResult = gui->GetViewSize(&p);
        return p;
    }

    AdapterTestClient* client;
    AAXInstance instance{client};
    AAXEffectGUI* adapterGUI = createACFObject<AAXEffectGUI>(nullptr);
    AAX_IACFEffectGUI* gui = nullptr;
    MockViewContainer container;
    AAX_Result lastSizeResult = 0;
};

TEST_F(AAXEditorTest, OpensTheClientsEditorInTheHostsView) {
    AAX_Point before = size();
    // Before any container is set there is no editor, so the call fails and the point keeps its -1
    // values.
    EXPECT_EQ(lastSizeResult, kAAXNullObject) << "no editor yet: an error, not a success";
    EXPECT_EQ(before.vert, -1.0f);

    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    // The first open creates the editor and passes the container's native view as parent, so the
    // log shows the mock's address.
    EXPECT_EQ(client->editorLog,
              (std::vector<std::string>{"created", "openUI parent=0xc0ffee control=(nil) client=yes backend=0"}));
    AAX_Point p = size();
    EXPECT_EQ(lastSizeResult, kAAXSuccess);
    // Vertical is the height: 480 high by 640 wide.
    EXPECT_EQ(p.vert, 480.0f);
    EXPECT_EQ(p.horz, 640.0f);

    // The editor asks the host to resize its view: height first.
    EXPECT_TRUE(client->requestResize(800, 600));
    EXPECT_EQ(container.log, (std::vector<std::string>{"view 600x800"}));
    // A failing container result reaches the editor as false.
    container.resizeResult = kAAXNullObject;
    EXPECT_FALSE(client->requestResize(810, 600));

    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
    EXPECT_EQ(client->editorLog.back(), "closeUI");
    EXPECT_FALSE(client->requestResize(800, 600)) << "no container any more";
    // Closing the view gives back the container reference taken when it was set.
    EXPECT_EQ(container.refs.load(), 0);

    // A second view reuses the editor, which lives as long as the client.
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    // Four entries are created, openUI, closeUI, openUI, with no second "created", so the same
    // editor object was opened again.
    EXPECT_EQ(client->editorLog.size(), 4u);
    EXPECT_EQ(client->editorLog.back().substr(0, 6), "openUI");
}

TEST_F(AAXEditorTest, ANewContainerClosesTheOldViewFirst) {
    MockViewContainer second;
    // A distinct native view makes the second openUI's parent visible in the log.
    second.nativeView = reinterpret_cast<void*>(0xBEEF);
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    ASSERT_EQ(gui->SetViewContainer(&second), kAAXSuccess);
    EXPECT_EQ(client->editorLog, (std::vector<std::string>{
                                     "created", "openUI parent=0xc0ffee control=(nil) client=yes backend=0",
                                     "closeUI", "openUI parent=0xbeef control=(nil) client=yes backend=0"}));
    // The first container is closed and released before the second is opened.
    EXPECT_EQ(container.refs.load(), 0);
    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
    EXPECT_EQ(second.refs.load(), 0);
}

TEST_F(AAXEditorTest, TheSizeIsAnErrorWhileTheAudioThreadHoldsTheEditor) {
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    // Holding the graphics lock stands for the audio thread owning the editor, so the size query
    // fails and leaves the point at -1.
    ASSERT_NE(client->tryAcquireGraphics(), nullptr);
    AAX_Point p = size();
    EXPECT_EQ(lastSizeResult, kAAXNullObject);
    EXPECT_EQ(p.vert, -1.0f);
    client->releaseGraphics();
    size();
    EXPECT_EQ(lastSizeResult, kAAXSuccess);
    // A null point is rejected rather than written through.
    EXPECT_EQ(gui->GetViewSize(nullptr), kAAXNullObject);
}

TEST_F(AAXEditorTest, BaseOperations) {
    HostString label;
    // No custom labels are offered; the remaining calls just report success.
    EXPECT_EQ(gui->GetCustomLabel(0, &label), kAAXNullObject);
    EXPECT_EQ(gui->Draw(nullptr), kAAXSuccess);
    EXPECT_EQ(gui->TimerWakeup(), kAAXSuccess);
    EXPECT_EQ(gui->ParameterUpdated("1"), kAAXSuccess);
    EXPECT_EQ(gui->SetControlHighlightInfo("1", true, 2), kAAXSuccess);
    EXPECT_EQ(gui->NotificationReceived(0, nullptr, 0), kAAXSuccess);
}

// Releasing the editor object with a view still set closes the view and gives everything back.
TEST_F(AAXEditorTest, ReleasingWithAViewClosesIt) {
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    // The open view holds extra references on the adapter, and the snapshot lets the test see
    // Uninitialize drop them.
    const uint32_t adapterRefs = instance.adapter().referenceCount();
    gui->Uninitialize();
    EXPECT_EQ(client->editorLog.back(), "closeUI");
    EXPECT_EQ(container.refs.load(), 0);
    EXPECT_LT(instance.adapter().referenceCount(), adapterRefs);
    // Re-initialising leaves the object in the state TearDown expects.
    ASSERT_EQ(gui->Initialize(instance.host.context()), kAAXSuccess);
}

class AAXEditorWithoutEditorTest : public AAXEditorTest {
protected:
    AAXEditorWithoutEditorTest() : AAXEditorTest(AdapterClientOptions{.noEditor = true}) {}
};

TEST_F(AAXEditorWithoutEditorTest, APlugInWithoutEditorShowsNothing) {
    ASSERT_EQ(gui->SetViewContainer(&container), kAAXSuccess);
    // Not even "created" is logged, yet setting the container still succeeds.
    EXPECT_TRUE(client->editorLog.empty());
    size();
    EXPECT_EQ(lastSizeResult, kAAXNullObject);
    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
}

TEST(AAXEditor, InitializeNeedsAHostContext) {
    AAXEffectGUI* gui = createACFObject<AAXEffectGUI>(nullptr);
    // Created directly without a query, so the test adds the reference that Release drops.
    gui->AddRef();
    EXPECT_EQ(gui->Initialize(nullptr), kAAXNotInitialized);
    EXPECT_EQ(gui->Release(), 0u);
}

// A context whose effect parameters are not ours (no private interface) gets no editor.
TEST(AAXEditor, AForeignEffectParametersObjectGetsNoEditor) {
    MockAAXHost host; // hands out no effect parameters at all
    AAXEffectGUI* gui = createACFObject<AAXEffectGUI>(nullptr);
    gui->AddRef();
    ASSERT_EQ(gui->Initialize(host.context()), kAAXSuccess);
    MockViewContainer container;
    // Parameters without the private interface mean no editor can be found for the instance.
    EXPECT_EQ(gui->SetViewContainer(&container), kAAXNullObject);
    AAX_Point p{};
    EXPECT_EQ(gui->GetViewSize(&p), kAAXNullObject);
    // Clearing the container succeeds even though no view was ever opened.
    EXPECT_EQ(gui->SetViewContainer(nullptr), kAAXSuccess);
    EXPECT_EQ(gui->Release(), 0u);
    // The editor gives back every reference it took on the host context.
    EXPECT_EQ(host.refs.load(), 0);
    EXPECT_EQ(container.refs.load(), 0);
}

} // namespace
} // namespace mivra::testutil
