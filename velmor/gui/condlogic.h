#pragma once
// Enabling conditions: a control that belongs to a section is active only while other
// parameters hold given values. It stays usable, but looks disabled while its condition fails,
// may refuse clicks then, and can switch its section on when it is used.
//
// `CondLogic` holds up to 12 typed comparisons (`Condition`) of a parameter's plain value (a
// float parameter's value, an integer parameter's, a bool as 0 or 1), combined with AND
// (`allOf`) or OR (`anyOf`), and can force them true by setting their parameters. It listens to
// its parameters and recomputes its result when one changes.
//
// A result is computed on whatever thread changed a condition parameter. Two threads changing
// two condition parameters at once could each read the parameters before the other's change
// and store their results in either order, so an older result could win until the next change:
// reading the parameters and storing the result therefore happen under a small lock of the
// holder. Readers (drawing workers, mouse handlers) read the stored result without locking. The
// owner is marked dirty outside the lock when the result changed.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "mivra/client/params.h"
#include "mivra/gui/element.h"

namespace velmor {

using mivra::Parameter;

enum class SubconditionOp : int32_t {
    allOf = 0, // every condition must hold
    anyOf = 1, // at least one must hold
};

enum class ConditionType : int32_t {
    alwaysTrue = 0,
    alwaysFalse = 1,
    equal = 2,
    notEqual = 3,
    less = 4,
    greater = 5,
    lessOrEqual = 6,
    greaterOrEqual = 7,
};

// One comparison, a plain value. With an integer or bool parameter the value is truncated to an
// int and compared as an int; with a float parameter compared as a double.
struct Condition {
    ConditionType type = ConditionType::alwaysTrue;
    Parameter* param = nullptr; // may be null for alwaysTrue and alwaysFalse; not owned
    double value = 0;
    double enableValue = __builtin_nan(""); // what forceEnable sets; NaN when none

    bool eval() const;
    // Makes the condition hold by setting the parameter, as one edit gesture: true when it held
    // already or the parameter was set (even to a target that still cannot satisfy it), false
    // when it cannot be forced (alwaysFalse, `less` than the minimum, `greater` than the maximum).
    bool forceEnable() const;
};

class CondLogic : public mivra::IParameterListener {
public:
    static constexpr int kMaxConditions = 12;

    // `owner` (may be null) is marked dirty when the result changes.
    explicit CondLogic(mivra::UIElement* owner);
    CondLogic(const CondLogic&) = delete;
    CondLogic& operator=(const CondLogic&) = delete;
    // Unregisters from the parameter of every condition.
    ~CondLogic() override;

    // Appends the condition, listens to its parameter and recomputes. A thirteenth condition, or
    // one on a parameter that is not a float, integer or bool parameter, stops.
    virtual void add(const Condition& condition);
    // Recomputes when the operator changes.
    virtual void combine(SubconditionOp op);
    // A result not yet computed counts as false.
    virtual bool isTrue() const { return result_.load(std::memory_order_acquire) == 1; }
    virtual bool isFalse() const { return !isTrue(); }
    // forceEnable of every condition, in order.
    virtual void forceEnable();

    void onParameterChanged(Parameter* param) override;
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}

    // -1 not yet computed, 0 false, 1 true.
    int result() const { return result_.load(std::memory_order_acquire); }
    SubconditionOp op() const { return op_.load(std::memory_order_relaxed); }

private:

    // Whether a condition compares `param`; under mutex_.
    bool comparesLocked(const Parameter* param) const;
    // Evaluates and stores the result under mutex_; true when it changed.
    bool recomputeLocked();
    void markOwnerDirty();

    mivra::UIElement* owner_;
    // Guards the conditions, the operator and the computing of the result: host threads may
    // recompute while the editor thread still adds conditions.
    mutable std::mutex mutex_;
    Condition conditions_[kMaxConditions];
    int count_ = 0;
    std::atomic<SubconditionOp> op_{SubconditionOp::allOf};
    std::atomic<int32_t> result_{-1};
};

} // namespace velmor
