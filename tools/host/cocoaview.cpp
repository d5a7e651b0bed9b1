/*
 * Asks an audio unit which Objective-C class builds its Cocoa editor, checks that the class is
 * registered and conforms to AUCocoaUIBase, makes an instance of it and asks it for a view of a
 * given size. embedInWindow can then place that view in a new borderless window. Every Objective-C
 * message goes through the local send helper.
 */
#include "tools/host/cocoaview.h"

#include "platform/standin/cocoa.h"
#include "platform/standin/corefoundation.h"

namespace host {
namespace {

// Registers the selector by name on each call and hands both message entry points to
// platform::sendThrough. R defaults to void for messages whose answer is ignored, such as release.
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

} // namespace

bool requestCocoaView(AudioUnitInstance& instance, CGSize size, CocoaView& out, std::string& error) {
    // Cleared first, so a false return never leaves a class name or view from an earlier call.
    out = CocoaView{};
    AudioUnitCocoaViewInfo info{};
    OSStatus status = instance.get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info);
    // A memory failure gets the fixed host line, so callers can tell it apart from a plug-in that
    // has no Cocoa view.
    if (status == kAudio_MemFullError) {
        error = kEditorOutOfMemory;
        return false;
    }
    if (status != 0) {
        error = "the plug-in offers no Cocoa view (status " + std::to_string(status) + ")";
        return false;
    }
    // The answer's objects are the host's to release, also when copying the name runs out of memory.
    char name[256] = "";
    // Only the first class entry is read. A name longer than 255 bytes makes CFStringGetCString
    // fail, which leaves the factory class name empty.
    const bool named = info.mCocoaAUViewClass[0] != nullptr &&
                       CFStringGetCString(info.mCocoaAUViewClass[0], name, sizeof name, kCFStringEncodingUTF8);
    if (info.mCocoaAUViewBundleLocation != nullptr) CFRelease(info.mCocoaAUViewBundleLocation);
    if (info.mCocoaAUViewClass[0] != nullptr) CFRelease(info.mCocoaAUViewClass[0]);
    out.factoryClass = named ? name : "";

    // The class is looked up only among classes already present in this process; the bundle
    // location is released without being opened.
    Class factoryClass = objc_getClass(out.factoryClass.c_str());
    if (factoryClass == nullptr) {
        error = "the plug-in's view factory class \"" + out.factoryClass + "\" is not registered";
        return false;
    }
    Protocol* protocol = objc_getProtocol("AUCocoaUIBase");
    if (protocol == nullptr || !send<BOOL>(factoryClass, "conformsToProtocol:", protocol)) {
        error = "the view factory class \"" + out.factoryClass + "\" does not conform to AUCocoaUIBase";
        return false;
    }
    AutoreleasePool pool;
    id factory = send<id>(send<id>(factoryClass, "alloc"), "init");
    out.view = send<id>(factory, "uiViewForAudioUnit:withSize:", instance.unit(), size);
    // The factory is released once it has answered; the returned view is not released here.
    send(factory, "release");
    return true;
}

id embedInWindow(id view) {
    // The window takes the view's size, and the view is moved to the origin so that it fills the
    // content exactly. A 600×400 view framed at (40, 20) gets a 600×400 window and origin (0, 0).
    NSRect frame = send<NSRect>(view, "frame");
    id window = send<id>(send<id>(objc_getClass("NSWindow"), "alloc"), "initWithContentRect:styleMask:backing:defer:",
                         NSRect{{0, 0}, frame.size}, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
    send(view, "setFrameOrigin:", NSPoint{0, 0});
    send(send<id>(window, "contentView"), "addSubview:", view);
    return window;
}

} // namespace host
