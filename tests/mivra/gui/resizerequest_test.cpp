// The editor root's resize requests in an open window (the stand-in frameworks' view): whom a
// request asks first, whether the window follows, and what the host hears afterwards, for each
// host format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/client/client.h"
#include "mivra/gui/graphics.h"
#include "platform/cocoa/cocoa.h"
#include "tests/mivra/gui/rootfixture.h"

namespace mivra {
namespace {

using testutil::TestRoot;

// Formats a size as "WxH", so each logged call and each expected entry compare as plain text.
std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A host that logs each call with the editor's desired size and the view's size at that moment.
class RecordingClient : public IClient {
public:
    // `accept` and `notified` are the answers returned from requestResize and notifyResized.
    RecordingClient(PluginFormat format, DAW daw, bool accept, bool notified)
        : format_(format), daw_(daw), accept_(accept), notified_(notified) {}

    GUIGraphics* root = nullptr;
    void* view = nullptr;
    std::vector<std::string> calls;

    // Logs the requested size, the root's desired size and the view's frame at the moment of the
    // call, so the log shows whether the window had already changed before the host was asked. For
    // example, "desired 576x414 view 864x621" means the window moved first and the desired size
    // was still the old one.
    bool requestResize(int width, int height) override {
        int w = 0, h = 0;
        root->getDesiredGUISize(&w, &h);
        calls.push_back("requestResize " + sizeText(width, height) + " desired " + sizeText(w, h) + " view " +
                        viewSize());
        return accept_;
    }
    // Logs the view's size when the host is told, so the log shows whether the window had already
    // changed by then.
    bool notifyResized() override {
        calls.push_back("notifyResized view " + viewSize());
        return notified_;
    }
    DAW getDAW() override { return daw_; }
    PluginFormat getPluginFormat() override { return format_; }

    // Reads the view's frame with an Objective-C message and truncates each side to int. Only
    // valid once `view` holds the opened window's view.
    std::string viewSize() const {
        const NSRect frame = platform::msgSend<NSRect>(static_cast<id>(view), "frame");
        return sizeText(int(frame.size.width), int(frame.size.height));
    }

private:
    PluginFormat format_;
    DAW daw_;
    bool accept_, notified_;
};

// The plug-in format values that only this request looks at.
constexpr PluginFormat kResizedAfterTheEditor = PluginFormat(0);
constexpr PluginFormat kResizedByTheHost = PluginFormat(1);

// `calls` is the exact log expected, `viewAfter` is the view's size afterwards, and `result` is
// what requestUIResize must return.
struct RequestCase {
    const char* name;
    PluginFormat format;
    DAW daw;
    bool accept, notified; // the host's answers to requestResize and notifyResized
    std::vector<std::string> calls;
    std::string viewAfter;
    bool result;
};

TEST(RootResizeRequest, EachHostFormatIsAskedInItsOrder) {
    // The host is asked before the window changes: the desired size is already the new one, while
    // the view is still the default 576x414.
    const std::string asked = "requestResize 864x621 desired 864x621 view 576x414";
    const RequestCase cases[] = {
        {"Audio Unit: the host first, then the window", PluginFormat::audioUnit, DAW::reaper, true, true, {asked},
         "864x621", true},
        {"format 1 accepted: the host resizes the view", kResizedByTheHost, DAW::reaper, true, true, {asked},
         "576x414", true},
        {"format 1 refused: the window itself", kResizedByTheHost, DAW::reaper, false, true, {asked}, "864x621", true},
        {"FL Studio's format: told after the window changed", PluginFormat::flStudio, DAW::flStudio, true, false,
         {asked, "notifyResized view 864x621"}, "864x621", false},
        {"format 0 in FL Studio: the window first, the host after", kResizedAfterTheEditor, DAW::flStudio, true, true,
         {"requestResize 864x621 desired 576x414 view 864x621"}, "864x621", true},
        {"format 0 in FL Studio: the host's refusal is the answer", kResizedAfterTheEditor, DAW::flStudio, false, true,
         {"requestResize 864x621 desired 576x414 view 864x621"}, "864x621", false},
        {"format 0 elsewhere: as any other", kResizedAfterTheEditor, DAW::reaper, false, true, {asked}, "864x621",
         true},
    };
    // Each case gets a fresh root, client and window, so no log or size carries over between
    // cases.
    for (const RequestCase& c : cases) {
        TestRoot root;
        RecordingClient client(c.format, c.daw, c.accept, c.notified);
        client.root = &root;
        client.view = root.openUI(nullptr, nullptr, &client, GraphicsBackend::autodetect);
        ASSERT_NE(client.view, nullptr) << c.name;
        // Every case starts from the default 576x414, so the logged sizes above can be written out
        // literally.
        ASSERT_EQ(client.viewSize(), "576x414") << c.name;

        EXPECT_EQ(root.requestUIResize(864, 621), c.result) << c.name;
        EXPECT_EQ(client.calls, c.calls) << c.name;
        EXPECT_EQ(client.viewSize(), c.viewAfter) << c.name;
        // Afterwards the desired size is the window's again.
        int w = 0, h = 0, ww = 0, wh = 0;
        root.getDesiredGUISize(&w, &h);
        root.getGUISize(&ww, &wh);
        EXPECT_EQ(sizeText(w, h), sizeText(ww, wh)) << c.name;

        // A request for the size the window already has must succeed without calling the host at
        // all.
        client.calls.clear();
        EXPECT_TRUE(root.requestUIResize(ww, wh)) << c.name << ": the window's own size";
        EXPECT_TRUE(client.calls.empty()) << c.name;
        // Closes the view before the root goes out of scope at the end of the iteration.
        root.closeUI();
    }
}

} // namespace
} // namespace mivra
