#pragma once
// `TwoSlotConditions`: the two-slot equality conditions that a conditional widget carries itself
// (the conditional switch, the push-button radio): at most two (parameter, int value) pairs that
// must all match for the widget to be enabled. An integer parameter is compared as an int, a bool
// parameter as 0 or 1; free slots do not count, so with no slot in use the result is true.
//
// The widget owns one as a member and routes its listener callback here: `onParameterChanged`
// answers whether the parameter was one of the conditions' (then it has recomputed and dirtied
// the widget if the result changed, and the widget does nothing more). Results are computed
// under a small lock, so two threads changing the two parameters at once cannot store an older
// result last (see condlogic.h); readers read the stored result without locking.
//
// Also here, because both carriers share them: `enableSectionOnUse` handling (`enableAll`) and
// click blocking (`blocksClicks`).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "mivra/client/params.h"
#include "mivra/gui/element.h"

namespace velmor {

using mivra::Parameter;

class TwoSlotConditions {
public:
    static constexpr int kSlots = 2;

    // `owner` is marked dirty (by its flags) when the result changes; `listener` is what the
    // owner registers with the condition parameters (usually the owner itself).
    TwoSlotConditions(mivra::UIElement* owner, mivra::IParameterListener* listener)
        : owner_(owner), listener_(listener) {}
    TwoSlotConditions(const TwoSlotConditions&) = delete;
    TwoSlotConditions& operator=(const TwoSlotConditions&) = delete;
    // Unregisters the listener from both condition parameters.
    ~TwoSlotConditions();

    // Takes the first free slot, registers the listener with `param` and recomputes. A third
    // condition, or a parameter that is neither an integer nor a bool parameter, stops.
    void add(Parameter* param, int value);

    // When `param` is a condition parameter: recomputes (dirtying the owner if the result
    // changed) and returns true. Otherwise returns false.
    bool onParameterChanged(Parameter* param);

    // Sets every used slot's parameter that differs from its value, each as an edit gesture of
    // its own (integer values clamped to the range, a bool true exactly when the value is above 0).
    void enableAll();

    // -1 not yet computed, 0 false, 1 true; only 1 counts as enabled.
    int state() const { return enabled_.load(std::memory_order_acquire); }
    bool isEnabled() const { return state() == 1; }

    void blockClicksUnlessEnabled() { blockClicks_.store(true, std::memory_order_relaxed); }
    // Whether the widget must refuse every point (clicks blocked while not enabled).
    bool blocksClicks() const { return blockClicks_.load(std::memory_order_relaxed) && !isEnabled(); }

    Parameter* param(int slot) const { return params_[slot]; }
    int value(int slot) const { return values_[slot]; }

private:
    bool slotHolds(int slot) const;
    bool recomputeLocked();

    mivra::UIElement* owner_;
    mivra::IParameterListener* listener_;
    mutable std::mutex mutex_; // guards the slots and the computing of the result
    Parameter* params_[kSlots] = {};
    int values_[kSlots] = {};
    std::atomic<int32_t> enabled_{-1};
    std::atomic<bool> blockClicks_{false};
};

} // namespace velmor
