/*
 * Implements the corvane-host commands, their option table and the top-level entry that parses
 * argv, runs a command and maps the outcome to an exit status. render and demo both feed a
 * FrameSource into renderInto. That function loads the plug-in, checks that no output path
 * replaces an input, prepares and configures the unit, creates every output, renders, prints the
 * report and only then commits the outputs together. A failure inside a command throws Refused,
 * which runCorvaneHost catches together with bad_alloc and turns into one stderr line and status
 * 1. Standard output is flushed and checked on every path, so a failed write turns a success into
 * a refusal.
 */
#include "tools/host/commands.h"

#include <dlfcn.h>
#include <stdio_ext.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/host/audiofile.h"
#include "tools/host/commandline.h"
#include "tools/host/demosignal.h"
#include "tools/host/outputfile.h"
#include "tools/host/ownfiles.h"
#include "tools/host/pathparts.h"
#include "tools/host/progress.h"
#include "tools/host/render.h"
#include "tools/host/reportstream.h"
#include "tools/host/session.h"
#include "tools/host/snapshot.h"
#include "tools/host/stopsignals.h"

namespace host {
namespace {

// The preset the demo plays through, when the plug-in has it.
constexpr const char* kDemoPreset = "Octaver Support";
// Used when demo runs without --out; the name is relative, so the file lands in the working
// folder.
constexpr const char* kDemoOut = "corvane-demo.wav";

// A failure that ends the command with status 1 and one line.
struct Refused {
    std::string message;
};

// Flushes the report to standard output: false with the reason when it could not take everything
// (a full disk, a pipe closed with SIGPIPE ignored). What it could not take is dropped, so that
// the failure is said once.
bool standardOutputWritten(std::string& error) {
    std::FILE* out = reportOutput();
    // errno is cleared so that a failed flush which sets no errno gives the bare message and not a
    // stale reason.
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (flushed && !std::ferror(out)) return true;
    // When fflush succeeded but an earlier write had set the stream's error flag, no reason is
    // attached.
    const int reason = flushed ? 0 : errno;
    error = "cannot write to standard output";
    if (reason != 0) error += " (" + std::string(std::strerror(reason)) + ")";
    // Unwritten bytes are discarded and the error flag is cleared, so a later flush, such as the
    // one in endStatus, does not report the same failure again.
    __fpurge(out);
    std::clearerr(out);
    return false;
}

void check(bool ok, const std::string& error) {
    // Throwing lets each step in a command stop it with one line; runCorvaneHost turns the
    // exception into status 1.
    if (!ok) throw Refused{error};
}

// The plug-in library installed beside this program: <bin>/../lib/Corvane.so.
std::string defaultPlugin() {
    const std::string program = programPath();
    // With no known program path, the library is looked for relative to the working folder, at
    // ./../lib/Corvane.so.
    return (program.empty() ? std::string(".") : folderOf(program)) + "/../lib/Corvane.so";
}

// An open instance of the library the options name, with the library's entry points.
struct Plugin {
    PluginEntryPoints entryPoints;
    std::string file; // the library as the loader found it ("" if it does not say)
    std::unique_ptr<AudioUnitInstance> unit;
};

Plugin openPlugin(const cli::Invocation& o) {
    Plugin p;
    std::string error;
    const std::string path = o.has("--plugin") ? o.text("--plugin") : defaultPlugin();
    check(loadPluginLibrary(path.c_str(), p.entryPoints, error), error);
    // A name without a folder is looked for where the loader looks, not in the working folder.
    Dl_info loaded{};
    // The file actually loaded is found from the factory's address, so a bare library name
    // resolved through the loader's search still gives a real path for the overlap check.
    if (dladdr(reinterpret_cast<void*>(p.entryPoints.factory), &loaded) != 0 && loaded.dli_fname != nullptr)
        p.file = loaded.dli_fname;
    // Any value other than cm, an absent --entry among them, opens the plug-in through the
    // AudioComponent factory.
    EntryPath entry = o.text("--entry") == "cm" ? EntryPath::componentManager : EntryPath::audioComponent;
    p.unit = std::make_unique<AudioUnitInstance>(p.entryPoints, entry);
    return p;
}

// The options that name a file a command reads.
constexpr const char* kInputOptions[] = {"--in", "--state-in", "--script"};

// Every file the command reads, the plug-in among them: no output may replace one. The program
// and the libraries loaded with the plug-in (the platform stand-ins among them) are read as much:
// listed once the plug-in is loaded.
std::vector<NamedPath> inputsOf(const cli::Invocation& o, const Plugin& plugin) {
    std::vector<NamedPath> inputs;
    for (const char* option : kInputOptions)
        if (o.has(option)) inputs.push_back({option, o.text(option)});
    // The plug-in is named after the option only when --plugin was given; the default library is
    // called "the plug-in" in messages.
    if (!plugin.file.empty()) inputs.push_back({o.has("--plugin") ? "--plugin" : "the plug-in", plugin.file});
    if (std::string program = programPath(); !program.empty())
        inputs.push_back({"the program corvane-host", program, true});
    for (std::string& library : loadedLibraries()) inputs.push_back({"a library the run loaded", library, true});
    return inputs;
}

// The channel counts the plug-in takes in and out alike.
std::vector<int> channelCountsTaken(AudioUnitInstance& unit) {
    UInt32 size = 0;
    std::vector<int> counts;
    // A plug-in that refuses either query yields an empty list, which channelRefusal takes as
    // nothing to add.
    if (unit.getPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, &size, nullptr) != 0)
        return counts;
    // The reported byte size becomes an entry count; any remainder is dropped.
    std::vector<AUChannelInfo> ios(size / sizeof(AUChannelInfo));
    if (unit.getProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, ios.data(), &size) != 0)
        return counts;
    for (const AUChannelInfo& io : ios)
        if (io.inChannels == io.outChannels && io.inChannels > 0) counts.push_back(io.inChannels);
    return counts;
}

