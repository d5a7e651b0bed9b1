#pragma once
// `UIGlobalHint`: one line of text on the raw layer naming the parameter the user is editing or
// has just pointed at ("Pitch = 7.00st"), for a few seconds; it can also show a timed error.
//
// It listens to every automatable parameter at once. A value change shows only while that
// parameter is inside an edit gesture (a widget is being dragged or clicked), so host automation
// alone never makes it appear; when two parameters of one gesture change (the XY pad) both show,
// the last changed first. Pointing at a widget shows its parameter when `showHovered` is set.
// Shown texts hide `holdDuration` seconds after the last change or hover, at once, without fading.
//
// Threads: the listener callbacks run on whatever thread changed the parameter (a host thread for
// automation) and build the text under the hint's lock, into fixed buffers: that path allocates
// nothing. Animation runs on the editor's thread; drawing runs on a pool worker, which copies the
// text under the same lock, so it never draws a text that a host thread is rewriting.
//
// Texts longer than their 256-byte buffers are cut on a UTF-8 character boundary, never inside
// a character.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "mivra/client/params.h"
#include "mivra/core/btree.h"
#include "mivra/core/sync.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

using mivra::Parameter;

class UIGlobalHint : public mivra::UIElement, public mivra::IParameterListener {
public:
    static constexpr size_t kTextBytes = 256;

    // Follows the parameters of `params` for which isAutomatable is true. `font` is not owned.
    UIGlobalHint(mivra::UIContext* context, std::span<Parameter* const> params, mivra::Font& font);
    ~UIGlobalHint() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIGlobalHint;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.globalhint.UIGlobalHint";
        static void declare(mivra::ScriptPropertyList<UIGlobalHint>& list) {
            list.add<&UIGlobalHint::holdDuration>("holdDuration");
            list.add<&UIGlobalHint::textSizePx>("textSizePx");
            list.add<&UIGlobalHint::textOffsetX>("textOffsetX");
            list.add<&UIGlobalHint::textOffsetY>("textOffsetY");
            list.add<&UIGlobalHint::letterSpacingPx>("letterSpacingPx");
            list.add<&UIGlobalHint::textColor>("textColor");
            list.add<&UIGlobalHint::textColorError>("textColorError");
            list.add<&UIGlobalHint::showDragged>("showDragged");
            list.add<&UIGlobalHint::showHovered>("showHovered");
            list.add<&UIGlobalHint::leftAlign>("leftAlign");
            list.add<&UIGlobalHint::spaceSeparator>("spaceSeparator");
        }
    };

    // Script-visible properties, in declaration order.
    double holdDuration = 4; // seconds shown after the last change or hover
    float textSizePx = 15;
    float textOffsetX = 0; // anchor from the widget's centre, pixels
    float textOffsetY = 0;
    float letterSpacingPx = 0;
    mivra::RGBA textColor{200, 200, 210, 200};
    mivra::RGBA textColorError{200, 100, 100, 200};
    bool showDragged = true;     // changes made inside edit gestures
    bool showHovered = false;    // the parameter of a widget the mouse enters
    bool leftAlign = false;      // the text starts at the anchor rather than centred on it
    bool spaceSeparator = false; // a space between value and a non-empty unit

    // The virtual operations, in slot order.
    // Shows the first 256 bytes of `text` for `milliseconds` in place of the parameter text;
    // 0 or less stores it without showing it.
    virtual void displayErrorMessage(std::string_view text, int milliseconds);
    // Show the parameter at `position` of the constructor's list (others are ignored).
    virtual void setLastParameterHovered(int position);
    virtual void setLastParameterChanged(int position);
    void onParameterChanged(Parameter* param) override;
    void onBeginParameterEdit(Parameter* param) override;
    void onEndParameterEdit(Parameter* param) override;
    void onBeginParameterHover(Parameter* param) override;
    void onEndParameterHover(Parameter* param) override {}

    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

    // What the hint would draw now: the error text, the parameter text, or nothing (empty).
    // Copied under the lock into `out`; returns the length.
    size_t copyShownText(char (&out)[kTextBytes], bool* isError) const;
    bool isTextVisible() const { return visible_.load(std::memory_order_relaxed); }
    bool isErrorShown() const { return errorShown_.load(std::memory_order_relaxed); }
    // Position of `param` in the constructor's list, or -1.
    int positionOf(Parameter* param) const;

private:
    // The parameter text of `position`, alone or paired with `other`; under the lock.
    void buildTextLocked(int position, int other);

    mivra::Font& font_;
    mivra::Vec<Parameter*> params_;
    mivra::BTree<Parameter*, int32_t> positions_;
    std::unique_ptr<std::atomic<bool>[]> editing_; // between begin and end of each one's gesture
    std::atomic<bool> visible_{false};
    std::atomic<bool> errorShown_{false};
    std::atomic<double> errorTimeLeft_{0};

    // Guarded by the lock.
    mutable mivra::UncheckedMutex mutex_;
    bool changed_ = false;
    int32_t lastChanged_ = -1;
    int32_t previousChanged_ = -1;
    double timeSinceChange_;
    double timeSinceHover_;
    size_t textLength_ = 0;
    char text_[kTextBytes] = {};
    char values_[2][kTextBytes] = {};
    size_t errorLength_ = 0;
    char error_[kTextBytes] = {};
};

} // namespace velmor
