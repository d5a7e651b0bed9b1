#pragma once
// How a condition holder (`CondLogic`, `TwoSlotConditions`) starts listening to a condition
// parameter. A holder stores the condition, registers, and only then computes its result: a
// change that arrives before the registration is then still read by that computation, and one
// after it reaches the holder through its listener.
//
// `beforeConditionListening` lets a test change a parameter at the moment of registration, the
// one point where a result computed first would miss the change. Null outside tests.

#include "mivra/client/params.h"

namespace velmor {

using ConditionListeningHook = void (*)(mivra::Parameter* param);
extern ConditionListeningHook beforeConditionListening;

// Registers `listener` with `param` (the hook first, when set).
void listenForCondition(mivra::Parameter* param, mivra::IParameterListener* listener);

} // namespace velmor