// Why the plug-in cannot take `channels`: the counts it takes, when it says.
std::string channelRefusal(AudioUnitInstance& unit, int channels, const std::string& error) {
    std::vector<int> counts = channelCountsTaken(unit);
    // The prepare error is kept as it is when the plug-in lists nothing or does list this count,
    // since then the count is not the cause.
    if (counts.empty() || std::find(counts.begin(), counts.end(), channels) != counts.end()) return error;
    std::string list;
    for (size_t i = 0; i < counts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return "the input has " + std::to_string(channels) + " channels; the plug-in takes " + list;
}

// Applies the state, the preset and the parameter values, in that order.
void configure(AudioUnitInstance& unit, const cli::Invocation& o, const std::string& preset) {
    std::string error;
    // Each later step can override the one before, so the --set values, applied last, win.
    if (o.has("--state-in")) check(loadStateFile(unit, o.text("--state-in"), error), error);
    if (!preset.empty()) check(selectPreset(unit, preset, error), error);
    for (const std::string& assignment : o.texts("--set")) {
        // parse has refused any assignment without '=' or with an empty name, so eq is always
        // found here.
        size_t eq = assignment.find('=');
        check(setParameterText(unit, assignment.substr(0, eq), assignment.substr(eq + 1), error), error);
    }
    if (o.has("--bypass"))
        check(unit.set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(1)) == 0,
              "the plug-in refused to bypass");
}

void printReport(const RenderReport& report, int sampleRate, bool compensate, bool bypassed, const std::string& out) {
    // Bypass is tested first, so the note reports bypassing whether or not --no-compensate was
    // given.
    const char* compensation = bypassed      ? ", not trimmed: the plug-in was bypassed"
                               : compensate ? ", compensated"
                                            : ", not compensated";
    std::FILE* to = reportOutput();
    // Latency is converted to milliseconds at the source rate: 1024 samples at 48000 Hz prints
    // 21.33 ms.
    std::fprintf(to, "latency: %d samples (%.2f ms)%s\n", report.latencySamples,
                 1000.0 * report.latencySamples / sampleRate, compensation);
    const double seconds = double(report.framesWritten) / sampleRate;
    // Speed is audio seconds over wall seconds, so 10 s rendered in 0.5 s prints 20.0x. A wall
    // time of zero prints 0.0 instead of dividing.
    std::fprintf(to, "rendered %.2f s of audio in %.3f s (%.1fx real time, %.3f s of CPU) into %s\n", seconds,
                 report.seconds, report.seconds > 0 ? seconds / report.seconds : 0.0, report.cpuSeconds, out.c_str());
}

