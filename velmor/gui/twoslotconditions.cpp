/*
 * Keeps up to two parameter equality conditions and their combined result. add fills a slot under
 * the mutex, registers the listener and then recomputes; onParameterChanged recomputes only for
 * its own parameters. Both dirty the owner only when the stored result flips. enableAll assigns
 * every unmet condition's value outside the lock.
 */
#include "velmor/gui/twoslotconditions.h"

#include "mivra/core/fatal.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "velmor/gui/condlistening.h"

namespace velmor {

using mivra::ParamKind;

TwoSlotConditions::~TwoSlotConditions() {
    for (Parameter* p : params_)
        if (p) p->removeListener(listener_);
}

void TwoSlotConditions::add(Parameter* param, int value) {
    const ParamKind kind = param ? mivra::paramKindOf(param) : ParamKind::other;
    mivra::fatalUnless(kind == ParamKind::integer || kind == ParamKind::boolean,
                       "TwoSlotConditions: a condition on a parameter that is not an integer or a bool");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int slot = 0;
        while (slot < kSlots && params_[slot]) ++slot;
        // A third add stops here, before anything is registered.
        mivra::fatalUnless(slot < kSlots, "TwoSlotConditions: a third condition");
        params_[slot] = param;
        values_[slot] = value;
    }
    // Stored, then registered, then computed (condlistening.h).
    listenForCondition(param, listener_);
    bool changed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changed = recomputeLocked();
    }
    if (changed) owner_->setDirtyWhole(mivra::UILayer::byFlags);
}

bool TwoSlotConditions::onParameterChanged(Parameter* param) {
    bool changed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returning false for other parameters leaves them to the owner.
        if (param == nullptr || (params_[0] != param && params_[1] != param)) return false;
        changed = recomputeLocked();
    }
    if (changed) owner_->setDirtyWhole(mivra::UILayer::byFlags);
    return true;
}

bool TwoSlotConditions::slotHolds(int slot) const {
    Parameter* p = params_[slot];
    // An empty slot counts as met; the parameter's plain value is converted with int() before
    // comparing.
    return p == nullptr || int(mivra::readPlainParamValue(p)) == values_[slot];
}

bool TwoSlotConditions::recomputeLocked() {
    const int32_t result = slotHolds(0) && slotHolds(1) ? 1 : 0;
    // The first computation always reports a change, since the initial -1 differs from both 0 and
    // 1.
    return enabled_.exchange(result, std::memory_order_acq_rel) != result;
}

void TwoSlotConditions::enableAll() {
    for (int slot = 0; slot < kSlots; ++slot) {
        Parameter* p;
        int value;
        bool holds;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            p = params_[slot];
            value = values_[slot];
            holds = slotHolds(slot);
        }
        // Outside the lock: the change runs the listeners, this one among them.
        if (p && !holds) mivra::paramEditGesture(p, [&] { mivra::assignParamFromGUI(p, value); });
    }
}

} // namespace velmor
