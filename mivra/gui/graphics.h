#pragma once
// `GUIGraphics`: the root of the editor's element tree and the editor as the host adapter sees
// it (`IGraphics`). It owns what the editor needs besides its widgets: the UI context, the thread
// pool, the compositor, the three PBR mipmaps, the composited and final pictures, the window
// buffer and the window, whose events reach it through the nested `WindowListener`.
//
// Sizes: the window may be larger than the UI (the largest valid size that fits it); the UI is
// then centred in the window buffer with opaque black around it. UI-sized buffers are reallocated
// only when the UI size changes, the window buffer only when the window's does, and every new
// window starts with a first resize that repaints everything.
//
// Drawing (graphicspipeline.cpp) is incremental: widgets dirty rectangles on the context's two
// lists from any thread; each tick turns them into the areas to recompute and to show; a draw
// repaints the PBR layers under the changes with element batches on the pool, updates the
// mipmaps there, composites 64 x 64 tiles under the changes plus a margin, lays the raw layer on
// top, converts the byte order for the window and copies only what changed into the window
// buffer. Every list and picture is reused from frame to frame, so steady frames allocate
// nothing.
//
// Everything runs on the window's thread (the host's main thread), which waits for the pool's
// tasks; only the dirty lists and the screenshot flag are touched from other threads.
//
// Running out of memory never stops the editor: opening throws std::bad_alloc to its caller (the
// view factory) with no window left open; a resize whose buffers cannot be had keeps the size the
// editor had and asks the window for it back; a frame that cannot get its memory is skipped (the
// window keeps its picture) and the next one is drawn whole; an event or a tick that runs out is
// dropped. Each of the window's calls runs inside a ReportOutOfMemory scope for this.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "mivra/client/graphics.h"
#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/graphics/mipmap.h"
#include "mivra/gui/compositor.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/gui/sizeconstraints.h"
#include "mivra/window/window.h"

namespace mivra {

class ThreadPool;

class GUIGraphics : public UIElement, public IGraphics, public IUIContextRoot {
public:
    // Routes the window's events and requests to its root.
    class WindowListener final : public IWindowListener {
    public:
        explicit WindowListener(GUIGraphics& owner) : owner_(owner) {}
        bool onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
        bool onMouseRelease(int x, int y, MouseButton button, MouseState state) override;
        bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) override;
        void onMouseMove(int x, int y, int dx, int dy, MouseState state) override;
        void recomputeDirtyAreas() override;
        bool onKeyDown(Key key) override;
        bool onKeyUp(Key key) override;
        box2i getDirtyRectangle() override;
        ImageRef<RGBA> onResized(int width, int height) override;
        void onDraw(WindowPixelFormat pixelFormat) override;
        void onMouseCaptureCancelled() override;
        void onMouseExitedWindow() override;
        void onAnimate(double dt, double time) override;
        MouseCursor getMouseCursor() override;

    private:
        GUIGraphics& owner_;
    };

    // The growth of PBR dirty areas for compositing, unless the editor sets another.
    static constexpr int kDefaultUpdateMargin = 20;

    // Builds the context, the pool (up to 3 workers) and the compositor; the editor's base passes
    // flags drawsPBR | animated | aloneInPBRBatch. The compositor comes from GUIGraphics's own
    // buildCompositor: a virtual call from a base constructor does not reach a subclass. Out of
    // memory (outOfMemory()) leaves nothing behind.
    GUIGraphics(SizeConstraints constraints, uint32_t flags);
    // Closes the window, destroys the widget tree (while the context that its listeners may still
    // dirty lives), then the context, the pool, the compositor, the mipmaps and the pictures. An
    // editor that destroys its widgets in its own destructor calls closeUI first.
    ~GUIGraphics() override;

    virtual ICompositor* buildCompositor(CompositorCreationContext* context);
    // Called by a draw after a requested screenshot, with the final picture in the window's byte
    // order and the three level-0 layers; does nothing here.
    virtual void onScreenshot(ImageRef<RGBA> finalRender, WindowPixelFormat pixelFormat, ImageRef<RGBA> diffuseMap,
                              ImageRef<L16> depthMap, ImageRef<RGBA> materialMap) {}