std::string demoPreset(AudioUnitInstance& unit) {
    std::vector<std::string> names = factoryPresetNames(unit);
    for (const std::string& n : names)
        if (n == kDemoPreset) return n;
    // Without the named preset, the second factory preset is used, or the only one, or none when
    // the list is empty: ["Init", "Warm"] gives "Warm".
    return names.size() > 1 ? names[1] : names.empty() ? "" : names[0];
}

// What to render: the source, where it goes.
struct Job {
    // Held by reference, so the source must outlive the job; render and demo keep theirs as locals
    // for the whole call.
    FrameSource& source;
    std::string out;
    bool demo;
    std::string note = ""; // a line the report gives about the input
};

// Plays the job's source through the plug-in into its output, after checking every file named.
int renderInto(const cli::Invocation& o, Job job) {
    FrameSource& source = job.source;
    const std::string& out = job.out;
    std::string error;
    // Loaded first: the file the loader took is one no output may replace.
    Plugin plugin = openPlugin(o);
    std::vector<NamedPath> outputs{{"--out", out}};
    if (o.has("--state-out")) outputs.push_back({"--state-out", o.text("--state-out")});
    // The inputs include the plug-in path found by openPlugin, so this check runs after loading
    // but before the unit is prepared or any output is created.
    error = checkPaths(inputsOf(o, plugin), outputs);
    check(error.empty(), error);
    const Container* container = containerFor(out);
    check(container != nullptr, "cannot write " + out + ": its extension names no type corvane-host writes (" +
                                    writtenExtensions() + ")");

    AudioUnitInstance& unit = *plugin.unit;
    // 512 applies when --block is absent; parse has already limited a given value to 1 through
    // 8192.
    const int block = int(o.whole("--block", 512));
    if (!prepare(unit, source.channels(), source.sampleRate(), block, error))
        throw Refused{channelRefusal(unit, source.channels(), error)};
    std::string preset = o.text("--preset");
    // An explicit --preset always wins in the demo; only an absent one falls back to demoPreset,
    // which may still give an empty name.
    if (job.demo && preset.empty()) preset = demoPreset(unit);
    if (job.demo && !o.has("--quiet"))
        std::fprintf(reportOutput(), "demo: a sung vowel through the preset \"%s\"\n", preset.c_str());
    configure(unit, o, preset);

    // Every output is created before rendering, so that none can fail after the audio is done.
    OutputFile audioFile(out);
    check(audioFile.create(error), error);
    std::unique_ptr<OutputFile> stateFile;
    if (o.has("--state-out")) {
        stateFile = std::make_unique<OutputFile>(o.text("--state-out"));
        check(stateFile->create(error), error);
    }
    RenderSettings settings;
    settings.block = block;
    settings.tailSeconds = o.real("--tail", 2.0);
    AudioFileWriter writer;
    // The writer is given the total frame count, from the source and the tail, before any audio is
    // rendered.
    check(writer.open(audioFile, *container, source.channels(), source.sampleRate(),
                      framesToWrite(source, settings.tailSeconds), error),
          error);

    settings.compensate = !o.has("--no-compensate");
    settings.bypassed = o.has("--bypass");
    RenderReport report;
    {
        // The progress line lives only in this block, so it is destroyed before any report line is
        // printed. settings.progress is cleared because its lambda refers to it.
        ProgressLine progress(!o.has("--quiet"), double(source.frames()) / source.sampleRate());
        settings.progress = [&progress](int64_t done, int64_t total) { progress.update(done, total); };
        const bool rendered = renderStream(unit, source, writer, settings, report, error);
        settings.progress = nullptr;
        check(rendered, error);
    }
    // The audio is finished and the state is saved into the created files before anything is
    // committed, so a failure at this point still throws before the commit.
    check(writer.finish(error), error);
    if (stateFile) check(saveStateFile(unit, *stateFile, error), error);
    // The report goes out before any output replaces its file: a report that cannot be written
    // fails the run (a closed pipe stops it) with every file as it was.
    if (!o.has("--quiet") && !job.note.empty()) std::fprintf(reportOutput(), "%s\n", job.note.c_str());
    if (!o.has("--quiet")) printReport(report, source.sampleRate(), settings.compensate, settings.bypassed, out);
    check(standardOutputWritten(error), error);
    // Both outputs are committed in one call; the state entry is null when --state-out was not
    // given.
    check(commitTogether({&audioFile, stateFile.get()}, error), error);
    return cli::kDone;
}

