#pragma once
// The common part of the editor's widgets that show parameters: the element listens to its
// parameters from construction to destruction, and every change and every edit gesture of one of
// them redraws the whole element (on whichever thread it comes: the dirty lists are locked).
// Hovers are not drawn by these widgets, so hover notifications do nothing.
//
// Listening starts in this base's constructor and ends in its destructor, so a notification
// arriving on a host thread while the derived widget is being built or torn down only ever
// reaches these callbacks, which touch nothing but the element's dirty rectangle.

#include <array>
#include <cstddef>
#include <initializer_list>

#include "mivra/client/params.h"
#include "mivra/gui/element.h"

namespace plugin {

class BoundElement : public mivra::UIElement, public mivra::IParameterListener {
public:
    static constexpr size_t kMaxParameters = 6;

    void onParameterChanged(mivra::Parameter*) override { setDirtyAll(); }
    void onBeginParameterEdit(mivra::Parameter*) override { setDirtyAll(); }
    void onEndParameterEdit(mivra::Parameter*) override { setDirtyAll(); }
    void onBeginParameterHover(mivra::Parameter*) override {}
    void onEndParameterHover(mivra::Parameter*) override {}

protected:
    // Listens to `parameters` in the order given (at most kMaxParameters).
    BoundElement(mivra::UIContext* context, uint32_t flags, std::initializer_list<mivra::Parameter*> parameters);
    // Stops listening, in the reverse order.
    ~BoundElement() override;

    void setDirtyAll() { setDirtyWhole(mivra::UILayer::byFlags); }

private:
    std::array<mivra::Parameter*, kMaxParameters> parameters_{};
    size_t count_ = 0;
};

} // namespace plugin
