#pragma once
// Running corvane-host as a user runs it, and making the audio files it is run on.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::testutil {

struct Outcome {
    int status = -1; // the exit status; -1 when stopped by a signal
    int signal = 0;  // the signal that stopped it
    std::string out, err;
};

struct RunOptions {
    bool testPlugin = true;    // --plugin TestAUPlug, else the plug-in installed beside the program (Corvane)
    long fileSizeLimit = -1;   // bytes any one file may grow to (a nearly full disk); -1: none
    bool terminal = false;     // standard error is a terminal
    const char* standardOutput = nullptr; // a file standard output goes to instead of a pipe
    bool closedStandardOutput = false;    // standard output is a pipe whose reading end is closed
    const char* program = nullptr;        // run: another copy of corvane-host (installCopy) instead of the built one
    const char* libraryPath = nullptr;    // LD_LIBRARY_PATH: where a plug-in named without a folder is looked for
    const char* standardError = nullptr;  // a file standard error goes to instead of a pipe (Outcome::err stays empty)
    const char* heldOpen = nullptr;       // a file the run is started holding open as kHeldDescriptor (a shell's 9<F)
    const char* workingFolder = nullptr;  // the folder the run starts in, instead of the test's
};

constexpr int kHeldDescriptor = 9;

// Runs corvane-host with `arguments` (no shell: each is one argument) and waits for it.
Outcome run(const std::vector<std::string>& arguments, const RunOptions& options = {});

// corvane-host run in a child of this process, so that the test can set its hooks there first:
// `prepare` runs in the child before it.
Outcome runForked(const std::vector<std::string>& arguments, const std::function<void()>& prepare,
                  const RunOptions& options = {});

// `arguments` followed by `more`.
std::vector<std::string> plus(std::vector<std::string> arguments, const std::vector<std::string>& more);

// Starts corvane-host and returns at once; standard output and error go to /dev/null.
pid_t start(const std::vector<std::string>& arguments);
// The same, run in a child of this process after `prepare` (as runForked).
pid_t startForked(const std::vector<std::string>& arguments, const std::function<void()>& prepare);

// The names of the files in `folder`, hidden ones too, in no order.
std::vector<std::string> namesIn(const std::string& folder);
// The same, sorted.
std::vector<std::string> sortedNamesIn(const std::string& folder);
// Each file in `folder` and those in its folders, with what a write or a replacement changes: its
// inode, size and time of change.
std::vector<std::string> filesUnder(const std::string& folder);

// What earlier renders left in the files a test's run replaces.
inline const std::string kOldAudio = "the audio of an earlier render";
inline const std::string kOldState = "the state of an earlier render";

// A folder of its own for a test, removed with everything in it.
class Folder {
public:
    Folder();
    ~Folder();
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The names of the files in the folder, hidden ones too.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// Installs a copy of corvane-host in `folder` (bin/corvane-host) with the test plug-in beside it
// as the one it loads when no --plugin is given (lib/Corvane.so); the program's path.
std::string installCopy(const std::string& folder);

// Audio as libsndfile moves it: interleaved.
struct Sound {
    int channels = 1;
    int sampleRate = 48000;
    std::vector<float> samples;
    size_t frames() const { return samples.size() / size_t(channels); }
    float at(size_t frame, int channel) const { return samples[frame * size_t(channels) + size_t(channel)]; }
};

// A deterministic test signal below full scale, different in every channel.
Sound makeSound(int channels, size_t frames, int sampleRate = 48000);
// Writes `sound` in libsndfile's `format` (major | subtype), a compressed one at `quality` (0 to 1,
// libsndfile's setting; below 0 its default); false when libsndfile refuses it.
bool writeSound(const std::string& path, const Sound& sound, int format, double quality = -1);
// Reads a whole file; `format` gets libsndfile's format of it. False when it cannot be read.
bool readSound(const std::string& path, Sound& sound, int* format = nullptr);
// What libsndfile decodes of `path`, frame by frame to its end, and the length it claims.
Sound decodedByLibsndfile(const std::string& path, int64_t* claimed = nullptr);
// Expects `out` to hold `frames` frames of `in`, each sample within `tolerance`.
void expectSameSound(const Sound& out, const Sound& in, size_t frames, float tolerance, const std::string& why);

// What corvane-host says, as its last line, of an input refused as cut or damaged.
std::string truncatedSays(const std::string& path, const std::string& why);
std::string damagedSays(const std::string& path, const std::string& why);

// Renders `in` bypassed with no tail: the output must hold exactly what the input holds.
Outcome passThrough(const std::string& in, const std::string& out, const std::vector<std::string>& more = {});

} // namespace host::testutil
