#pragma once
// A mock editor for testing the Cocoa view factory: it records every call and opens a real view
// of the Cocoa stand-in, as the editor's window would. `useMockEditor` gives the next opened
// instance of the test plug-in an editor made of it (or an editor that fails to be made).

#include <cstdint>
#include <string>
#include <vector>

#include "tests/mivra/client/fakegraphics.h"
#include "platform/cocoa/cocoaapi.h"

namespace mivra::testutil {

// Every editor's calls, in order, as "open 1", "close 1", "destroy 1" (the number tells editors
// apart; "createGraphics" is logged whether or not an editor comes of it), and what the last
// openUI saw.
struct EditorLog {
    std::vector<std::string> calls;
    int editorsCreated = 0;
    int editorsDestroyed = 0;
    uint32_t mxcsrInOpenUI = 0;
    IClient* clientInOpenUI = nullptr;
};
EditorLog& editorLog();

// The plug-in has an editor; `creates` false: making it fails (createGraphics returns none).
void useMockEditor(bool creates = true);

class MockEditor : public FakeGraphics {
public:
    MockEditor() : FakeGraphics(&editorLog().editorsDestroyed), number_(++editorLog().editorsCreated) {}
    ~MockEditor() override;

    // Opens a "window": a new NSView of the editor's size, released by closeUI.
    void* openUI(void* parentInfo, void* controlInfo, IClient* client, GraphicsBackend backend) override;
    void closeUI() override;

private:
    void log(const char* call);

    int number_;
    id view_ = nullptr;
};

} // namespace mivra::testutil
