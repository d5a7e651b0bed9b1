/*
 * Builds a UI context around a fake editor root so tests can watch how the element tree is driven.
 * FakeRoot serves as the context's root interface. It owns a root RecordingElement, and add()
 * hangs further RecordingElements under that root or under a given parent. Every RecordingElement
 * appends its events to the one shared CallLog, so a test reads the order of dispatch across
 * elements. Each element returns configurable answers to clicks, wheels and keys. The fake root
 * answers size, resize, screenshot and thread-pool queries from public fields and counts the
 * requests.
 */
#pragma once
// A stand-in for the editor root and an element that records what it is told, for the tests of
// the element tree and the context.

#include <functional>
#include <string>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"

namespace mivra::testutil {

// Every call an element receives, as "id:event" lines in order.
struct CallLog {
    // Lines are kept in the order the calls arrive, across all elements sharing this log.
    std::vector<std::string> lines;
    // Runs after each line is added, with that line.
    std::function<void(const std::string&)> probe;
    void add(const UIElement* e, const std::string& what) {
        // For example, an element with id "a" clicked at 3,4 adds "a:click 3,4".
        lines.push_back(std::string(e->id()) + ":" + what);
        // The probe sees the line only after it has been stored, so it may read the whole log up
        // to and including it.
        if (probe) probe(lines.back());
    }
    // A linear search for an exact whole-line match; it says nothing about position or how many
    // times the line occurs.
    bool has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    void clear() { lines.clear(); }
};

class RecordingElement : public UIElement {
public:
    RecordingElement(UIContext* context, CallLog* log, const char* id, uint32_t flags = drawsPBR)
        : UIElement(context, flags), log_(log) {
        // The id is set in the constructor, before any event can be logged, so every line carries
        // it.
        setId(id);
    }

    // Returned unchanged from every onMouseClick, which lets a test decide whether this element
    // takes the click.
    Click clickAnswer = Click::unhandled;
    bool wheelAnswer = false;
    // One answer serves both onKeyDown and onKeyUp.
    bool keyAnswer = false;
    int drawCalls = 0;
    ImageRef<RGBA> lastRawMap;
    std::vector<box2i> lastRects;

    void onMouseEnter() override { log_->add(this, "enter"); }
    void onMouseExit() override { log_->add(this, "exit"); }
    // Only the position is logged; the button, the flag and the mouse state are ignored.
    Click onMouseClick(int x, int y, MouseButton, bool, MouseState) override {
        log_->add(this, "click " + std::to_string(x) + "," + std::to_string(y));
        return clickAnswer;
    }
    bool onMouseWheel(int x, int y, int, int, MouseState) override {
        log_->add(this, "wheel " + std::to_string(x) + "," + std::to_string(y));
        return wheelAnswer;
    }
    void onMouseMove(int x, int y, int, int, MouseState) override {
        log_->add(this, "move " + std::to_string(x) + "," + std::to_string(y));
    }
    void onBeginDrag() override { log_->add(this, "beginDrag"); }
    void onStopDrag() override { log_->add(this, "stopDrag"); }
    void onMouseDrag(int x, int y, int, int, MouseState) override {
        log_->add(this, "drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void onFocusEnter() override { log_->add(this, "focusEnter"); }
    void onFocusExit() override { log_->add(this, "focusExit"); }
    bool onKeyDown(Key) override {
        log_->add(this, "keyDown");
        return keyAnswer;
    }
    bool onKeyUp(Key) override {
        log_->add(this, "keyUp");
        return keyAnswer;
    }
    void onAnimate(double, double) override { log_->add(this, "animate"); }
    // Drawing is not logged. The rectangles are copied because the span only views the caller's
    // storage.
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> rects) override {
        ++drawCalls;
        lastRawMap = rawMap;
        lastRects.assign(rects.begin(), rects.end());
    }

private:
    // Not owned; the log must outlive the element.
    CallLog* log_;
};

// The editor root as the context sees it: a plain element with fixed sizes.
class FakeRoot : public IUIContextRoot {
public:
    // The default constraints match the default layoutSize of 576 by 414, at a single scale of
    // 1.0.
    explicit FakeRoot(SizeConstraints constraints = SizeConstraints::makeScaleList(576, 414, {1.0f}))
        : constraints(constraints), context(this) {
        // The root is created with no flags, unlike elements from add(), which default to
        // drawsPBR.
        root = mallocNew<RecordingElement>(&context, &log, "root", 0);
    }
    ~FakeRoot() { destroyFree(root); }

    UIElement* uiRootElement() override { return root; }
    const SizeConstraints& uiSizeConstraints() const override { return constraints; }
    vec2i uiSize() const override { return layoutSize; }
    vec2i uiWindowSize() const override { return windowSize; }
    // Each request is recorded and answered with resizeAnswer. Neither layoutSize nor windowSize
    // changes.
    bool uiRequestResize(int width, int height) override {
        resizeRequests.push_back({width, height});
        return resizeAnswer;
    }
    void uiRequestScreenshot() override { ++screenshotRequests; }
    ThreadPool* uiThreadPool() override { return threadPool; }

    // A child of the root with the given rectangle.
    RecordingElement* add(const char* id, box2i position, uint32_t flags = UIElement::drawsPBR,
                          UIElement* parent = nullptr) {
        auto* e = mallocNew<RecordingElement>(&context, &log, id, flags);
        (parent ? parent : root)->attachChild(e);
        e->setPosition(position);
        return e;
    }

    // Empties both dirty lists.
    void pullDirty(Vec<box2i>* pbr = nullptr, Vec<box2i>* raw = nullptr) {
        Vec<box2i> ignored;
        // A null argument sends that list's rectangles into a local vector, where they are thrown
        // away.
        context.dirtyListPBR.pullAllRectangles(pbr ? *pbr : ignored);
        context.dirtyListRaw.pullAllRectangles(raw ? *raw : ignored);
    }

    SizeConstraints constraints;
    UIContext context;
    CallLog log;
    RecordingElement* root;
    ThreadPool* threadPool = nullptr; // not owned; none by default
    vec2i layoutSize{576, 414};
    // Differs from layoutSize so that a test can tell which of the two sizes the context asked
    // for.
    vec2i windowSize{600, 450};
    bool resizeAnswer = true;
    std::vector<vec2i> resizeRequests;
    int screenshotRequests = 0;
};

} // namespace mivra::testutil
