#pragma once
// `UITabBar`: a push-button radio whose buttons are tabs, each showing its own group of widgets.
// It has no parameter: the selected tab is the one last clicked (tab 0 at first). Widgets are
// added with the tab they belong to and are shown exactly while that tab is selected; the bar
// does not own them.

#include "mivra/core/vec.h"
#include "velmor/gui/pushradio.h"

namespace velmor {

class UITabBar : public UIPushRadio {
public:
    // `numTabs` at least 1.
    UITabBar(mivra::UIContext* context, int numTabs);

    void onSelect(int item) override;
    // Adds `widget` (not owned) to tab `tab`, visible at once when that tab is selected.
    virtual void addWidget(mivra::UIElement* widget, int tab);

private:
    struct Entry {
        mivra::UIElement* widget;
        int32_t tab;
    };
    mivra::Vec<Entry> entries_;
};

} // namespace velmor
