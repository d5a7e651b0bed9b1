// How a run's outputs replace their files: only after its report is out, one whole pair at a time
// when runs write the same files at once, through the folder they were begun in, and none when one
// cannot be replaced (its folder removed or read-only, its name taken, its rename refused).
// corvane-host runs in children of the test that act at chosen steps of their commit, so no test
// waits on a clock.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hostrun.h"
#include "tools/host/outputfile.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::sortedNamesIn;

constexpr uid_t kNobody = 65534; // a user whom read-only folders stop, for a test run as root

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
        testutil::writeBytes(dir / "out.wav", testutil::kOldAudio);
        testutil::writeBytes(dir / "state.plist", testutil::kOldState);
        const Outcome o = testutil::run(render, r.options);
        EXPECT_EQ(o.status, r.status) << r.why;
        EXPECT_EQ(o.signal, r.signal) << r.why;
        EXPECT_EQ(o.err, r.err) << r.why;
        EXPECT_EQ(testutil::readBytes(dir / "out.wav"), testutil::kOldAudio) << r.why;
        EXPECT_EQ(testutil::readBytes(dir / "state.plist"), testutil::kOldState) << r.why;
        EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"})) << r.why;
    }
    // A quiet run writes nothing there, so nothing can fail it.
    const Outcome quiet = testutil::run(testutil::plus(render, {"--quiet"}), {.standardOutput = "/dev/full"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_NE(testutil::readBytes(dir / "out.wav"), testutil::kOldAudio);
    EXPECT_NE(testutil::readBytes(dir / "state.plist"), testutil::kOldState);
}

// ---- A target that cannot be replaced at the commit ---------------------------------------------
//
// The run writes audio/out.wav and state/out.plist from the test's folder; a hook changes what is
// there at one of the renames.

// What is at `path`, in words.
std::string whatIsAt(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (!S_ISREG(st.st_mode)) return "something else";
    const std::string bytes = testutil::readBytes(path);
    if (bytes == testutil::kOldAudio) return "the old audio";
    if (bytes == testutil::kOldState) return "the old state";
    testutil::Sound sound;
    if (testutil::readSound(path, sound) && sound.frames() == 1000) return "the new audio";
    return bytes.rfind("<?xml", 0) == 0 ? "the new state" : "something else";
}

// Each file in `folder` and what it holds, sorted; a temporary file's random letters as XXXXXX.
std::vector<std::string> heldIn(const std::string& folder) {
    const std::string mark = ".corvane-";
    std::vector<std::string> held;
    for (std::string name : testutil::namesIn(folder)) {
        const std::string what = whatIsAt(folder + "/" + name);
        if (const size_t at = name.find(mark); at != std::string::npos)
            name.replace(at + mark.size(), std::string::npos, "XXXXXX");
        held.push_back(name + ": " + what);
    }
    std::sort(held.begin(), held.end());
    return held;
}

void makeAFolderOf(const char* path) {
    unlink(path);
    mkdir(path, 0755);
}
void stateBecomesAFolder() { makeAFolderOf("state/out.plist"); }
void stateBecomesAPipe() {
    unlink("state/out.plist");
    mkfifo("state/out.plist", 0644);
}
void stateFolderBecomesReadOnly() { chmod("state", 0555); }
void bothBecomeFolders() {
    makeAFolderOf("state/out.plist");
    makeAFolderOf("audio/out.wav");
}
// Notes what the audio's folder holds under a temporary file's name: by the second rename, the
// audio's temporary file took its place, so that is the old audio kept aside.
void noteWhatIsAside() {
    for (const std::string& name : testutil::namesIn("audio"))
        if (name.find(".corvane-") != std::string::npos)
            testutil::writeBytes("noted", testutil::readBytes("audio/" + name));
}

struct Obstruction {
    size_t atRename;
    void (*act)();
    bool asAnotherUser; // read-only folders do not stop root
} obstruction;
std::string runIn; // the folder the run is started in

void obstructAtRename(const char* step, size_t index) {
    if (std::strcmp(step, "rename") == 0 && index == obstruction.atRename) obstruction.act();
}

// Just before the first rename every target is checked, and a rename refused after the first
// gives the audio back what it held: exit 1, one line, both files as they were. The old audio is
// kept aside until the last rename, and not after.
TEST(Commit, ATargetThatCannotBeReplacedAtTheCommitLeavesBothAsTheyWere) {
    struct Row {
        const char* why;
        Obstruction obstruction;
        bool audioExists;
        int status;
        std::string err;
        std::vector<std::string> audio, state, noted; // what the folders hold after, what was noted
    };
    const std::vector<std::string> oldAudio{"out.wav: the old audio"};
    const std::vector<std::string> stateFolder{"out.plist: a folder"};
    const std::string isADirectory = "corvane-host: cannot write state/out.plist: cannot replace it (Is a directory); ";
    const Row rows[] = {
        {"the state made a folder before the first rename", {0, stateBecomesAFolder, false}, true, 1,
         "corvane-host: cannot write state/out.plist: it is a folder; no file was replaced\n", oldAudio, stateFolder,
         {}},
        {"the state made a pipe before the first rename", {0, stateBecomesAPipe, false}, true, 1,
         "corvane-host: cannot write state/out.plist: it is not a regular file; no file was replaced\n", oldAudio,
         {"out.plist: a pipe"}, {}},
        // The temporary file cannot be removed from a folder we may no longer write.
        {"the state's folder made read-only before the first rename", {0, stateFolderBecomesReadOnly, true}, true, 1,
         "corvane-host: cannot write state/out.plist: its folder may not be written (Permission denied); no file was "
         "replaced\n",
         oldAudio, {".out.plist.corvane-XXXXXX: the new state", "out.plist: the old state"}, {}},
        {"the state refused at its rename", {1, stateBecomesAFolder, false}, true, 1,
         isADirectory + "no file was replaced\n", oldAudio, stateFolder, {}},
        {"the state refused at its rename, the audio new", {1, stateBecomesAFolder, false}, false, 1,
         isADirectory + "no file was replaced\n", {}, stateFolder, {}},
        // The old audio cannot take its name back: it keeps the name it was kept under.
        {"the state refused at its rename, the audio's name taken meanwhile", {1, bothBecomeFolders, false}, true, 1,
         isADirectory + "replaced all the same: audio/out.wav\n",
         {".out.wav.corvane-XXXXXX: the old audio", "out.wav: a folder"}, stateFolder, {}},
        {"nothing in the way", {1, noteWhatIsAside, false}, true, 0, "", {"out.wav: the new audio"},
         {"out.plist: the new state"}, {"noted: the old audio"}},
    };
    for (const Row& r : rows) {
        Folder dir;
        ASSERT_TRUE(writeInput(dir / "in.wav"));
        for (const char* sub : {"audio", "state"}) ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
        if (r.audioExists) testutil::writeBytes(dir / "audio/out.wav", testutil::kOldAudio);
        testutil::writeBytes(dir / "state/out.plist", testutil::kOldState);
        runIn = dir / ".";
        const bool drop = r.obstruction.asAnotherUser && geteuid() == 0;
        if (drop) {
            for (const char* name : {".", "in.wav", "audio", "audio/out.wav", "state", "state/out.plist"})
                ASSERT_EQ(chown((dir / name).c_str(), kNobody, kNobody), 0) << name;
        }
        obstruction = r.obstruction;
        const Outcome o = testutil::runForked(
            {"render", "--in", "in.wav", "--out", "audio/out.wav", "--state-out", "state/out.plist", "--tail", "0",
             "--quiet"},
            [drop] {
                if (chdir(runIn.c_str()) != 0 ||
                    (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)))
                    _exit(125);
                setCommitStepHook(obstructAtRename);
            });
        EXPECT_EQ(o.status, r.status) << r.why << ": " << o.err;
        EXPECT_EQ(o.err, r.err) << r.why;
        EXPECT_EQ(heldIn(dir / "audio"), r.audio) << r.why;
        EXPECT_EQ(heldIn(dir / "state"), r.state) << r.why;
        std::vector<std::string> noted;
        if (whatIsAt(dir / "noted") != "nothing") noted.push_back("noted: " + whatIsAt(dir / "noted"));
        EXPECT_EQ(noted, r.noted) << r.why;
    }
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

// ---- A folder removed during the render ------------------------------------------------------------

std::string removedFolder;

void removeTheFolderAtTheFirstFlush(const char* step, size_t index) {
    if (std::strcmp(step, "flush") == 0 && index == 0) std::system(("rm -rf '" + removedFolder + "'").c_str());
}

// The output whose folder is gone could not take its file: no file is replaced, neither that
// one nor an output whose folder is still there (the audio was replaced before the state's
// rename failed).
TEST(Commit, AnOutputFolderRemovedDuringTheRenderReplacesNothing) {
    struct Row {
        const char* removed; // the folder removed
        const char* named; // the output the error names
        const char *kept, *keptFile; // the other folder, and its file
        const std::string& keptBytes; // what its file holds
    };
    const Row rows[] = {
        {"state", "state/out.plist", "audio", "out.wav", testutil::kOldAudio},
        {"audio", "audio/out.wav", "state", "out.plist", testutil::kOldState},
    };
    for (const Row& r : rows) {
        Folder dir;
        ASSERT_TRUE(writeInput(dir / "in.wav"));
        for (const char* sub : {"audio", "state"}) ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
        testutil::writeBytes(dir / "audio/out.wav", testutil::kOldAudio);
        testutil::writeBytes(dir / "state/out.plist", testutil::kOldState);
        removedFolder = dir / r.removed;
        const Outcome o = testutil::runForked({"render", "--in", dir / "in.wav", "--out", dir / "audio/out.wav",
                                               "--state-out", dir / "state/out.plist", "--tail", "0", "--quiet"},
                                              [] { setCommitStepHook(removeTheFolderAtTheFirstFlush); });
        EXPECT_EQ(o.status, 1) << r.removed;
        EXPECT_EQ(o.err, "corvane-host: cannot write " + (dir / r.named) +
                             ": its folder was removed during the run; no file was replaced\n")
            << r.removed;
        std::vector<std::string> left{r.kept, "in.wav"};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(sortedNamesIn(dir / "."), left) << r.removed;
        EXPECT_TRUE(testutil::readBytes(dir / r.kept + "/" + r.keptFile) == r.keptBytes)
            << r.removed << ": the file whose folder is there is the earlier one";
        EXPECT_EQ(sortedNamesIn(dir / r.kept), std::vector<std::string>{r.keptFile})
            << r.removed << ": no temporary file left";
    }
}

// ---- Runs writing the same outputs at once ---------------------------------------------------------
//
// Each run tells the steps of its commit through a pipe, one letter each: 'w' when it is about to
// wait for another run's lock on the first output, '0' and '1' before each rename. It stops
// itself (SIGSTOP) after telling the steps it was given, once each, so that the test sets the
// interleaving: it only ever waits for a letter from a run that is not stopped. A run that got
// its lock may find another to wait for (the file it waited on was replaced meanwhile): waits
// after the first are not counted.

int stepsPipe = -1;
std::string stopLetters; // the letters of the steps to stop at

void tellAndStop(const char* step, size_t index) {
    const char letter = std::strcmp(step, "wait") == 0 ? 'w' : std::strcmp(step, "rename") == 0 ? char('0' + index) : 0;
    if (letter == 0) return;
    if (write(stepsPipe, &letter, 1) != 1) _exit(3);
    static std::string stopped;
    if (stopLetters.find(letter) == std::string::npos || stopped.find(letter) != std::string::npos) return;
    stopped += letter;
    raise(SIGSTOP);
}

std::string withoutWaits(std::string steps) {
    steps.erase(std::remove(steps.begin(), steps.end(), 'w'), steps.end());
    return steps;
}

class CommittingRun {
public:
    CommittingRun(const std::vector<std::string>& arguments, const std::string& stops) : stops_(stops) {
        int steps[2];
        EXPECT_EQ(pipe(steps), 0);
        stepsPipe = steps[1];
        stopLetters = stops;
        pid_ = testutil::startForked(arguments, [] { setCommitStepHook(tellAndStop); });
        close(steps[1]);
        steps_ = steps[0];
    }
    // A run the test leaves (an assertion failed) is ended, so that nothing waits on it.
    ~CommittingRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(steps_);
    }
    CommittingRun(const CommittingRun&) = delete;
    CommittingRun& operator=(const CommittingRun&) = delete;

    // The next step the run tells (0 once it ended); when it is one to stop at, the run has stopped.
    char next() {
        char letter = 0;
        if (stopped_ || read(steps_, &letter, 1) != 1) return 0;
        if (stops_.find(letter) != std::string::npos && toldStops_.find(letter) == std::string::npos) {
            toldStops_ += letter;
            int status = 0;
            stopped_ = waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
        }
        return letter;
    }
    // The steps it tells up to `letter`, at which it stops (waits aside).
    std::string stepsTo(char letter) {
        std::string told;
        for (char c = next(); c != 0 && (told += c, c != letter);) c = next();
        return withoutWaits(told);
    }
    void resume() {
        stopped_ = false;
        kill(pid_, SIGCONT);
    }
    // Whether its remaining steps are `steps` (waits aside) and it ends with status 0.
    ::testing::AssertionResult endsAfter(const std::string& steps) {
        std::string told;
        for (char c = next(); c != 0; c = next()) told += c;
        int raw = 0;
        waitpid(pid_, &raw, 0);
        pid_ = -1;
        told = withoutWaits(told);
        if (told == steps && WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "its last steps '" << told << "', its end " << raw;
    }

private:
    pid_t pid_ = -1;
    int steps_ = -1;
    std::string stops_, toldStops_;
    bool stopped_ = false;
};

// Three runs' renders to the shared outputs, and each run's pair rendered alone to compare
// (renders give the same bytes every time), once for every test.
struct SharedOutputs {
    Folder dir;
    const std::string out = dir / "out.wav", state = dir / "state.plist";

    struct Pair {
        std::string audio, state;
    };
    static const std::vector<Pair>& alone() {
        static const std::vector<Pair> pairs = [] {
            SharedOutputs elsewhere;
            std::vector<Pair> made;
            for (int run = 0; run < 3; ++run) {
                const std::string to = elsewhere.dir / "alone";
                EXPECT_EQ(testutil::runForked(elsewhere.render(run, to + ".wav", to + ".plist"), [] {}).status, 0);
                made.push_back({testutil::readBytes(to + ".wav"), testutil::readBytes(to + ".plist")});
            }
            return made;
        }();
        return pairs;
    }

    SharedOutputs() { EXPECT_TRUE(writeInput(dir / "in.wav")); }
    std::vector<std::string> render(int run, const std::string& to, const std::string& stateTo) const {
        const char* gains[] = {"-6", "6", "0"};
        return {"render", "--in", dir / "in.wav", "--out", to, "--state-out", stateTo, "--set",
                std::string("Gain=") + gains[run], "--tail", "0", "--quiet"};
    }
    std::vector<std::string> render(int run) const { return render(run, out, state); }
    void reset(bool filesExist) const {
        unlink(out.c_str());
        unlink(state.c_str());
        if (filesExist) {
            testutil::writeBytes(out, testutil::kOldAudio);
            testutil::writeBytes(state, testutil::kOldState);
        }
    }
    // The shared outputs hold `run`'s pair, and nothing else is left in the folder.
    void expectPairOf(int run, const std::string& why) const {
        const std::vector<Pair>& pairs = alone();
        ASSERT_EQ(pairs.size(), 3u);
        for (int other = 0; other < 3; ++other)
            ASSERT_TRUE(other == run ||
                        (pairs[other].audio != pairs[run].audio && pairs[other].state != pairs[run].state))
                << "the three runs' pairs differ";
        EXPECT_TRUE(testutil::readBytes(out) == pairs[run].audio) << why << ": the audio of run " << run;
        EXPECT_TRUE(testutil::readBytes(state) == pairs[run].state) << why << ": the state of run " << run;
        EXPECT_EQ(sortedNamesIn(dir / "."), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"})) << why;
    }
};

// A first run is stopped inside its commit; a second writing the same two files waits for it,
// then commits its own pair whole: never the audio of one with the state of the other.
TEST(Commit, ARunWaitsForAnotherCommittingTheSameOutputs) {
    SharedOutputs shared;
    struct Row {
        const char* why;
        bool filesExist;
        char firstStopsAt;
    };
    const Row rows[] = {
        {"the first stopped before its first rename", true, '0'},
        {"the first stopped between its renames", true, '1'},
        {"the first stopped between its renames, the files new", false, '1'},
    };
    for (const Row& r : rows) {
        shared.reset(r.filesExist);
        CommittingRun first(shared.render(0), std::string(1, r.firstStopsAt));
        ASSERT_EQ(first.stepsTo(r.firstStopsAt), r.firstStopsAt == '0' ? "0" : "01") << r.why;
        CommittingRun second(shared.render(1), "");
        ASSERT_EQ(second.next(), 'w') << r.why << ": the second run waits for the first";
        first.resume();
        EXPECT_TRUE(first.endsAfter(r.firstStopsAt == '0' ? "1" : "")) << r.why;
        EXPECT_TRUE(second.endsAfter("01")) << r.why;
        shared.expectPairOf(1, r.why);
    }
}

// A run that waited on the file at the target finds it replaced when it gets it: it locks the
// file now in place, so that a third run waits for it in turn.
TEST(Commit, ARunThatWaitedLocksTheFileNowInPlace) {
    SharedOutputs shared;
    shared.reset(true);
    CommittingRun first(shared.render(0), "0");
    ASSERT_EQ(first.stepsTo('0'), "0");
    CommittingRun second(shared.render(1), "0");
    ASSERT_EQ(second.next(), 'w');
    first.resume();
    EXPECT_TRUE(first.endsAfter("1"));
    ASSERT_EQ(second.stepsTo('0'), "0") << "the second holds the lock, stopped before its renames";
    CommittingRun third(shared.render(2), "");
    ASSERT_EQ(third.next(), 'w') << "the third waits for the second";
    second.resume();
    EXPECT_TRUE(second.endsAfter("1"));
    EXPECT_TRUE(third.endsAfter("01"));
    shared.expectPairOf(2, "the third run last");
}

// Two runs that both find no file at the target: the first to take the name (a link, which
// fails when the name is taken) holds it, and the other waits for it.
TEST(Commit, RunsThatBothFindNoFileTakeTheNameOneAfterTheOther) {
    SharedOutputs shared;
    shared.reset(false);
    CommittingRun first(shared.render(0), "01");
    ASSERT_EQ(first.stepsTo('0'), "0") << "the first found no file";
    CommittingRun second(shared.render(1), "0");
    ASSERT_EQ(second.stepsTo('0'), "0") << "the second found none either";
    first.resume();
    ASSERT_EQ(first.stepsTo('1'), "1") << "the first took the name and holds it";
    second.resume();
    ASSERT_EQ(second.next(), 'w') << "the second finds the name taken and waits";
    first.resume();
    EXPECT_TRUE(first.endsAfter(""));
    EXPECT_TRUE(second.endsAfter("01"));
    shared.expectPairOf(1, "the second run last");
}

} // namespace
} // namespace host
