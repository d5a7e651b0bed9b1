/*
 * Registers condition holders as parameter listeners, calling an optional test hook just before
 * each registration.
 */
#include "velmor/gui/condlistening.h"

namespace velmor {

ConditionListeningHook beforeConditionListening = nullptr;

void listenForCondition(mivra::Parameter* param, mivra::IParameterListener* listener) {
    if (beforeConditionListening != nullptr) beforeConditionListening(param);
    param->addListener(listener);
}

} // namespace velmor
