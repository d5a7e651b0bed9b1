#pragma once
// The editor as a DAW's Cocoa host reaches it: ask the unit which class makes its view, make one,
// ask it for the view, and embed that view in a window of the host.

#include <string>

#include "platform/cocoa/cocoaapi.h"
#include "platform/standin/cocoa.h"
#include "tools/host/auhost.h"

namespace host {

struct CocoaView {
    std::string factoryClass; // the class the unit named
    id view = nullptr;        // owned by the plug-in's editor; nil when there was no editor to show
};

// What the host says when the plug-in could not get the memory to answer or make its view.
inline constexpr const char* kEditorOutOfMemory = "the editor could not open: out of memory";

// The Cocoa-view property (31) names a bundle and a factory class; the class, found by name in
// this process, must conform to AUCocoaUIBase; a new instance of it is sent
// `uiViewForAudioUnit:withSize:` and released. A refused property, an unknown class or one that
// does not conform returns false and says why in `error` (kEditorOutOfMemory for a property
// refused for want of memory); a factory that answers no view is not an error (`view` stays nil).
bool requestCocoaView(AudioUnitInstance& instance, CGSize size, CocoaView& out, std::string& error);

// An autorelease pool for a scope, as the host's event loop drains one around each call into a
// view; popped also when an exception leaves the scope (a pool left pushed stops the program
// when the session ends, and the host's own "out of memory" line would be lost).
class AutoreleasePool {
public:
    AutoreleasePool() : token_(StandinAutoreleasePoolPush()) {}
    ~AutoreleasePool() { StandinAutoreleasePoolPop(token_); }
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

private:
    void* token_;
};

// A new window as large as the view, holding it as its content's only subview, as a host embeds
// an editor. The caller releases the window.
id embedInWindow(id view);

} // namespace host