// ---- Commands ----------------------------------------------------------------------------------------

int render(const cli::Invocation& o) {
    AudioFileReader reader;
    std::string error;
    check(reader.open(o.text("--in"), o.has("--allow-truncated"), error), error);
    // The reader's note travels with the job, so it is printed above the report unless --quiet is
    // given.
    return renderInto(o, {reader, o.text("--out"), false, reader.note()});
}

// There is no --in: the source is a sung vowel made in memory, and the job is marked as a demo so
// that renderInto picks a preset and announces it.
int demo(const cli::Invocation& o) {
    const Audio vowel = makeSungVowel();
    MemorySource source(vowel);
    return renderInto(o, {source, o.has("--out") ? o.text("--out") : kDemoOut, true});
}

int presets(const cli::Invocation& o) {
    Plugin plugin = openPlugin(o);
    std::vector<std::string> names = factoryPresetNames(*plugin.unit);
    // Each preset is listed with its position, counting from 0, right-aligned in two columns.
    for (size_t i = 0; i < names.size(); ++i) std::fprintf(reportOutput(), "%2zu  %s\n", i, names[i].c_str());
    return cli::kDone;
}

int params(const cli::Invocation& o) {
    Plugin plugin = openPlugin(o);
    for (const ParameterDescription& p : describeParameters(*plugin.unit)) {
        // The default is shown with its unit when the parameter has one, as "50 %" for the default
        // "50" and the unit "%".
        std::string fallback = p.defaultText + (p.unit.empty() ? "" : " " + p.unit);
        std::fprintf(reportOutput(), "%-14s %-36s default %s\n", p.name.c_str(), p.range().c_str(),
                     fallback.c_str());
    }
    return cli::kDone;
}

int snapshot(const cli::Invocation& o) {
    SnapshotSettings settings;
    settings.out = o.text("--out");
    // Scale 1 and one tick apply when the options are absent; parse has already held given values
    // within the snapshot limits.
    settings.scale = o.real("--scale", 1.0);
    settings.ticks = int(o.whole("--ticks", 1));
    settings.script = o.text("--script");
    settings.gestureLog = o.text("--gesture-log");
    Plugin plugin = openPlugin(o);
    // Inputs are listed only after the plug-in is loaded, because inputsOf includes the loaded
    // library and the libraries loaded with it.
    settings.inputs = inputsOf(o, plugin);
    std::string error;
    check(runSnapshot(*plugin.unit, settings, error), error);
    return cli::kDone;
}

