// NSResponder, NSView, CALayer and NSTrackingArea.

#include <algorithm>

#include "platform/standin/cocoa/appkit.h"

namespace standin {
namespace {

// Null until registerViewClasses runs; the functions below that send to or test against these
// classes rely on it having run.
Class responderClass_ = nullptr;
Class viewClass_ = nullptr;
Class layerClass_ = nullptr;
Class trackingAreaClass_ = nullptr;

// Bounds are the frame's size placed at the origin, so a view's own coordinates start at its frame
// origin: a frame of {{10,20},{100,50}} gives bounds {{0,0},{100,50}}.
NSRect boundsOf(const ViewState& v) {
    return {{0, 0}, v.frame.size};
}

// ---- NSResponder: events that a responder does not handle go to the next one ------------------

void forwardToNextResponder(id self, SEL op, id event) {
    // NSResponder's default for every event selector: it resends the same selector to the next
    // responder, through objc_msgSend cast to the (id, SEL, id) form. For a view the chain climbs
    // through its superviews to the window; when `next` is nil the event is dropped.
    id next = send<id>(self, "nextResponder");
    if (next != nullptr) reinterpret_cast<void (*)(id, SEL, id)>(objc_msgSend)(next, op, event);
}

// The base responder ends the chain; NSView overrides this with its superview or window.
id responderNext(id self, SEL) {
    return nullptr;
}

// Serves acceptsFirstResponder, isOpaque and isFlipped, so a plain view refuses to become first
// responder unless a subclass overrides the answer.
BOOL returnNo(id self, SEL) {
    return NO;
}

BOOL returnNoFor(id self, SEL, id) {
    return NO;
}

// Default for the hooks that the display cycle and setWindowOfTree send unconditionally;
// subclasses override them.
void doNothing(id self, SEL) {}

// ---- NSView ------------------------------------------------------------------------------------

id viewInitWithFrame(id self, SEL, NSRect frame) {
    // Stores the frame directly, not through setFrame:, so no layout, display or tracking flags
    // are set. ViewState itself was constructed at allocation.
    stateOf<ViewState>(self).frame = frame;
    return self;
}

id viewInit(id self, SEL) {
    // Goes through initWithFrame: with a zero rect so that a subclass's override of it also runs
    // for plain init.
    return send<id>(self, "initWithFrame:", NSRect{});
}

NSRect viewFrame(id self, SEL) {
    return stateOf<ViewState>(self).frame;
}

NSRect viewBounds(id self, SEL) {
    return boundsOf(stateOf<ViewState>(self));
}

// Replaces any smaller pending dirty rect with the whole bounds.
void markWhole(ViewState& v) {
    v.needsDisplay = true;
    v.dirty = boundsOf(v);
}

void viewSetFrameSize(id self, SEL, NSSize size) {
    ViewState& v = stateOf<ViewState>(self);
    // An unchanged size is a no-op: no layout, no redraw, no tracking update.
    if (v.frame.size.width == size.width && v.frame.size.height == size.height) return;
    v.frame.size = size;
    v.needsLayout = true;
    // Tracking areas are only refreshed for views in a window; the display cycle clears the flag
    // after sending updateTrackingAreas.
    v.trackingAreasNeedUpdate = v.window != nullptr;
    markWhole(v);
}

void viewSetFrameOrigin(id self, SEL, NSPoint origin) {
    ViewState& v = stateOf<ViewState>(self);
    // Moving a view marks nothing for layout or redraw.
    v.frame.origin = origin;
    v.trackingAreasNeedUpdate = v.window != nullptr;
}

void viewSetFrame(id self, SEL, NSRect frame) {
    // Split into two sends so subclass overrides of either setter see the change; the origin goes
    // first, so a size override already sees the new origin.
    send(self, "setFrameOrigin:", frame.origin);
    send(self, "setFrameSize:", frame.size);
}

id viewSuperview(id self, SEL) {
    return stateOf<ViewState>(self).superview;
}

id viewWindow(id self, SEL) {
    return stateOf<ViewState>(self).window;
}

id viewSubviews(id self, SEL) {
    // Subviews are in back-to-front order: hitTest treats the last one as frontmost.
    return makeArray(stateOf<ViewState>(self).subviews);
}

id viewNextResponder(id self, SEL) {
    ViewState& v = stateOf<ViewState>(self);
    // The content view has no superview, so its next responder is the window; a detached view
    // answers nil and forwarding stops there.
    return v.superview != nullptr ? v.superview : v.window;
}

void viewRemoveFromSuperview(id self, SEL) {
    ViewState& v = stateOf<ViewState>(self);
    // A window's content view has no superview, so this does nothing for it.
    if (v.superview == nullptr) return;
    std::vector<id>& siblings = stateOf<ViewState>(v.superview).subviews;
    // Relies on the rule that a view with a superview is listed in that superview's subviews.
    siblings.erase(std::find(siblings.begin(), siblings.end(), self));
    v.superview = nullptr;
    // Clearing the window for the whole tree also clears any first-responder or pressed-view
    // reference the window held to these views.
    if (v.window != nullptr) setWindowOfTree(self, nullptr);
    // Last, because this may be the final reference and free the view; nothing after it may touch
    // `v`.
    release(self); // the superview's reference
}

void viewAddSubview(id self, SEL, id subview) {
    // A nil subview or the view itself is ignored.
    if (subview == nullptr || subview == self) return;
    // Retained before removeFromSuperview, whose release would otherwise free a subview that its
    // old superview held alone.
    retain(subview);
    send(subview, "removeFromSuperview");
    ViewState& s = stateOf<ViewState>(subview);
    stateOf<ViewState>(self).subviews.push_back(subview); // takes the reference retained above
    s.superview = self;
    markWhole(s);
    // After removeFromSuperview, a view that had a superview in a window has a nil window, so
    // moving it within one window detaches and reattaches the tree, and each view gets
    // viewDidMoveToWindow twice.
    if (s.window != stateOf<ViewState>(self).window) setWindowOfTree(subview, stateOf<ViewState>(self).window);
}

void viewSetWantsLayer(id self, SEL, BOOL wants) {
    ViewState& v = stateOf<ViewState>(self);
    v.wantsLayer = wants != NO;
    // The layer is made once and kept when wantsLayer is turned off; `layer` then answers nil, and
    // the same layer comes back when it is turned on again. ~ViewState releases it.
    if (v.wantsLayer && v.layer == nullptr) v.layer = send<id>(send<id>(layerClass_, "alloc"), "init");
}

BOOL viewWantsLayer(id self, SEL) {
    return stateOf<ViewState>(self).wantsLayer ? YES : NO;
}

id viewLayer(id self, SEL) {
    ViewState& v = stateOf<ViewState>(self);
    return v.wantsLayer ? v.layer : nullptr;
}

void viewSetHidden(id self, SEL, BOOL hidden) {
    stateOf<ViewState>(self).hidden = hidden != NO;
}

BOOL viewIsHidden(id self, SEL) {
    return stateOf<ViewState>(self).hidden ? YES : NO;
}

// `from` nil means the window's coordinates.
NSPoint viewConvertPointFromView(id self, SEL, NSPoint point, id from) {
    // Both origins are sums of frame origins up to the window. With self at (10,20) in the window
    // and `from` nil, the point (15,25) becomes (5,5); convertPoint:toView: applies the inverse.
    NSPoint mine = originInWindow(self);
    NSPoint theirs = from != nullptr ? originInWindow(from) : NSPoint{0, 0};
    return {point.x + theirs.x - mine.x, point.y + theirs.y - mine.y};
}

NSPoint viewConvertPointToView(id self, SEL, NSPoint point, id to) {
    NSPoint mine = originInWindow(self);
    NSPoint theirs = to != nullptr ? originInWindow(to) : NSPoint{0, 0};
    return {point.x + mine.x - theirs.x, point.y + mine.y - theirs.y};
}

void viewSetNeedsDisplayInRect(id self, SEL, NSRect rect) {
    ViewState& v = stateOf<ViewState>(self);
    // The request is clipped to the bounds, and an empty result is ignored.
    NSRect r = rectIntersection(rect, boundsOf(v));
    if (rectIsEmpty(r)) return;
    // A pending dirty rect grows to the bounding box of both: {{0,0},{10,10}} plus {{20,0},{5,5}}
    // gives {{0,0},{25,10}}. With nothing pending, the new rect replaces the stale one.
    v.dirty = v.needsDisplay ? rectUnion(v.dirty, r) : r;
    v.needsDisplay = true;
}

void viewSetNeedsDisplay(id self, SEL, BOOL needs) {
    ViewState& v = stateOf<ViewState>(self);
    // Clearing leaves `dirty` as it was; the next mark replaces it, because needsDisplay is false.
    if (needs != NO) markWhole(v);
    else v.needsDisplay = false;
}

BOOL viewNeedsDisplay(id self, SEL) {
    return stateOf<ViewState>(self).needsDisplay ? YES : NO;
}

void viewSetNeedsLayout(id self, SEL, BOOL needs) {
    stateOf<ViewState>(self).needsLayout = needs != NO;
}

BOOL viewNeedsLayout(id self, SEL) {
    return stateOf<ViewState>(self).needsLayout ? YES : NO;
}

void viewAddTrackingArea(id self, SEL, id area) {
    // Each add retains, so adding the same area twice keeps it listed twice; removeTrackingArea:
    // drops only the first entry.
    if (area != nullptr) stateOf<ViewState>(self).trackingAreas.push_back(retain(area));
}

void viewRemoveTrackingArea(id self, SEL, id area) {
    std::vector<id>& areas = stateOf<ViewState>(self).trackingAreas;
    auto found = std::find(areas.begin(), areas.end(), area);
    if (found == areas.end()) return;
    areas.erase(found);
    release(area);
}

id viewTrackingAreas(id self, SEL) {
    return makeArray(stateOf<ViewState>(self).trackingAreas);
}

// ---- CALayer -----------------------------------------------------------------------------------

struct LayerState : objc_object {
    // Owned by the layer: retained when set and released when the state is destroyed.
    id contentsFormat = nullptr; // retained
    ~LayerState() { release(contentsFormat); }
};

void layerSetContentsFormat(id self, SEL, id format) {
    LayerState& l = stateOf<LayerState>(self);
    // Retained before the old value is released, so setting the current object again cannot free
    // it.
    retain(format);
    release(l.contentsFormat);
    l.contentsFormat = format;
}

id layerContentsFormat(id self, SEL) {
    return stateOf<LayerState>(self).contentsFormat;
}

// ---- NSTrackingArea ----------------------------------------------------------------------------

id trackingAreaInit(id self, SEL, NSRect rect, NSUInteger options, id owner, id userInfo) {
    TrackingAreaState& t = stateOf<TrackingAreaState>(self);
    t.rect = rect;
    t.options = options;
    // The owner is stored without a retain; userInfo is retained.
    t.owner = owner;
    t.userInfo = retain(userInfo);
    return self;
}

NSRect trackingAreaRect(id self, SEL) {
    return stateOf<TrackingAreaState>(self).rect;
}

NSUInteger trackingAreaOptions(id self, SEL) {
    return stateOf<TrackingAreaState>(self).options;
}

id trackingAreaOwner(id self, SEL) {
    return stateOf<TrackingAreaState>(self).owner;
}

} // namespace

ViewState::~ViewState() {
    for (id subview : subviews) {
        // The back-pointer is cleared before the release so that a subview held elsewhere does not
        // keep pointing at this freed view.
        stateOf<ViewState>(subview).superview = nullptr;
        release(subview);
    }
    for (id area : trackingAreas) release(area);
    release(layer);
}

bool rectIsEmpty(const NSRect& r) {
    // A rect is empty when either side is not positive, so zero-area rects count as empty.
    return !(r.size.width > 0 && r.size.height > 0);
}

// Touching or disjoint rects give the zero rect: {{0,0},{10,10}} with {{5,5},{10,10}} gives
// {{5,5},{5,5}}, while {{0,0},{10,10}} with {{10,0},{5,5}} gives {}.
NSRect rectIntersection(const NSRect& a, const NSRect& b) {
    double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0) return NSRect{};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// The bounding box of both rects, where an empty rect adds nothing.
NSRect rectUnion(const NSRect& a, const NSRect& b) {
    if (rectIsEmpty(a)) return b;
    if (rectIsEmpty(b)) return a;
    double x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    double x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Half-open: for {{0,0},{10,10}}, the point (0,0) is inside and (10,5) is not.
bool rectContains(const NSRect& r, NSPoint p) {
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// The walk includes the view's own origin and the content view's, which the window sets to (0,0).
// Content at (0,0), a child at (10,10) and a grandchild at (5,0) put the grandchild at (15,10); a
// detached tree gives origins relative to its root.
NSPoint originInWindow(id view) {
    NSPoint origin{0, 0};
    for (id v = view; v != nullptr; v = stateOf<ViewState>(v).superview) {
        origin.x += stateOf<ViewState>(v).frame.origin.x;
        origin.y += stateOf<ViewState>(v).frame.origin.y;
    }
    return origin;
}

Class viewClass() {
    return viewClass_;
}

bool isView(id object) {
    return object != nullptr && isKindOf(object, viewClass_);
}

void setWindowOfTree(id view, id window) {
    ViewState& v = stateOf<ViewState>(view);
    // When the view leaves a window, that window drops any first-responder or pressed-view
    // reference to it.
    if (v.window != nullptr && v.window != window) forgetViewInWindow(v.window, view);
    v.window = window;
    v.trackingAreasNeedUpdate = window != nullptr;
    // Joining a window marks the whole view for redraw and its tracking areas for update.
    if (window != nullptr) markWhole(v);
    // The recursion runs over a copy, because a subview's viewDidMoveToWindow may change this
    // list. Children are done before the parent's hook, so the parent sees its whole subtree
    // already moved.
    for (id subview : std::vector<id>(v.subviews)) setWindowOfTree(subview, window);
    send(view, "viewDidMoveToWindow");
}

id hitTest(id window, NSPoint locationInWindow) {
    id view = stateOf<WindowState>(window).contentView;
    // The content view is tested against its frame in window coordinates; a hidden content view
    // hides everything.
    if (view == nullptr || stateOf<ViewState>(view).hidden ||
        !rectContains(stateOf<ViewState>(view).frame, locationInWindow))
        return nullptr;
    // Descend into the frontmost subview under the point, in each view's own coordinates.
    NSPoint p{locationInWindow.x - stateOf<ViewState>(view).frame.origin.x,
              locationInWindow.y - stateOf<ViewState>(view).frame.origin.y};
    // At each level, subviews are scanned front to back and the first visible one containing the
    // point is entered. With content {{0,0},{200,200}} and a child at {{50,50},{100,100}}, the
    // location (60,70) becomes (10,20) in the child, which is returned when none of its subviews
    // contains that point.
    for (bool descended = true; descended;) {
        descended = false;
        const std::vector<id>& subviews = stateOf<ViewState>(view).subviews;
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            const ViewState& s = stateOf<ViewState>(*it);
            if (s.hidden || !rectContains(s.frame, p)) continue;
            p = {p.x - s.frame.origin.x, p.y - s.frame.origin.y};
            view = *it;
            descended = true;
            break;
        }
    }
    return view;
}

void registerViewClasses() {
    // NSResponder has no state of its own; the plain defineClass takes the size and state of
    // NSObject.
    responderClass_ = defineClass("NSResponder", builtins().object);
    addMethod(responderClass_, "nextResponder", responderNext, "@@:");
    addMethod(responderClass_, "acceptsFirstResponder", returnNo, "c@:");
    // Every event selector forwards up the responder chain by default.
    for (const char* selector :
         {"mouseDown:", "mouseUp:", "rightMouseDown:", "rightMouseUp:", "otherMouseDown:", "otherMouseUp:",
          "mouseMoved:", "mouseDragged:", "rightMouseDragged:", "otherMouseDragged:", "mouseEntered:",
          "mouseExited:", "scrollWheel:", "keyDown:", "keyUp:"})
        addMethod(responderClass_, selector, forwardToNextResponder, "v@:@");

    viewClass_ = defineClass<ViewState>("NSView", responderClass_);
    addMethod(viewClass_, "initWithFrame:", viewInitWithFrame, "@@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    addMethod(viewClass_, "init", viewInit, "@@:");
    addMethod(viewClass_, "frame", viewFrame, "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    addMethod(viewClass_, "bounds", viewBounds, "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    addMethod(viewClass_, "setFrame:", viewSetFrame, "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    addMethod(viewClass_, "setFrameSize:", viewSetFrameSize, "v@:{CGSize=dd}");
    addMethod(viewClass_, "setFrameOrigin:", viewSetFrameOrigin, "v@:{CGPoint=dd}");
    addMethod(viewClass_, "superview", viewSuperview, "@@:");
    addMethod(viewClass_, "window", viewWindow, "@@:");
    addMethod(viewClass_, "subviews", viewSubviews, "@@:");
    addMethod(viewClass_, "nextResponder", viewNextResponder, "@@:");
    addMethod(viewClass_, "addSubview:", viewAddSubview, "v@:@");
    addMethod(viewClass_, "removeFromSuperview", viewRemoveFromSuperview, "v@:");
    addMethod(viewClass_, "setWantsLayer:", viewSetWantsLayer, "v@:c");
    addMethod(viewClass_, "wantsLayer", viewWantsLayer, "c@:");
    addMethod(viewClass_, "layer", viewLayer, "@@:");
    addMethod(viewClass_, "setHidden:", viewSetHidden, "v@:c");
    addMethod(viewClass_, "isHidden", viewIsHidden, "c@:");
    addMethod(viewClass_, "convertPoint:fromView:", viewConvertPointFromView, "{CGPoint=dd}@:{CGPoint=dd}@");
    addMethod(viewClass_, "convertPoint:toView:", viewConvertPointToView, "{CGPoint=dd}@:{CGPoint=dd}@");
    addMethod(viewClass_, "setNeedsDisplayInRect:", viewSetNeedsDisplayInRect, "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    addMethod(viewClass_, "setNeedsDisplay:", viewSetNeedsDisplay, "v@:c");
    addMethod(viewClass_, "needsDisplay", viewNeedsDisplay, "c@:");
    addMethod(viewClass_, "setNeedsLayout:", viewSetNeedsLayout, "v@:c");
    addMethod(viewClass_, "needsLayout", viewNeedsLayout, "c@:");
    addMethod(viewClass_, "addTrackingArea:", viewAddTrackingArea, "v@:@");
    addMethod(viewClass_, "removeTrackingArea:", viewRemoveTrackingArea, "v@:@");
    addMethod(viewClass_, "trackingAreas", viewTrackingAreas, "@@:");
    addMethod(viewClass_, "isOpaque", returnNo, "c@:");
    addMethod(viewClass_, "isFlipped", returnNo, "c@:");
    addMethod(viewClass_, "acceptsFirstMouse:", returnNoFor, "c@:@");
    for (const char* selector : {"layout", "viewWillDraw", "updateTrackingAreas", "viewDidMoveToWindow"})
        addMethod(viewClass_, selector, doNothing, "v@:");
    // The leading + turns the lambda into a plain function pointer, which addMethod can
    // reinterpret as an IMP.
    addMethod(viewClass_, "drawRect:", +[](id, SEL, NSRect) {}, "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");

    layerClass_ = defineClass<LayerState>("CALayer", builtins().object);
    addMethod(layerClass_, "setContentsFormat:", layerSetContentsFormat, "v@:@");
    addMethod(layerClass_, "contentsFormat", layerContentsFormat, "@@:");

    trackingAreaClass_ = defineClass<TrackingAreaState>("NSTrackingArea", builtins().object);
    addMethod(trackingAreaClass_, "initWithRect:options:owner:userInfo:", trackingAreaInit,
              "@@:{CGRect={CGPoint=dd}{CGSize=dd}}Q@@");
    addMethod(trackingAreaClass_, "rect", trackingAreaRect, "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    addMethod(trackingAreaClass_, "options", trackingAreaOptions, "Q@:");
    addMethod(trackingAreaClass_, "owner", trackingAreaOwner, "@@:");
}

} // namespace standin
