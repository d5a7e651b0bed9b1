#include "velmor/gui/tabbar.h"

namespace velmor {

UITabBar::UITabBar(mivra::UIContext* context, int numTabs) : UIPushRadio(context, numTabs) {}

void UITabBar::addWidget(mivra::UIElement* widget, int tab) {
    entries_.pushBack(Entry{widget, tab});
    widget->setVisibility(tab == selectedItem());
}

// Visibility changes recompute the widget's effective visibility (and dirty it) only when they change it.
void UITabBar::onSelect(int item) {
    for (const Entry& e : entries_) e.widget->setVisibility(e.tab == item);
}

} // namespace velmor
