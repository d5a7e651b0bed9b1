/*
 * Fills a parameter-name table from the instance's descriptions, then registers a static callback
 * that turns each begin, end and value-change event of that instance into one text line; writeInto
 * joins the lines for a file.
 */
#include "tools/host/gesturelog.h"

#include "platform/standin/audiotoolbox.h"
#include "tools/host/outputfile.h"
#include "tools/host/session.h"

namespace host {

GestureLog::GestureLog(AudioUnitInstance& unit) : unit_(unit) {
    for (const ParameterDescription& d : describeParameters(unit)) {
        // Grows the table so an id indexes it directly; ids without a description keep an empty
        // name.
        if (d.id >= names_.size()) names_.resize(size_t(d.id) + 1);
        names_[d.id] = d.name;
    }
    StandinAUEventListenerAdd(&GestureLog::onEvent, this);
}

// The callback gets `this` as refCon, so it must be removed before the log goes.
GestureLog::~GestureLog() { StandinAUEventListenerRemove(&GestureLog::onEvent, this); }

void GestureLog::onEvent(void* refCon, void*, const AudioUnitEvent* event) {
    auto& log = *static_cast<GestureLog*>(refCon);
    if (event == nullptr || event->mArgument.mParameter.mAudioUnit != log.unit_.unit()) return;
    const UInt32 id = event->mArgument.mParameter.mParameterID;
    // Ids past the table are written as "#" and the number, such as "#12".
    const std::string name = id < log.names_.size() ? log.names_[id] : "#" + std::to_string(id);
    switch (event->mEventType) {
    case kAudioUnitEvent_BeginParameterChangeGesture: log.lines_.push_back("begin " + name); return;
    case kAudioUnitEvent_EndParameterChangeGesture: log.lines_.push_back("end " + name); return;
    case kAudioUnitEvent_ParameterValueChange: {
        std::string text, error;
        // The value is read when the notification arrives; "?" marks a failed read.
        log.lines_.push_back("change " + name + " " + (parameterText(log.unit_, name, text, error) ? text : "?"));
        return;
    }
    default: return;
    }
}

bool GestureLog::writeInto(OutputFile& file, std::string& error) const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return file.write(text.data(), text.size(), error);
}

} // namespace host