    // ---- IGraphics -----------------------------------------------------------------------------
    // Lays out and dirties the whole UI and opens the window (backends 0 and 2; the others open
    // nothing and answer null). A backend above 3 is a broken precondition and stops. When the
    // window or its first size cannot get memory, no window is left and it is outOfMemory().
    void* openUI(void* parentInfo, void* controlInfo, IClient* client, GraphicsBackend backend) override;
    // Ends a drag and a hover (the window takes the mouse with it), destroys the window.
    void closeUI() override;
    void getGUISize(int* width, int* height) override;
    void getDesiredGUISize(int* width, int* height) override;
    bool isResizeable() override;
    bool isAspectRatioPreserved() override;
    std::array<int, 2> getPreservedAspectRatio() override;
    bool isResizeableHorizontally() override;
    bool isResizeableVertically() override;
    void getMaxSmallerValidSize(int* width, int* height) override;
    void getNearestValidSize(int* width, int* height) override;
    bool nativeWindowResize(int width, int height) override;

    // ---- Sizing and drawing --------------------------------------------------------------------
    virtual void setUpdateMargin(int margin);
    // The two draw lists: the effectively visible drawing elements, in z order.
    virtual void recomputeDrawLists();
    virtual IProfiler* profiler();
    // One frame, for the window's byte order.
    virtual void doDraw(WindowPixelFormat pixelFormat);
    // Takes both context lists, then derives what to composite and show.
    virtual void recomputeDirtyAreas();
    virtual void recomputePurelyDerivedRectangles();
    // A new window size (also the first of every window): the UI size, the UI area, the buffers
    // that changed size. Returns the window buffer. When the memory for that size cannot be had,
    // the editor keeps the size it had (drawn whole at the next frame), asks the window for it
    // back and returns the buffer of that size; a window's first size refused leaves openUI
    // without a window.
    virtual ImageRef<RGBA> doResize(int width, int height);
    virtual void redrawElementsRaw();
    virtual void redrawElementsPBR();
    virtual void compositeGUI(ImageRef<RGBA> output);
    virtual void regenerateMipmaps();
    virtual void reorderComponents(WindowPixelFormat pixelFormat);
    virtual void resizeContent(WindowPixelFormat pixelFormat);

    // The bounding box, in window coordinates, of what the next draw shows.
    box2i getDirtyRectangle() const;
    // A widget asks for another window size (through the context): true when the window has it
    // or is getting it; false without an open window.
    bool requestUIResize(int width, int height);

    // ---- What the editor and its tests see ------------------------------------------------------
    UIContext& uiContext() { return *context_; }
    ICompositor* compositor() { return compositor_; }
    ThreadPool& threadPool() { return *threadPool_; }
    IWindow* window() { return window_; }
    IClient* client() { return client_; }
    WindowListener& windowListener() { return *windowListener_; }
    const SizeConstraints& sizeConstraints() const { return constraints_; }
    box2i uiArea() const { return uiArea_; }
    ImageRef<RGBA> windowBuffer() const;
    const OwnedImage<RGBA>& compositedPicture() const { return composited_; }
    const OwnedImage<RGBA>& finalPicture() const { return final_; }
    const Mipmap<RGBA>& diffuseMipmap() const { return diffuse_; }
    const Mipmap<L16>& depthMipmap() const { return depth_; }
    const Mipmap<RGBA>& materialMipmap() const { return material_; }
    int updateMargin() const { return updateMargin_; }
    // The working lists of the last recomputation (UI coordinates; the window lists in window
    // coordinates).
    const Vec<box2i>& compositeAreas() const { return compositeDisjoint_; }
    const Vec<box2i>& displayAreas() const { return displayDisjoint_; }
    const Vec<box2i>& windowAreas() const { return windowDisjoint_; }
    const Vec<box2i>& tiles() const { return tiles_; }

