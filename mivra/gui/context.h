#pragma once
// The state every element of one editor shares: `IUIContext`, the interface widgets and the
// scripting bridge call, and `UIContext`, its implementation. The context holds the focused,
// dragged and hovered element, the two dirty-rectangle lists (PBR layers, raw layer), the shared
// image resizer, the scratch of the z-order sorts, sixteen user pointers and an optional profiler.
// Size questions and resize requests go to the editor root that owns the context, through
// `IUIContextRoot`.
//
// Only the dirty lists are used from several threads (each under its own lock); everything else
// belongs to the window's thread.

#include "mivra/core/vec.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/imageresizer.h"
#include "mivra/gui/profiler.h"
#include "mivra/gui/sizeconstraints.h"
#include "mivra/math/vector.h"

namespace mivra {

class ThreadPool;
class UIElement;

// What the context asks of the editor root that owns it (the editor root implements it).
class IUIContextRoot {
public:
    // The root of the element tree.
    virtual UIElement* uiRootElement() = 0;
    virtual const SizeConstraints& uiSizeConstraints() const = 0;
    // The size the elements are laid out for.
    virtual vec2i uiSize() const = 0;
    // The size of the window.
    virtual vec2i uiWindowSize() const = 0;
    // Asks the host and the window for a new size; true when it is (or already was) that size.
    virtual bool uiRequestResize(int width, int height) = 0;
    // Sets the screenshot request (an atomic flag read by the drawing code).
    virtual void uiRequestScreenshot() = 0;
    virtual ThreadPool* uiThreadPool() = 0;

protected:
    ~IUIContextRoot() = default;
};

class IUIContext {
public:
    virtual float getUIScale() = 0;
    virtual float getUserScale() = 0;
    virtual vec2i getDefaultUISizeInPixels() = 0;
    virtual int getDefaultUIWidth() = 0;
    virtual int getDefaultUIHeight() = 0;
    // The size the elements are laid out for.
    virtual vec2i getUISizeInPixelsUser() = 0;
    // The window's size.
    virtual vec2i getUISizeInPixelsLogical() = 0;
    virtual vec2i getUISizeInPixelsPhysical() = 0;
    virtual bool requestUIResize(int width, int height) = 0;
    virtual void requestUIScreenshot() = 0;
    virtual void getUINearestValidSize(int* width, int* height) = 0;
    virtual bool isUIResizable() = 0;
    virtual ImageResizer* globalImageResizer() = 0;
    virtual ThreadPool* globalThreadPool() = 0;
    virtual IProfiler* profiler() = 0;
    // Index 0 to 15 (out of range is a broken precondition and stops). The editor keeps its
    // scripting support in slot 0.
    virtual void setUserPointer(int index, void* pointer) = 0;
    virtual void* getUserPointer(int index) = 0;
    virtual UIElement* getRootElement() = 0;
    // Null for a null id; the root for "__ROOT__" (whatever ids the elements carry); else the
    // first element in pre-order from the root with that id, or null.
    virtual UIElement* getElementById(const char* id) = 0;
    // Clears the focus, then tells the element that had it.
    virtual void looseFocus() = 0;

protected:
    ~IUIContext() = default;
};

class UIContext final : public IUIContext {
public:
    static constexpr int kUserPointerCount = 16;

    explicit UIContext(IUIContextRoot* root);
    UIContext(const UIContext&) = delete;
    UIContext& operator=(const UIContext&) = delete;
    // Destroys the profiler, if any.
    ~UIContext();

    float getUIScale() override { return 1.0f; }
    float getUserScale() override { return 1.0f; }
    vec2i getDefaultUISizeInPixels() override;
    int getDefaultUIWidth() override;
    int getDefaultUIHeight() override;
    vec2i getUISizeInPixelsUser() override;
    vec2i getUISizeInPixelsLogical() override;
    vec2i getUISizeInPixelsPhysical() override;
    bool requestUIResize(int width, int height) override;
    void requestUIScreenshot() override;
    void getUINearestValidSize(int* width, int* height) override;
    bool isUIResizable() override;
    ImageResizer* globalImageResizer() override { return &imageResizer_; }
    ThreadPool* globalThreadPool() override;
    IProfiler* profiler() override { return profiler_; }
    void setUserPointer(int index, void* pointer) override;
    void* getUserPointer(int index) override;
    UIElement* getRootElement() override;
    UIElement* getElementById(const char* id) override;
    void looseFocus() override;

    // Takes ownership of `profiler` (made with mallocNew), destroying any earlier one.
    void setProfiler(IProfiler* profiler);
    // Scratch of the z-order sorts of the mouse dispatch (window's thread only).
    Vec<UIElement*>& sortScratch() { return sortScratch_; }

    // The interaction state; plain fields of the window's thread.
    UIElement* focused = nullptr;
    UIElement* dragged = nullptr;
    UIElement* hovered = nullptr;
    // Areas whose PBR layers (and so the raw layer) must be redrawn, and areas whose raw layer
    // alone must be; from any thread.
    DirtyRectList dirtyListPBR;
    DirtyRectList dirtyListRaw;

private:
    IUIContextRoot* root_;
    ImageResizer imageResizer_;
    Vec<UIElement*> sortScratch_;
    void* userPointers_[kUserPointerCount] = {};
    IProfiler* profiler_ = nullptr;
};

} // namespace mivra
