// How a run's outputs replace their files: only after its report is out, one whole pair at a time
// when runs write the same files at once, through the folder they were begun in, and with a word
// for each file already replaced when a later one is refused. corvane-host runs in children of
// the test that act at chosen steps of their commit, so no test waits on a clock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "hostrun.h"
#include "tools/host/outputfile.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;

const std::string kOldAudio = "the audio of an earlier render";
const std::string kOldState = "the state of an earlier render";

std::vector<std::string> sortedNamesIn(const std::string& folder) {
    std::vector<std::string> names = testutil::namesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool writeInput(const std::string& path) {
    return testutil::writeSound(path, testutil::makeSound(1, 1000), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// ---- The report ------------------------------------------------------------------------------------

// The report is written before any output replaces its file: standard output that cannot take it
// fails the run, or a closed pipe stops it, with every file as it was.
TEST(Commit, AReportThatCannotBeWrittenReplacesNothing) {
    Folder dir;
    ASSERT_TRUE(writeInput(dir / "in.wav"));
    const std::vector<std::string> render{"render", "--in", dir / "in.wav", "--out", dir / "out.wav",
                                          "--state-out", dir / "state.plist"};
    struct Row {
        const char* why;
        testutil::RunOptions options;
        int status, signal;
        std::string err;
    };
    const Row rows[] = {
        {"a full disk", {.standardOutput = "/dev/full"}, 1, 0,
         "corvane-host: cannot write to standard output (No space left on device)\n"},
        {"a closed pipe", {.closedStandardOutput = true}, -1, SIGPIPE, ""},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "out.wav", kOldAudio);
        testutil::writeBytes(dir / "state.plist", kOldState);
        const Outcome o = testutil::run(render, r.options);
        EXPECT_EQ(o.status, r.status) << r.why;
        EXPECT_EQ(o.signal, r.signal) << r.why;
        EXPECT_EQ(o.err, r.err) << r.why;
        EXPECT_EQ(testutil::readBytes(dir / "out.wav"), kOldAudio) << r.why;
        EXPECT_EQ(testutil::readBytes(dir / "state.plist"), kOldState) << r.why;
        EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"})) << r.why;
    }
    // A quiet run writes nothing there, so nothing can fail it.
    const Outcome quiet = testutil::run(testutil::plus(render, {"--quiet"}), {.standardOutput = "/dev/full"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_NE(testutil::readBytes(dir / "out.wav"), kOldAudio);
    EXPECT_NE(testutil::readBytes(dir / "state.plist"), kOldState);
}

// ---- Two outputs, the second refused -------------------------------------------------------------

std::string blockedState; // made a folder with a file in it just before its rename

void blockTheStateAtItsRename(const char* step, size_t index) {
    if (std::strcmp(step, "rename") != 0 || index != 1) return;
    unlink(blockedState.c_str());
    mkdir(blockedState.c_str(), 0755);
    testutil::writeBytes(blockedState + "/kept", "x");
}

// rename(2) cannot put a file over a folder (EISDIR): the audio is already replaced by then, and
// the error says so.
TEST(Commit, ASecondOutputRefusedAfterTheFirstWasReplacedSaysSo) {
    Folder dir;
    ASSERT_TRUE(writeInput(dir / "in.wav"));
    const std::string out = dir / "out.wav", state = dir / "state.plist";
    testutil::writeBytes(out, kOldAudio);
    testutil::writeBytes(state, kOldState);
    blockedState = state;
    const Outcome o = testutil::runForked(
        {"render", "--in", dir / "in.wav", "--out", out, "--state-out", state, "--tail", "0", "--quiet"},
        [] { setCommitStepHook(blockTheStateAtItsRename); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "corvane-host: cannot write " + state + ": cannot replace it (Is a directory); replaced all the "
                     "same: " + out + "\n");
    testutil::Sound sound;
    ASSERT_TRUE(testutil::readSound(out, sound)) << "the audio was replaced";
    EXPECT_EQ(sound.frames(), 1000u);
    EXPECT_EQ(sortedNamesIn(state), std::vector<std::string>{"kept"});
    EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"}))
        << "no temporary file left";
}

// ---- The folder moved during the render ----------------------------------------------------------

struct Move {
    std::string from, to;
    bool blockTarget; // a folder with a file in it put where the output goes
    bool stop;        // the run is stopped after the move
};
Move move;

void moveTheFolderAtTheFirstFlush(const char* step, size_t index) {
    if (std::strcmp(step, "flush") != 0 || index != 0) return;
    rename(move.from.c_str(), move.to.c_str());
    if (move.blockTarget) {
        mkdir((move.to + "/out.wav").c_str(), 0755);
        testutil::writeBytes(move.to + "/out.wav/kept", "x");
    }
    if (move.stop) raise(SIGTERM);
}

// The folder is held from the start: the output follows it, and its temporary files go with the
// run whatever ends it.
TEST(Commit, AnOutputFolderMovedDuringTheRenderKeepsNoTemporaryFile) {
    struct Row {
        const char* why;
        bool blockTarget, stop;
        int status, signal;
        std::vector<std::string> left; // in the moved folder
    };
    const Row rows[] = {
        {"committed", false, false, 0, 0, {"out.wav", "state.plist"}},
        {"refused", true, false, 1, 0, {"out.wav"}},
        {"stopped", false, true, -1, SIGTERM, {}},
    };
    for (const Row& r : rows) {
        Folder dir;
        ASSERT_TRUE(writeInput(dir / "in.wav"));
        ASSERT_EQ(mkdir((dir / "take").c_str(), 0755), 0);
        move = {dir / "take", dir / "moved", r.blockTarget, r.stop};
        const Outcome o = testutil::runForked({"render", "--in", dir / "in.wav", "--out", dir / "take/out.wav",
                                               "--state-out", dir / "take/state.plist", "--tail", "0", "--quiet"},
                                              [] { setCommitStepHook(moveTheFolderAtTheFirstFlush); });
        EXPECT_EQ(o.status, r.status) << r.why << ": " << o.err;
        EXPECT_EQ(o.signal, r.signal) << r.why;
        EXPECT_EQ(sortedNamesIn(dir / "moved"), r.left) << r.why;
        EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"in.wav", "moved"})) << r.why;
        testutil::Sound sound;
        if (r.status == 0) {
            ASSERT_TRUE(testutil::readSound(dir / "moved/out.wav", sound)) << r.why;
            EXPECT_EQ(sound.frames(), 1000u);
        }
    }
}

// ---- Runs writing the same outputs at once ---------------------------------------------------------

size_t firstStopsAt = 0; // the first run stops itself (SIGSTOP) before this rename, once
int stepsPipe = -1;      // where the second run tells its steps: 'w' it waits for a lock, 'r' its first rename

void stopOnce(const char* step, size_t index) {
    static bool stopped = false;
    if (stopped || std::strcmp(step, "rename") != 0 || index != firstStopsAt) return;
    stopped = true;
    raise(SIGSTOP);
}

void tellSteps(const char* step, size_t index) {
    const char letter = std::strcmp(step, "wait") == 0 ? 'w' : std::strcmp(step, "rename") == 0 && index == 0 ? 'r' : 0;
    if (letter != 0 && write(stepsPipe, &letter, 1) != 1) _exit(3);
}

// A first run is stopped inside its commit; a second run writing the same two files must wait
// for it and then commit its own pair whole: never the audio of one with the state of the other.
TEST(Commit, RunsWritingTheSameOutputsAtOnceCommitOneWholePairAfterTheOther) {
    Folder dir;
    ASSERT_TRUE(writeInput(dir / "in.wav"));
    auto render = [&](const char* gain, const std::string& out, const std::string& state) {
        return std::vector<std::string>{"render", "--in",         dir / "in.wav", "--out", out, "--state-out",
                                        state,    "--set",        std::string("Gain=") + gain, "--tail", "0",
                                        "--quiet"};
    };
    // Each run's pair alone, to compare: renders give the same bytes every time.
    ASSERT_EQ(testutil::run(render("-6", dir / "first.wav", dir / "first.plist")).status, 0);
    ASSERT_EQ(testutil::run(render("6", dir / "second.wav", dir / "second.plist")).status, 0);
    const std::string secondAudio = testutil::readBytes(dir / "second.wav");
    const std::string secondState = testutil::readBytes(dir / "second.plist");
    ASSERT_NE(testutil::readBytes(dir / "first.wav"), secondAudio);
    ASSERT_NE(testutil::readBytes(dir / "first.plist"), secondState);

    struct Row {
        const char* why;
        bool filesExist;
        size_t firstStopsAt;
    };
    const Row rows[] = {
        {"stopped before its first rename", true, 0},
        {"stopped between its renames", true, 1},
        {"stopped between its renames, the files new", false, 1},
    };
    const std::string out = dir / "out.wav", state = dir / "state.plist";
    for (const Row& r : rows) {
        unlink(out.c_str());
        unlink(state.c_str());
        if (r.filesExist) {
            testutil::writeBytes(out, kOldAudio);
            testutil::writeBytes(state, kOldState);
        }
        firstStopsAt = r.firstStopsAt;
        const pid_t first = testutil::startForked(render("-6", out, state), [] { setCommitStepHook(stopOnce); });
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
        ASSERT_TRUE(WIFSTOPPED(status)) << r.why;

        int steps[2];
        ASSERT_EQ(pipe(steps), 0);
        stepsPipe = steps[1];
        const pid_t second = testutil::startForked(render("6", out, state), [] { setCommitStepHook(tellSteps); });
        close(steps[1]);
        char seen[2] = {0, 0};
        EXPECT_EQ(read(steps[0], &seen[0], 1), 1) << r.why;
        EXPECT_EQ(seen[0], 'w') << r.why << ": the second run waits for the first";
        kill(first, SIGCONT);
        ASSERT_EQ(waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.why << ": the first run " << status;
        ASSERT_EQ(waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.why << ": the second run " << status;
        EXPECT_EQ(read(steps[0], &seen[1], 1), seen[0] == 'w' ? 1 : 0) << r.why;
        close(steps[0]);

        EXPECT_TRUE(testutil::readBytes(out) == secondAudio) << r.why << ": the second run's audio";
        EXPECT_TRUE(testutil::readBytes(state) == secondState) << r.why << ": the second run's state";
        EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"first.plist", "first.wav", "in.wav", "out.wav",
                                                                      "second.plist", "second.wav", "state.plist"}))
            << r.why;
    }
}

} // namespace
} // namespace host