const cli::Table& table() {
    using cli::Value;
    // Built once, on first use. Every option a Command row names must match an Option row exactly,
    // because synopsis and commandHelp look the names up without a check.
    static const cli::Table t{
        "corvane-host",
        {
            {"--in", Value::text, "FILE", "the audio file to play: WAV (also extensible), AIFF, FLAC, Ogg or another "
                                          "type libsndfile reads; mono or stereo"},
            {"--out", Value::text, "FILE", "where the result goes, replaced only once it is complete; for audio the "
                                           "extension chooses the type: .wav (32-bit float), .w64, .caf, .aif, .aiff, "
                                           ".flac (24-bit), .ogg, .oga (Vorbis); snapshot writes a PNG picture"},
            {"--block", Value::whole, "N", "frames per host block (default 512)", 1, 8192},
            {"--preset", Value::text, "NAME|INDEX", "a factory preset, by name or number (see corvane-host presets)"},
            {"--set", Value::assignment, "NAME=VALUE",
             "a parameter in its own unit: Pitch=7, Wet=50%, Engine=I1 (see corvane-host params)", 0, 0, nullptr, true},
            {"--state-in", Value::text, "FILE", "a state file to load before the preset and the values"},
            {"--state-out", Value::text, "FILE", "where to save the plug-in's state after rendering"},
            {"--bypass", Value::none, nullptr, "bypass the plug-in: the input comes out as it went in"},
            {"--tail", Value::real, "SECONDS", "seconds rendered after the end of the input (default 2)", 0, 600},
            {"--no-compensate", Value::none, nullptr, "keep the plug-in's delay at the start instead of trimming it"},
            {"--allow-truncated", Value::none, nullptr, "render an input cut short or damaged (it ends before its header "
                                                        "says, an Ogg stream before its last page, a damaged Ogg page "
                                                        "or FLAC frame), as far as it decodes"},
            {"--quiet", Value::none, nullptr, "print nothing but errors: no report, no progress line"},
            {"--entry", Value::choice, "ac|cm", "open the plug-in through its AudioComponent factory (ac, the "
                                                "default) or its Component Manager entry (cm)", 0, 0, "ac|cm"},
            {"--plugin", Value::text, "PATH", "the plug-in library (default: lib/Corvane.so beside this program's "
                                              "folder)"},
            {"--scale", Value::real, "S", "the host's view is S times the editor's default size (default 1); the "
                                          "editor takes the largest of its sizes that fits, centred",
             kMinSnapshotScale, kMaxSnapshotScale},
            {"--ticks", Value::whole, "N", "timer ticks (1/60 s each) before the script (default 1)", 0,
             kMaxSnapshotTicks},
            {"--script", Value::text, "FILE", "an interaction script played before the picture is taken: move, leave, "
                                              "down, drag, up, wheel, key, tick, set, expect-param, resize, close, "
                                              "open, snapshot, fresh-snapshot, play, mark (see the README)"},
            {"--gesture-log", Value::text, "FILE", "where to write the editor's gesture notifications as the host "
                                                   "received them: begin, change (with the value) and end lines, "
                                                   "and a link line for each link the editor opened (a snapshot "
                                                   "starts no browser)"},
        },
        {
            {"render", "plays an audio file through the plug-in and writes the result", {"--in", "--out"},
             {"--block", "--preset", "--set", "--state-in", "--state-out", "--bypass", "--tail", "--no-compensate",
              "--allow-truncated", "--quiet", "--entry", "--plugin"},
             render},
            {"demo", "renders a built-in sung vowel through a factory preset", {},
             {"--out", "--block", "--preset", "--set", "--state-in", "--state-out", "--bypass", "--tail",
              "--no-compensate", "--quiet", "--entry", "--plugin"},
             demo},
            {"presets", "lists the factory presets", {}, {"--entry", "--plugin"}, presets},
            {"params", "lists the parameters with their range, default and unit", {}, {"--entry", "--plugin"}, params},
            {"snapshot", "opens the plug-in's editor in a host window offscreen and saves what it shows as PNG",
             {"--out"}, {"--scale", "--ticks", "--script", "--gesture-log", "--entry", "--plugin"}, snapshot},
        },
        "'corvane-host COMMAND --help' tells a command's options.\n"
        "exit status: 0 done, 1 bad input or refused, 2 usage error\n",
    };
    return t;
}

// Standard output is flushed before the status is known: a listing or help that could not be
// written is a failure too.
int endStatus(int status) {
    std::string error;
    // The status stands when the flush succeeds. Otherwise a success becomes a refusal, while a
    // usage or refusal status is kept.
    if (standardOutputWritten(error)) return status;
    std::fprintf(stderr, "corvane-host: %s\n", error.c_str());
    return status == cli::kDone ? cli::kRefused : status;
}

} // namespace

int runCorvaneHost(int argc, const char* const* argv) {
    // Installed first, before anything can create a temporary output file.
    removeTemporaryFilesOnSignals();
    const ReportStream reportStream; // what the plug-in prints goes to standard error
    try {
        cli::Parsed parsed = cli::parse(table(), argc, argv);
        if (parsed.outcome == cli::Parsed::help) {
            // Help goes to the report output, not stderr, and still ends with status 1 when it
            // cannot be written.
            std::fputs(parsed.message.c_str(), reportOutput());
            return endStatus(cli::kDone);
        }
        if (parsed.outcome == cli::Parsed::usageError) {
            std::fprintf(stderr, "corvane-host: %s\n", parsed.message.c_str());
            return endStatus(cli::kUsage);
        }
        // A command's own status also passes through endStatus, so a listing cut short by a closed
        // pipe ends as a refusal.
        return endStatus(parsed.invocation.command->run(parsed.invocation));
    } catch (const Refused& r) {
        std::fprintf(stderr, "corvane-host: %s\n", r.message.c_str());
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in parsing or in a command ends like a refusal, with its
        // own fixed line.
        std::fputs("corvane-host: out of memory\n", stderr);
    }
    // Both caught failures end with status 1; endStatus still flushes whatever the command had
    // printed before it stopped.
    return endStatus(cli::kRefused);
}

} // namespace host
