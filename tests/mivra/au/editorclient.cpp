#include "editorclient.h"

#include <gtest/gtest.h>

#include "mivra/core/fpcontrol.h"
#include "mivra/core/nogc.h"
#include "platform/cocoa/cocoa.h"
#include "processingclient.h"

namespace mivra::testutil {

EditorLog& editorLog() {
    static EditorLog log;
    return log;
}

namespace {

IGraphics* createMockEditor() {
    editorLog().calls.push_back("createGraphics");
    return mallocNew<MockEditor>();
}

IGraphics* createNoEditor() {
    editorLog().calls.push_back("createGraphics");
    return nullptr;
}

} // namespace

void useMockEditor(bool creates) {
    processingOptions().hasGUI = true;
    processingOptions().createGraphics = creates ? createMockEditor : createNoEditor;
}

MockEditor::~MockEditor() {
    closeUI(); // as the editor root's destruction closes its window first
    log("destroy");
}

void MockEditor::log(const char* call) {
    editorLog().calls.push_back(std::string(call) + " " + std::to_string(number_));
}

void* MockEditor::openUI(void* parentInfo, void* controlInfo, IClient* client, GraphicsBackend backend) {
    EXPECT_EQ(parentInfo, nullptr);
    EXPECT_EQ(controlInfo, nullptr);
    EXPECT_EQ(backend, GraphicsBackend::cocoa);
    EXPECT_EQ(view_, nullptr) << "openUI while a window is open";
    editorLog().mxcsrInOpenUI = getSSEControlState();
    editorLog().clientInOpenUI = client;
    log("open");
    int width = 0, height = 0;
    getGUISize(&width, &height);
    view_ = platform::msgSend<id>(platform::msgSend<id>(platform::objc_getClass("NSView"), "alloc"), "initWithFrame:",
                                  NSRect{{0, 0}, {double(width), double(height)}});
    return view_;
}

void MockEditor::closeUI() {
    // Without an open view nothing is logged or released, so a later close or the destructor's
    // close adds no second "close" entry and releases nothing twice.
    if (view_ == nullptr) return;
    log("close");
    platform::msgSend(view_, "removeFromSuperview");
    platform::msgSend(view_, "release");
    view_ = nullptr;
}

} // namespace mivra::testutil
