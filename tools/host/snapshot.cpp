#include "tools/host/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "ravix/glue/png_write.h"
#include "platform/standin/cocoa.h"
#include "ravix/image.h"
#include "tools/host/editorsession.h"
#include "tools/host/gesturelog.h"
#include "tools/host/linkcatcher.h"
#include "tools/host/outputfile.h"
#include "tools/host/render.h"
#include "tools/host/session.h"
#include "tools/host/shown.h"
#include "tools/host/uiscript.h"

namespace host {
namespace {

// The instance as a DAW prepares it before showing its editor.
constexpr int kChannels = 2;
constexpr int kSampleRate = 48000;
constexpr int kBlock = 512;

// The audio a host plays through the instance while the editor is open.
class DiscardingSink : public FrameSink {
public:
    bool write(const float*, size_t, std::string&) override { return true; }
};

// Plays a sine through the instance in host blocks while the editor's timer keeps ticking at
// 60 Hz of the audio's time, as when a DAW plays a track with the editor shown.
bool playSine(AudioUnitInstance& unit, EditorSession& session, double hz, double seconds, std::string& error) {
    constexpr double kTwoPi = 6.283185307179586;
    Audio audio;
    audio.sampleRate = kSampleRate;
    const size_t frames = size_t(seconds * kSampleRate);
    audio.channels.assign(kChannels, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i) {
        const float v = float(0.5 * std::sin(kTwoPi * hz * double(i) / kSampleRate));
        for (std::vector<float>& channel : audio.channels) channel[i] = v;
    }
    MemorySource source(audio);
    DiscardingSink sink;
    RenderSettings settings;
    settings.block = kBlock;
    settings.tailSeconds = 0;
    settings.compensate = false;
    constexpr int64_t kFramesPerTick = kSampleRate / 60;
    int64_t ticked = 0;
    settings.progress = [&](int64_t done, int64_t) {
        for (; ticked + kFramesPerTick <= done; ticked += kFramesPerTick) session.tick(1);
    };
    RenderReport report;
    return renderStream(unit, source, sink, settings, report, error);
}

// What a fresh window shows for the state the script left: a second instance, given this one's
// state, opens its editor in a new window of this window's size, and its timer fires `ticks`
// times; then that window is closed and opened again, and its first frame, drawn whole, is the
// picture (an editor recomposites only near what changed, so glows reaching further keep older
// pixels until then). The fresh window opens at the time this window opened: the editor's
// animations step by whole milliseconds of the clock, so where they come to rest depends on that
// phase. Then the clock goes on from where this window left it.
bool freshPicture(AudioUnitInstance& unit, const EditorSession& session, int ticks, Picture& picture,
                  std::string& error) {
    AudioUnitInstance twin(unit.plugin(), unit.path());
    if (!prepare(twin, kChannels, kSampleRate, kBlock, error) || !copyState(unit, twin, error)) return false;
    const double now = StandinClockNow();
    bool opened = false;
    {
        EditorSession fresh(twin);
        StandinClockSetManual(session.openedAt());
        auto openAtSize = [&] {
            if (!fresh.open(1.0, error)) return false;
            if (fresh.width() != session.width() || fresh.height() != session.height())
                fresh.resize(session.width(), session.height());
            return true;
        };
        opened = openAtSize();
        if (opened) {
            fresh.tick(ticks);
            opened = openAtSize(); // closes the window first
        }
        if (opened) picture = fresh.picture();
    }
    StandinClockSetManual(std::max(now, StandinClockNow()));
    return opened;
}

// An editor without the memory for a size keeps the one it had and the run goes on at that size:
// a line says so once the run is done (a run that fails says only why it failed). `where` names
// the script's line, if any.
void noteKeptSize(const EditorSession& session, int width, int height, const std::string& where,
                  std::vector<std::string>& notes) {
    notes.push_back(where + "the editor kept " + std::to_string(session.width()) + " x " +
                    std::to_string(session.height()) + ": out of memory for " + std::to_string(width) + " x " +
                    std::to_string(height));
}

// Runs one command; on failure says what went wrong (the caller names the line, `where`).
bool runCommand(AudioUnitInstance& unit, EditorSession& session, GestureLog* gestures, const ScriptCommand& c,
                const std::string& where, std::vector<std::string>& notes, std::string& error) {
    const bool needsEditor = c.verb != ScriptVerb::set && c.verb != ScriptVerb::expectParam &&
                             c.verb != ScriptVerb::open && c.verb != ScriptVerb::tick && c.verb != ScriptVerb::play &&
                             c.verb != ScriptVerb::mark;
    if (needsEditor && !session.isOpen()) {
        error = std::string("'") + verbName(c.verb) + "' needs the editor open (the script closed it)";
        return false;
    }
    if (c.verb == ScriptVerb::leave && session.buttonHeld()) {
        error = "'leave' with a button held: the editor keeps the pointer until 'up'";
        return false;
    }
    const bool takesPoint = c.verb == ScriptVerb::move || c.verb == ScriptVerb::down || c.verb == ScriptVerb::drag ||
                            c.verb == ScriptVerb::up || c.verb == ScriptVerb::wheel;
    // A held button keeps the pointer captured: the system sends the drag and the release to the
    // view that took the press wherever the pointer goes, as when a corner handle is pulled out.
    const bool captured = (c.verb == ScriptVerb::drag || c.verb == ScriptVerb::up) && session.buttonHeld();
    if (takesPoint && !captured && !session.contains(c.x, c.y)) {
        error = "point (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") is outside the " +
                std::to_string(session.width()) + " x " + std::to_string(session.height()) + " window";
        return false;
    }
    const unsigned modifiers = (c.shift ? EditorSession::shift : 0) | (c.ctrl ? EditorSession::ctrl : 0) |
                               (c.alt ? EditorSession::alt : 0);
    switch (c.verb) {
    case ScriptVerb::move: session.move(c.x, c.y); return true;
    case ScriptVerb::leave: session.leave(); return true;
    case ScriptVerb::down: session.down(c.x, c.y, c.button, modifiers, c.doubleClick); return true;
    case ScriptVerb::drag:
        if (c.keysChange) session.holdKeys(modifiers);
        session.drag(c.x, c.y);
        return true;
    case ScriptVerb::up: session.up(c.x, c.y); return true;
    case ScriptVerb::key: session.key(c.keyCode, c.characters, modifiers); return true;
    case ScriptVerb::wheel: session.wheel(c.dx, c.dy, c.x, c.y); return true;
    case ScriptVerb::tick: session.tick(c.count); return true;
    case ScriptVerb::set: return setParameterText(unit, c.name, c.value, error);
    case ScriptVerb::expectParam: {
        std::string shown;
        if (!parameterText(unit, c.name, shown, error)) return false;
        if (shown == c.value) return true;
        error = c.name + " is " + quoted(shown) + ", not " + quoted(c.value);
        return false;
    }
    case ScriptVerb::resize:
        if (!session.resize(c.x, c.y)) noteKeptSize(session, c.x, c.y, where, notes);
        return true;
    case ScriptVerb::close: session.close(); return true;
    case ScriptVerb::open: return session.open(1.0, error);
    case ScriptVerb::snapshot: {
        return writePngPicture(c.path, session.picture(), error);
    }
    case ScriptVerb::freshSnapshot: {
        Picture p;
        return freshPicture(unit, session, c.count, p, error) && writePngPicture(c.path, p, error);
    }
    case ScriptVerb::play: return playSine(unit, session, c.hz, c.seconds, error);
    case ScriptVerb::mark:
        if (gestures != nullptr) gestures->mark(c.text);
        return true;
    }
    return false;
}

// Says what links the editor opened: on standard error, and in the gesture log.
void reportLinks(LinkCatcher& links, GestureLog* gestures) {
    for (const std::string& url : links.take()) {
        std::fprintf(stderr, "corvane-host: the editor opened %s (a snapshot starts no browser)\n", quoted(url).c_str());
        if (gestures != nullptr) gestures->link(url);
    }
}

} // namespace