    // ---- IUIContextRoot -------------------------------------------------------------------------
    UIElement* uiRootElement() override { return this; }
    const SizeConstraints& uiSizeConstraints() const override { return constraints_; }
    vec2i uiSize() const override { return vec2i(uiWidth_, uiHeight_); }
    vec2i uiWindowSize() const override { return vec2i(windowWidth_, windowHeight_); }
    bool uiRequestResize(int width, int height) override { return requestUIResize(width, height); }
    void uiRequestScreenshot() override { screenshotRequested_.exchange(true); }
    ThreadPool* uiThreadPool() override { return threadPool_; }

private:
    // Draws the elements of `list` batch by batch (drawBatchEnd), each batch in parallel on the
    // pool; a batch in which one element draws anything in `areas`, or which draws little, is
    // drawn on this thread.
    template <typename Draw>
    void drawInBatches(Vec<UIElement*>& list, uint32_t aloneFlag, ImageRef<RGBA> map, std::span<const box2i> areas,
                       Draw draw);
    // Appends to bands_ the bands of `level` of `chain` under `work`, the rectangles of the level
    // above, which become the level's. Nothing past the chain's levels.
    template <typename T>
    void levelBands(const Mipmap<T>& chain, int level, typename Mipmap<T>::Quality quality, Vec<box2i>& work);
    // body(k) for every band k of bands_, on the pool (here when they are small).
    template <typename Body>
    void forEachBand(Body body);
    // Fills the window buffer around the UI area (which is copied over next) with opaque black in
    // this byte order.
    void clearWindowBuffer(WindowPixelFormat pixelFormat);
    // (Re)allocates the UI-sized buffers.
    void resizeUIBuffers();
    void resizeWindowBuffer();
    // Ends the drag, then the hover, when the window goes or loses the mouse.
    void endDrag();
    // Frees what the construction made (also when it was cut short).
    void release();
    // The sizing of doResize (resizeTo) inside a ReportOutOfMemory scope; false when it ran out.
    bool tryResize(int width, int height);
    void resizeTo(int width, int height);
    // After running out of memory: everything sized for the current size again, laid out again
    // and drawn whole at the next frame; false (and tried again at the next frame) when even that
    // runs out.
    bool recover();
    // The window's draw request: doDraw inside a ReportOutOfMemory scope, first recovering after
    // running out of memory; a frame that runs out is skipped.
    void drawOrSkip(WindowPixelFormat pixelFormat);
    // Runs one of the window's calls inside a ReportOutOfMemory scope; running out of memory drops
    // it (false) and draws the next frame whole.
    template <typename Call>
    bool unlessOutOfMemory(Call&& call);

    IClient* client_ = nullptr;
    ICompositor* compositor_ = nullptr;
    UIContext* context_ = nullptr;
    WindowListener* windowListener_ = nullptr;
    IWindow* window_ = nullptr;
    ThreadPool* threadPool_ = nullptr;
    SizeConstraints constraints_;
    int windowWidth_ = 0, windowHeight_ = 0;
    int desiredWidth_ = 0, desiredHeight_ = 0;
    int uiWidth_ = 0, uiHeight_ = 0;
    box2i uiArea_;
    bool firstResize_ = true;
    bool clearWholeWindow_ = false;
    bool wholeWindowDirty_ = false;
    // After running out of memory: the next frame sizes everything for the current size again
    // and draws it whole.
    bool redrawWhole_ = false;
    bool firstSizeRefused_ = false; // the window's first resize could not get its memory
    Mipmap<RGBA> diffuse_;
    Mipmap<L16> depth_;
    Mipmap<RGBA> material_;

    // The working lists of the pipeline (UI coordinates, the window lists in window coordinates).
    Vec<box2i> rawDirty_;
    Vec<box2i> pbrDirty_;
    Vec<box2i> temporary_;
    Vec<box2i> diffuseWork_;
    Vec<box2i> depthWork_;
    Vec<box2i> coverWork_;
    Vec<box2i> cover_;
    Vec<box2i> bands_;
    Vec<box2i> composite_;
    Vec<box2i> compositeDisjoint_;
    Vec<box2i> tiles_;
    Vec<box2i> display_;
    Vec<box2i> displayDisjoint_;
    Vec<box2i> windowRects_;
    Vec<box2i> windowDisjoint_;
    Vec<UIElement*> rawDrawList_;
    Vec<UIElement*> pbrDrawList_;
    Vec<UIElement*> sortScratch_;

    int updateMargin_ = kDefaultUpdateMargin;
    OwnedImage<RGBA> composited_;
    OwnedImage<RGBA> final_;
    uint8_t* windowBuffer_ = nullptr; // (window height + 1) rows, 16-byte aligned
    int bufferWidth_ = 0, bufferHeight_ = 0; // the window size the buffer was made for
    std::atomic<bool> screenshotRequested_{false};
};

// Where the draw batch that starts at `start` of a z-ordered list ends: an element with
// `aloneFlag` makes a batch alone; otherwise the elements after it join while they have no such
// flag and their rectangles overlap none of the batch's (rectangles that only touch, or are
// empty, never conflict). The elements of a batch are drawn in parallel, batches in order.
size_t drawBatchEnd(std::span<UIElement* const> list, size_t start, uint32_t aloneFlag);

// Each pixel (r, g, b, a) becomes the bytes (255, r, g, b).
void shuffleComponentsRGBA8ToARGB8AndForceAlphaTo255(ImageRef<RGBA> image);

} // namespace mivra
