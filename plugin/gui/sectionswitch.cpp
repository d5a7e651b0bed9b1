/*
 * Reads parameter values under each parameter's own lock, and switches a section on as one edit
 * gesture.
 */
#include "plugin/gui/sectionswitch.h"

#include <mutex>

namespace plugin {

bool readLocked(mivra::BoolParameter& param) {
    std::lock_guard<mivra::BoolParameter> lock(param);
    return param.value();
}

int readLocked(mivra::IntegerParameter& param) {
    std::lock_guard<mivra::IntegerParameter> lock(param);
    return param.value();
}

// Does nothing when the section is already on, so no empty edit gesture is sent.
void switchSectionOn(mivra::BoolParameter& section) {
    if (readLocked(section)) return;
    section.beginParamEdit();
    section.assignFromGUI(true);
    section.endParamEdit();
}

} // namespace plugin
