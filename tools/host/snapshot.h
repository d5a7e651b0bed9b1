#pragma once
// `corvane-host snapshot`: opens the plug-in's editor as a DAW does (EditorSession), lets its
// timer tick, plays an interaction script (uiscript.h) and saves what the host window shows as
// PNG pictures. Every picture is written whole or not at all; a failing script leaves the
// pictures it saved before the failing line.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/auhost.h"
#include "tools/host/editorsession.h"
#include "tools/host/outputfile.h"

namespace host {

struct SnapshotSettings {
    std::string out;      // the picture after everything else
    double scale = 1.0;   // the host view's size over the editor's default size
    int ticks = 1;        // timer ticks before the script
    std::string script;   // a file of commands, or "" for none
    std::string gestureLog; // where to write the gesture notifications (gesturelog.h), or ""
    // Every file the run reads, the script and the plug-in among them: no picture may replace one.
    std::vector<NamedPath> inputs;
};

constexpr double kMinSnapshotScale = 0.25;
constexpr double kMaxSnapshotScale = 8.0;
constexpr int kMaxSnapshotTicks = 108000;

// False with one line in `error` (naming the script's line where one is at fault).
bool runSnapshot(AudioUnitInstance& unit, const SnapshotSettings& settings, std::string& error);

// Writes the picture as a PNG file that replaces `path` only once complete (OutputFile).
bool writePngPicture(const std::string& path, const Picture& picture, std::string& error);
// Writes the picture as PNG into `file`, which the caller commits.
bool writePngInto(OutputFile& file, const Picture& picture, std::string& error);

} // namespace host
