/*
 * UIContext answers size, resize, screenshot and thread-pool questions by forwarding them to the
 * IUIContextRoot it was built with, and keeps locally only the user pointers and the profiler it
 * owns. Element lookup starts from the root element that the root supplies. getUINearestValidSize
 * wraps the constraints' own answer in the same rounding on both sides.
 */
#include "mivra/gui/context.h"

#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/gui/element.h"

namespace mivra {

namespace {

// The rounding done on both sides of the constraints' nearest-size question: to float, plus 0.5,
// truncated (no change for non-negative sizes below 2^24).
void roundSize(int* width, int* height) {
    *width = truncateToInt(float(*width) + 0.5f);
    *height = truncateToInt(float(*height) + 0.5f);
}

} // namespace

UIContext::UIContext(IUIContextRoot* root) : root_(root) {}

UIContext::~UIContext() { destroyFree(profiler_); }

vec2i UIContext::getDefaultUISizeInPixels() {
    const SizeConstraints& c = root_->uiSizeConstraints();
    return vec2i(c.defaultWidth, c.defaultHeight);
}

int UIContext::getDefaultUIWidth() { return root_->uiSizeConstraints().defaultWidth; }

int UIContext::getDefaultUIHeight() { return root_->uiSizeConstraints().defaultHeight; }

vec2i UIContext::getUISizeInPixelsUser() { return root_->uiSize(); }

vec2i UIContext::getUISizeInPixelsLogical() { return root_->uiWindowSize(); }

// Gives the same value as the logical size; both scale getters here return 1.
vec2i UIContext::getUISizeInPixelsPhysical() { return root_->uiWindowSize(); }

bool UIContext::requestUIResize(int width, int height) { return root_->uiRequestResize(width, height); }

void UIContext::requestUIScreenshot() { root_->uiRequestScreenshot(); }

// Rounding first hands the constraints the same kind of value they return. For example, 799
// becomes 799.5 as a float and truncates back to 799. The second rounding applies that step to
// whatever the constraints wrote.
void UIContext::getUINearestValidSize(int* width, int* height) {
    roundSize(width, height);
    root_->uiSizeConstraints().getNearestValidSize(width, height);
    roundSize(width, height);
}

bool UIContext::isUIResizable() { return root_->uiSizeConstraints().isResizable(); }

ThreadPool* UIContext::globalThreadPool() { return root_->uiThreadPool(); }

void UIContext::setUserPointer(int index, void* pointer) {
    // Valid slots are 0 to 15. The array is zero-initialised, so an unset slot reads as null.
    fatalUnless(index >= 0 && index < kUserPointerCount, "UIContext: user pointer index out of range");
    userPointers_[index] = pointer;
}

void* UIContext::getUserPointer(int index) {
    fatalUnless(index >= 0 && index < kUserPointerCount, "UIContext: user pointer index out of range");
    return userPointers_[index];
}

UIElement* UIContext::getRootElement() { return root_->uiRootElement(); }

UIElement* UIContext::getElementById(const char* id) {
    if (id == nullptr) return nullptr;
    UIElement* root = root_->uiRootElement();
    // The root's own id is never compared here. "__ROOT__" returns the root even when the root
    // element is null.
    if (std::strcmp(id, "__ROOT__") == 0) return root;
    return root ? root->getElementById(id) : nullptr;
}

void UIContext::looseFocus() {
    // Focus is cleared before onFocusExit runs, so the handler sees no focused element. Any focus
    // it sets itself stays.
    if (UIElement* previous = focused) {
        focused = nullptr;
        previous->onFocusExit();
    }
}

void UIContext::setProfiler(IProfiler* profiler) {
    // Without this check, installing the current profiler again would destroy it and keep a
    // dangling pointer.
    if (profiler == profiler_) return;
    destroyFree(profiler_);
    profiler_ = profiler;
}

} // namespace mivra
