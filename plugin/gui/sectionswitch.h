#pragma once
// A click on a control of a switched section (the delay, the whole plug-in) first switches that
// section on, as an edit gesture of its own, when it is off.

#include "mivra/client/params.h"

namespace plugin {

// Reads `section` under its lock; if it is off, begin, assign true, end.
void switchSectionOn(mivra::BoolParameter& section);

// The value of `param` read under its lock.
bool readLocked(mivra::BoolParameter& param);
int readLocked(mivra::IntegerParameter& param);

} // namespace plugin
