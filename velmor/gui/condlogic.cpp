/*
 * Evaluates typed comparisons of parameters' plain values, combines them with AND or OR into an
 * atomic result, and can force them true by setting parameters in edit gestures. add, combine and
 * onParameterChanged change or read the conditions under the mutex, recompute there, and mark the
 * owner dirty only after releasing it. forceEnable copies the conditions first, because the
 * parameters it sets call back into onParameterChanged, which takes the same lock.
 */
#include "velmor/gui/condlogic.h"

#include <cmath>

#include "mivra/core/fatal.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "velmor/gui/condlistening.h"

namespace velmor {

using mivra::ParamKind;

namespace {

// The comparison of v with x by type.
template <typename T>
bool compare(ConditionType type, T v, T x) {
    switch (type) {
    case ConditionType::alwaysTrue: return true;
    case ConditionType::alwaysFalse: return false;
    case ConditionType::equal: return v == x;
    case ConditionType::notEqual: return v != x;
    case ConditionType::less: return v < x;
    case ConditionType::greater: return v > x;
    // Written as !(v > x), a NaN float value counts as less-or-equal (and greater-or-equal below),
    // since both comparisons with NaN are false.
    case ConditionType::lessOrEqual: return !(v > x);
    case ConditionType::greaterOrEqual: return !(v < x);
    }
    // Reached only by a type value outside the enumerators.
    mivra::fatalStop("Condition: type out of range");
}

bool needsParam(ConditionType type) { return type != ConditionType::alwaysTrue && type != ConditionType::alwaysFalse; }

} // namespace

bool Condition::eval() const {
    // Parameterless types compare dummy zeros, so param is never read and may be null.
    if (!needsParam(type)) return compare(type, 0, 0);
    const double v = mivra::readPlainParamValue(param);
    if (mivra::paramKindOf(param) == ParamKind::floating) return compare(type, v, value);
    // An integer parameter at 3 against a condition value 2.9 compares 3 with 2, so equal fails.
    return compare(type, int(v), mivra::truncToInt(value));
}

bool Condition::forceEnable() const {
    if (eval()) return true;
    // alwaysTrue already returned true through eval, so this turns away every parameterless
    // condition.
    if (type == ConditionType::alwaysFalse || !needsParam(type)) return false;

    double target = enableValue;
    if (std::isnan(target)) {
        const ParamKind kind = mivra::paramKindOf(param);
        // The defaults 0 and 1 are the range used for a bool parameter.
        double min = 0, max = 1;
        double x = value;
        if (kind == ParamKind::floating) {
            auto* p = static_cast<mivra::FloatParameter*>(param);
            min = p->min();
            max = p->max();
        } else {
            // Non-float targets use the truncated value: equal with value 2.7 on an integer
            // parameter sets 2.
            x = mivra::truncToInt(value);
            if (kind == ParamKind::integer) {
                auto* p = static_cast<mivra::IntegerParameter*>(param);
                min = p->min();
                max = p->max();
            }
        }
        const bool isBool = kind == ParamKind::boolean;
        switch (type) {
        case ConditionType::equal: target = x; break;
        // A bool flips, so comparing against 1 sets 0; other kinds go to max, which still fails
        // when x is max, yet true is returned.
        case ConditionType::notEqual: target = isBool ? 1 - x : max; break;
        case ConditionType::less:
            // Otherwise min is below x, so setting it satisfies the condition.
            if (x == min) return false; // nothing lies below the minimum
            target = min;
            break;
        case ConditionType::greater:
            if (x == max) return false;
            target = max;
            break;
        case ConditionType::lessOrEqual: target = min; break;
        case ConditionType::greaterOrEqual: target = max; break;
        default: return false;
        }
    }
    // The parameter's listeners (this condition's CondLogic among them) recompute.
    mivra::paramEditGesture(param, [&] { mivra::assignParamFromGUI(param, target); });
    return true;
}

CondLogic::CondLogic(mivra::UIElement* owner) : owner_(owner) {}

CondLogic::~CondLogic() {
    for (int i = 0; i < count_; ++i)
        if (conditions_[i].param) conditions_[i].param->removeListener(this);
}

void CondLogic::add(const Condition& condition) {
    // A null parameter on a type that needs one also reaches the stop, through the kind other.
    if (needsParam(condition.type) || condition.param) {
        const ParamKind kind = condition.param ? mivra::paramKindOf(condition.param) : ParamKind::other;
        mivra::fatalUnless(kind != ParamKind::other, "CondLogic: a condition on a parameter of another kind");
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mivra::fatalUnless(count_ < kMaxConditions, "CondLogic: more than 12 conditions");
        conditions_[count_++] = condition;
    }
    // Stored, then registered, then computed (condlistening.h); the lock is not held while
    // registering, as a notification in flight holds the parameter's listener lock and then ours.
    if (condition.param) listenForCondition(condition.param, this);
    bool changed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changed = recomputeLocked();
    }
    if (changed) markOwnerDirty();
}

void CondLogic::combine(SubconditionOp op) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The same operator returns at once, neither recomputing nor dirtying the owner.
        if (op_.load(std::memory_order_relaxed) == op) return;
        op_.store(op, std::memory_order_relaxed);
        changed = recomputeLocked();
    }
    if (changed) markOwnerDirty();
}

void CondLogic::forceEnable() {
    // Copied first: forcing runs the parameters' listeners, which take the lock.
    Condition copy[kMaxConditions];
    int count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = count_;
        for (int i = 0; i < count; ++i) copy[i] = conditions_[i];
    }
    for (int i = 0; i < count; ++i) copy[i].forceEnable();
}

void CondLogic::onParameterChanged(Parameter* param) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Notifications from parameters no condition compares are ignored.
        if (!comparesLocked(param)) return;
        changed = recomputeLocked();
    }
    if (changed) markOwnerDirty();
}

bool CondLogic::comparesLocked(const Parameter* param) const {
    for (int i = 0; i < count_; ++i)
        if (conditions_[i].param == param) return true;
    return false;
}

bool CondLogic::recomputeLocked() {
    const bool anyOf = op_.load(std::memory_order_relaxed) == SubconditionOp::anyOf;
    // With no condition: true for allOf, false for anyOf. A walk that does not stop early ends
    // with the last condition's result.
    bool result = !anyOf;
    for (int i = 0; i < count_; ++i) {
        result = conditions_[i].eval();
        if (anyOf == result) break; // anyOf stops at the first that holds, allOf at the first that fails
    }
    const int32_t stored = result ? 1 : 0;
    // exchange returns the previous value; the first computation replaces −1 and so always reports
    // a change, dirtying the owner after the first add.
    return result_.exchange(stored, std::memory_order_acq_rel) != stored;
}

void CondLogic::markOwnerDirty() {
    // A null owner is skipped.
    if (owner_) owner_->setDirtyWhole(mivra::UILayer::byFlags);
}

} // namespace velmor
