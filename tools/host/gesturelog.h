#pragma once
// The host's record of the editor's gesture notifications while a snapshot script plays, as a
// DAW's automation lane sees them: one line per Audio Unit event, in order,
//
//     begin Wet              a begin-gesture notification
//     change Wet 35.0 %      a value-change notification, with the value read back at once
//     end Wet                an end-gesture notification
//     -- released            a script's mark
//     link https://...       a link the editor opened (no browser is started: linkcatcher.h)
//
// naming the parameter as the plug-in does and writing the value as the plug-in writes it.
// Events of other instances, and other kinds of events, are left out.

#include <string>
#include <vector>

#include "tools/host/auhost.h"

namespace host {

class OutputFile;

class GestureLog {
public:
    // Starts listening to the instance's notifications.
    explicit GestureLog(AudioUnitInstance& unit);
    ~GestureLog();
    GestureLog(const GestureLog&) = delete;
    GestureLog& operator=(const GestureLog&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // A line "-- text" among the notifications (a script's `mark`).
    void mark(const std::string& text) { lines_.push_back("-- " + text); }
    // A line "link URL" (a link the editor opened).
    void link(const std::string& url) { lines_.push_back("link " + url); }
    // Writes the lines, each ended by a newline, into `file` (committed by the caller).
    bool writeInto(OutputFile& file, std::string& error) const;

private:
    static void onEvent(void* refCon, void* sendingObject, const AudioUnitEvent* event);

    AudioUnitInstance& unit_;
    std::vector<std::string> names_; // by parameter id
    std::vector<std::string> lines_;
};

} // namespace host
