/*
 * Hosts a text console that runs the VelmorOSLogic program and shows it over its parent while it
 * holds the keyboard focus. Input handlers turn pixels into cells and pass keys, clicks, the wheel
 * and moves to the logic. updateLogicStuff then turns the console's update rectangle into a dirty
 * area. onAnimate advances the program every frame while it is open and for one second after it
 * closes. onDrawBufferedRaw renders into the element's buffer and copies the console's alpha into
 * the opacity map. Each entry point takes the recursive mutex, so nested calls lock it again.
 */
#include "velmor/os/console.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mivra/gui/context.h"

namespace velmor {

using mivra::box2i;
using mivra::Click;
using mivra::MutexLocker;

namespace {

consolix::CSX_Options consoleOptions() {
    consolix::CSX_Options o;
    // The setting of 1 selects a copy instead of a blend, so the console's own alpha reaches the
    // buffer and later becomes the opacity.
    o.blendMode = 1; // copy: the widget's buffer takes the console's colours and alpha
    o.allowOutputCaching = true;
    o.blinkTime = 1000;
    o.crtEmulation = true;
    o.vignette = true;
    o.vignetteSize = 1.05f;
    o.vignetteAmount = 0.35f;
    o.vignetteColor = {0, 0, 20, 255};
    return o;
}

} // namespace

UIVelmorConsole::UIVelmorConsole(mivra::UIContext* context, mivra::Client& client)
    : UIBufferedElementRaw(context, drawsRaw | animated),
      scale_(std::numeric_limits<float>::quiet_NaN()),
      logic_(client, context, title, predefinedPalette) {
    doNotClearBuffers();
    console_.size(kColumns, kRows);
    console_.options(consoleOptions());
    mutex_.lazyThreadSafeInitialization();
    // The program gets its first frame at once, before any draw renders the console.
    logic_.firstDraw(console_);
}

UIVelmorConsole::~UIVelmorConsole() = default;

void UIVelmorConsole::repositionSelf(float scale) {
    scale_ = scale;
    // The scale is stored even when it is NaN, so later focus changes pass on the same value.
    if (std::isnan(scale)) return;
    if (mivra::UIElement* p = parent()) {
        const box2i area = p->position();
        setPosition(box2i(0, 0, area.maxX - area.minX, area.maxY - area.minY));
    }
    // Visible only while the program is open, so closing hides the console even though it keeps
    // being animated.
    setVisibility(logic_.isOpen());
}

void UIVelmorConsole::onAnimate(double dt, double) {
    MutexLocker lock(mutex_);
    if (logic_.isOpen()) {
        closedTime_ = 0.0;
        logic_.update(console_, dt, pointerColumn_, pointerRow_);
    } else {
        closedTime_ += dt;
        // closedTime_ starts at 10 s, so a console that was never opened never runs here; after a
        // close it runs for kSettleSeconds.
        if (closedTime_ < kSettleSeconds) logic_.update(console_, dt, pointerColumn_, pointerRow_);
    }
    // While it settles after a close, no dirty area is marked, since the element is hidden.
    if (logic_.isOpen()) updateLogicStuff();
}

void UIVelmorConsole::updateLogicStuff(bool* exit) {
    MutexLocker lock(mutex_);
    if (updateDirtyRect()) setDirty(dirtyRect_, mivra::UILayer::byFlags);
    if (exit) *exit = logic_.scene() == VelmorOSLogic::Scene::exit;
}

bool UIVelmorConsole::updateDirtyRect() {
    MutexLocker lock(mutex_);
    const consolix::rect_t r = console_.getUpdateRect();
    const box2i p = position();
    // The update rectangle is clipped to the widget's own size in local coordinates, so nothing
    // outside it gets marked dirty.
    dirtyRect_ = box2i(r.left, r.top, r.right, r.bottom).intersection(box2i(0, 0, p.maxX - p.minX, p.maxY - p.minY));
    return !dirtyRect_.empty();
}

void UIVelmorConsole::onFocusEnter() {
    MutexLocker lock(mutex_);
    // Reopening after the program left starts again from the main menu rather than from the exit
    // scene.
    if (logic_.scene() == VelmorOSLogic::Scene::exit) logic_.changeScene(VelmorOSLogic::Scene::mainMenu);
    logic_.setOpen(true);
    repositionSelf(scale_);
}

void UIVelmorConsole::onFocusExit() {
    MutexLocker lock(mutex_);
    logic_.setOpen(false);
    repositionSelf(scale_);
}

void UIVelmorConsole::closeIfExited(bool exit) {
    // Only drops the focus when this element holds it, so an exit cannot take the focus away from
    // another element.
    if (exit && context()->focused == this) context()->looseFocus();
}

bool UIVelmorConsole::onKeyDown(mivra::Key key) {
    MutexLocker lock(mutex_);
    // Neither the focus nor the open state is looked at: the program's keys that no other element
    // took drive it while closed too (an Escape there skips the boot screen before it is seen).
    switch (key) {
    case mivra::Key::upArrow:
    case mivra::Key::downArrow:
    case mivra::Key::leftArrow:
    case mivra::Key::rightArrow:
    case mivra::Key::enter:
    case mivra::Key::escape: {
        logic_.keypress(console_, key, pointerColumn_, pointerRow_);
        bool exit = false;
        updateLogicStuff(&exit);
        closeIfExited(exit);
        return true;
    }
    default: return false;
    }
}

bool UIVelmorConsole::pointerToCell(int x, int y, int* column, int* row) const {
    const int sx = console_.scaleX(), sy = console_.scaleY();
    if (sx <= 0 || sy <= 0) return false; // no layout yet
    const int dx = x - console_.offsetX(), dy = y - console_.offsetY();
    if (dx < 0 || dy < 0) return false;
    *column = dx / (sx * 8);
    *row = dy / (sy * 8);
    // Negative offsets were rejected above, so this catches only positions past the right or
    // bottom edge of the grid.
    return *column < console_.columns() && *row < console_.rows();
}

Click UIVelmorConsole::onMouseClick(int x, int y, mivra::MouseButton, bool, mivra::MouseState) {
    MutexLocker lock(mutex_);
    int column, row;
    if (!pointerToCell(x, y, &column, &row)) {
        // Outside the grid, margins included: closes the console.
        if (context()->focused) context()->looseFocus();
        // The focus is kept where it now is, so the click does not hand it back to the console.
        return Click::handledKeepFocus;
    }
    pointerColumn_ = column;
    pointerRow_ = row;
    logic_.click(console_, column, row);
    bool exit = false;
    updateLogicStuff(&exit);
    if (exit && context()->focused == this) {
        context()->looseFocus();
        return Click::handledKeepFocus;
    }
    // Taking the focus opens the console through onFocusEnter when it was closed.
    return Click::handledTakeFocus;
}

bool UIVelmorConsole::onMouseWheel(int, int, int, int wheelDeltaY, mivra::MouseState) {
    MutexLocker lock(mutex_);
    logic_.mouseWheel(console_, wheelDeltaY, pointerColumn_, pointerRow_);
    updateLogicStuff();
    return true;
}

void UIVelmorConsole::onMouseMove(int x, int y, int, int, mivra::MouseState) {
    MutexLocker lock(mutex_);
    int column, row;
    if (pointerToCell(x, y, &column, &row)) {
        // Moves within one cell are ignored, so the logic hears only cell changes.
        if (column == pointerColumn_ && row == pointerRow_) return;
        pointerColumn_ = column;
        pointerRow_ = row;
        logic_.mouseMove(console_, column, row);
        updateLogicStuff();
    } else if (pointerColumn_ != -1 || pointerRow_ != -1) {
        // The display catches up at the next animation frame.
        pointerColumn_ = pointerRow_ = -1;
        logic_.mouseExit(console_);
    }
}

void UIVelmorConsole::onDrawBufferedRaw(mivra::ImageRef<mivra::RGBA> rawMap, mivra::ImageRef<mivra::L8> opacity) {
    MutexLocker lock(mutex_);
    // The output is set again on every draw, as the buffer passed in may differ between draws.
    console_.setOutput(rawMap.pixels, rawMap.w, rawMap.h, int(rawMap.pitch));
    // With nothing to update, the render and the alpha copy are skipped and the buffer keeps its
    // last pixels.
    if (!updateDirtyRect()) return;
    console_.render();
    // Clipped to both maps, as the two images may differ in size.
    const box2i r = dirtyRect_.intersection(box2i(0, 0, std::min(rawMap.w, opacity.w), std::min(rawMap.h, opacity.h)));
    for (int y = r.minY; y < r.maxY; ++y) {
        const mivra::RGBA* colour = rawMap.scanline(y);
        mivra::L8* alpha = opacity.scanline(y);
        for (int x = r.minX; x < r.maxX; ++x) alpha[x] = mivra::L8{colour[x].a};
    }
    // Cleared after the copy, so the next draw covers only what changes later.
    dirtyRect_ = box2i{};
}

} // namespace velmor
