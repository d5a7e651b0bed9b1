/*
 * Registers the element as a listener of its parameters and removes it again on destruction.
 */
#include "plugin/gui/boundelement.h"

#include "mivra/core/fatal.h"

namespace plugin {

BoundElement::BoundElement(mivra::UIContext* context, uint32_t flags,
                           std::initializer_list<mivra::Parameter*> parameters)
    : UIElement(context, flags) {
    // Checked before the loop so that parameters_ is never written past its end.
    if (parameters.size() > kMaxParameters) mivra::fatalStop("BoundElement: too many parameters");
    for (mivra::Parameter* p : parameters) {
        parameters_[count_++] = p;
        p->addListener(this);
    }
}

// Decrements count_ to zero, undoing the constructor's listeners last-in first-out.
BoundElement::~BoundElement() {
    while (count_ > 0) parameters_[--count_]->removeListener(this);
}

} // namespace plugin
