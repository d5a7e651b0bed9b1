#pragma once
// `UIDropdown`: picks one value of an integer parameter from a list, on the raw layer through a
// private buffer. Closed, it shows one row with the current item and only that row takes the
// mouse; a click opens the list of every item drawn from the element's top down (the element is
// laid out with the open list's height), a click on an item selects it as one edit gesture and
// closes the list, and losing the keyboard focus closes it too. Alt-click resets the parameter.
// Rows show text labels or, after `setImage`, bands of one prepared picture.
//
// Rows are int(H / count) pixels high; an element shorter than its item count has rows of 0
// pixels and then no row is hit, hovered or drawn.

#include <string>
#include <vector>

#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/bufferedelement.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace velmor {

class UIDropdown : public mivra::UIBufferedElementRaw, public mivra::ParameterListenerBase {
public:
    // Takes an IntegerParameter (enumerations included; any other kind stops). The labels start as
    // the parameter's own value texts; the font is not owned.
    UIDropdown(mivra::UIContext* context, mivra::Parameter* param, mivra::Font* font);
    ~UIDropdown() override;

    mivra::RGBA color{13, 10, 7, 240};           // row background; its alpha is also the row's opacity
    mivra::RGBA colorHovered{145, 127, 104, 240}; // the row under the mouse in the open list
    mivra::RGBA colorSelected{100, 87, 68, 240};  // the current item in the open list, the closed row under the mouse
    bool drawLabels = true;
    float textSize = 13;
    mivra::RGBA textColor{210, 210, 210, 230};

    int count() const { return param_->numValues(); }
    bool isOpen() const { return open_; }
    // Item k is the value min + k; items without a label draw none.
    void setLabels(std::vector<std::string> labels);
    const std::vector<std::string>& labels() const { return labels_; }
    // Takes ownership of `picture` (made with mallocNew; one band per item stacked vertically),
    // replacing the labels; the previous picture is freed.
    virtual void setImage(mivra::OwnedImage<mivra::RGBA>* picture);

    // The row height int(H / count), and the row of an element-local y (-1 when rows are empty).
    int rowHeight() const;
    int rowAt(int y) const;

    void reflow() override;
    bool contains(int x, int y) override;
    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onFocusExit() override;
    void onDrawBufferedRaw(mivra::ImageRef<mivra::RGBA> rawMap, mivra::ImageRef<mivra::L8> opacity) override;
    void onParameterChanged(mivra::Parameter*) override;

private:
    int currentIndex() const;
    void close();

    mivra::IntegerParameter* param_; // not owned
    mivra::Font* font_;              // not owned
    bool open_ = false;
    int lastMouseY_ = 0;
    std::vector<std::string> labels_;
    mivra::OwnedImage<mivra::RGBA>* picture_ = nullptr;   // owned
    mivra::OwnedImage<mivra::RGBA>* resampled_ = nullptr; // owned
};

} // namespace velmor