bool writePngInto(OutputFile& file, const Picture& picture, std::string& error) {
    ravix::Image image;
    image.type = ravix::Rgba8;
    image.data = const_cast<uint8_t*>(picture.rgba.data());
    image.pitch = int32_t(picture.width) * 4;
    image.width = picture.width;
    image.height = picture.height;
    image.layers = 1;
    image.error = nullptr;
    bool written = true;
    const bool encoded = ravix::writePng(image, 0, [&](const uint8_t* p, size_t n) {
        written = written && file.write(p, n, error);
        return written;
    });
    image.data = nullptr; // not the image's to free
    if (!encoded && written) error = "cannot encode the picture for " + shownPath(file.path());
    return encoded && written;
}

bool writePngPicture(const std::string& path, const Picture& picture, std::string& error) {
    OutputFile file(path);
    return file.create(error) && writePngInto(file, picture, error) && file.commit(error);
}

bool runSnapshot(AudioUnitInstance& unit, const SnapshotSettings& settings, std::string& error) {
    std::vector<ScriptCommand> commands;
    if (!settings.script.empty()) {
        std::string text;
        if (!readInputFile(settings.script, text, error)) return false;
        if (!parseScript(text, commands, error)) {
            error = settings.script + ":" + error;
            return false;
        }
    }
    // No picture may replace a file the run reads, nor the picture at the end or the gesture log,
    // which are written after it: the script's pictures may replace one another, a later line's
    // taking the place of an earlier one's, as the script says.
    std::vector<NamedPath> outputs{{"--out", settings.out}};
    if (!settings.gestureLog.empty()) outputs.push_back({"--gesture-log", settings.gestureLog});
    const OutputCheck check(settings.inputs);
    error = check.all(outputs);
    for (const ScriptCommand& c : commands)
        if (error.empty() && (c.verb == ScriptVerb::snapshot || c.verb == ScriptVerb::freshSnapshot))
            if (std::string why = check({verbName(c.verb), c.path}, outputs); !why.empty())
                error = settings.script + ":" + std::to_string(c.line) + ": " + why;
    if (!error.empty()) return false;
    if (!prepare(unit, kChannels, kSampleRate, kBlock, error)) return false;
    std::optional<GestureLog> gestures;
    if (!settings.gestureLog.empty()) gestures.emplace(unit);
    GestureLog* log = gestures ? &*gestures : nullptr;
    LinkCatcher links;
    EditorSession session(unit);
    if (!session.open(settings.scale, error)) return false;
    std::vector<std::string> notes;
    if (session.sizeKept())
        noteKeptSize(session, int(std::lround(settings.scale * session.defaultWidth())),
                     int(std::lround(settings.scale * session.defaultHeight())), "", notes);
    session.tick(settings.ticks);
    for (const ScriptCommand& c : commands) {
        const std::string where = settings.script + ":" + std::to_string(c.line) + ": ";
        const bool done = runCommand(unit, session, log, c, where, notes, error);
        reportLinks(links, log);
        if (!done) {
            error = where + error;
            return false;
        }
    }
    if (!session.isOpen()) {
        error = settings.script + ": the script ends with the editor closed: nothing to save in " + settings.out;
        return false;
    }
    // The picture and the log are both written before either replaces its file.
    OutputFile picture(settings.out);
    if (!picture.create(error) || !writePngInto(picture, session.picture(), error)) return false;
    std::unique_ptr<OutputFile> logFile;
    if (gestures) {
        logFile = std::make_unique<OutputFile>(settings.gestureLog);
        if (!logFile->create(error) || !gestures->writeInto(*logFile, error)) return false;
    }
    if (!commitTogether({&picture, logFile.get()}, error)) return false;
    for (const std::string& note : notes) std::fprintf(stderr, "corvane-host: %s\n", note.c_str());
    return true;
}

} // namespace host
