// A run stopped from outside: by any signal that ends it, at any step of writing its outputs,
// and by SIGKILL, whose leftovers a later run removes. corvane-host runs in a child of the test
// that stops itself at a chosen step of its commit, so no test waits on a clock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "hostrun.h"
#include "tools/host/outputfile.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;

using testutil::kOldAudio;
using testutil::kOldState;

// Where the child stops itself: the signal it raises at a step of its commit.
struct Stop {
    const char* step;
    size_t index;
    int signal;
};
Stop stopAt{"", 0, 0};

void raiseAtStep(const char* step, size_t index) {
    if (std::strcmp(step, stopAt.step) == 0 && index == stopAt.index) raise(stopAt.signal);
}

std::vector<std::string> sortedNames(const Folder& dir) {
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    return names;
}

// A render with two outputs, whose old files the test keeps to compare.
struct TwoOutputs {
    Folder dir;
    std::vector<std::string> arguments;

    TwoOutputs() {
        EXPECT_TRUE(
            testutil::writeSound(dir / "in.wav", testutil::makeSound(2, 2000), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        arguments = {"render", "--in", dir / "in.wav", "--out", dir / "out.wav", "--state-out", dir / "state.plist"};
        reset();
    }
    void reset() {
        testutil::writeBytes(dir / "out.wav", kOldAudio);
        testutil::writeBytes(dir / "state.plist", kOldState);
    }
    Outcome runStoppedAt(Stop stop) {
        stopAt = stop;
        return testutil::runForked(arguments, [] { setCommitStepHook(raiseAtStep); });
    }
    bool audioIsNew() const { return testutil::readBytes(dir / "out.wav") != kOldAudio; }
    bool stateIsNew() const { return testutil::readBytes(dir / "state.plist") != kOldState; }
};

TEST(Stops, TwoOutputsAreReplacedBothOrNeither) {
    struct Row {
        Stop stop;
        bool replaced;
    };
    // Both are flushed before either is renamed; the stop waits from the first rename to the last.
    const Row rows[] = {
        {{"flush", 0, SIGTERM}, false},
        {{"flush", 1, SIGTERM}, false},
        {{"rename", 0, SIGTERM}, true},
        {{"rename", 1, SIGINT}, true},
    };
    TwoOutputs run;
    for (const Row& r : rows) {
        run.reset();
        const std::string why = std::string(r.stop.step) + " " + std::to_string(r.stop.index);
        const Outcome o = run.runStoppedAt(r.stop);
        EXPECT_EQ(o.signal, r.stop.signal) << why << ": " << o.err;
        EXPECT_EQ(run.audioIsNew(), r.replaced) << why;
        EXPECT_EQ(run.stateIsNew(), r.replaced) << why;
        EXPECT_EQ(sortedNames(run.dir), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"})) << why;
    }
}

// Every signal that ends the program by default removes the temporary files first.
TEST(Stops, EveryStoppingSignalLeavesNoTemporaryFile) {
    TwoOutputs run;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
                       SIGPROF, SIGRTMIN}) {
        run.reset();
        const Outcome o = run.runStoppedAt({"flush", 0, signal});
        EXPECT_EQ(o.signal, signal) << strsignal(signal);
        EXPECT_FALSE(run.audioIsNew() || run.stateIsNew()) << strsignal(signal);
        EXPECT_EQ(sortedNames(run.dir), (std::vector<std::string>{"in.wav", "out.wav", "state.plist"}))
            << strsignal(signal);
    }
}

// A signal ignored when the program starts (as under nohup) stays ignored.
TEST(Stops, ASignalIgnoredAtStartStaysIgnored) {
    TwoOutputs run;
    stopAt = {"flush", 0, SIGHUP};
    const Outcome o = testutil::runForked(run.arguments, [] {
        signal(SIGHUP, SIG_IGN);
        setCommitStepHook(raiseAtStep);
    });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(run.audioIsNew() && run.stateIsNew());
}

// SIGKILL cannot be caught: the run's temporary files stay until a later run writing the same
// target finds them clearly its own and old. The README says when: "whose leftover temporary
// files a later run writing the same file removes once they are an hour old", 3600 s.
TEST(Stops, TheTemporaryFilesOfAKilledRunAreRemovedLaterOnceOld) {
    constexpr time_t kMinute = 60;
    TwoOutputs run;
    const Outcome killed = run.runStoppedAt({"flush", 0, SIGKILL});
    ASSERT_EQ(killed.signal, SIGKILL);
    std::vector<std::string> leftovers;
    for (const std::string& name : run.dir.names())
        if (name.find(".corvane-") != std::string::npos) leftovers.push_back(name);
    ASSERT_EQ(leftovers.size(), 2u) << "the audio's and the state's";

    // Files like them that are not a stale one of this run's targets, however old.
    Folder& dir = run.dir;
    const std::string otherTarget = ".take.wav.corvane-A1b2C3", shortName = ".out.wav.corvane-A1b2C";
    const std::string lookalike = ".out.wav.corvane-ab.bak"; // as long as the pattern, not of its letters
    const std::string link = ".out.wav.corvane-Link00", folder = ".out.wav.corvane-Fold00";
    const std::string locked = ".out.wav.corvane-Lock00", theirs = ".out.wav.corvane-Their0";
    std::vector<std::string> others = {otherTarget, shortName, lookalike, link, folder, locked};
    for (const std::string& name : {otherTarget, shortName, lookalike, locked, theirs})
        testutil::writeBytes(dir / name, "x");
    ASSERT_EQ(symlink("in.wav", (dir / link).c_str()), 0);
    ASSERT_EQ(mkdir((dir / folder).c_str(), 0700), 0);
    const int lock = open((dir / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0) << "as a live run holds its file";
    constexpr uid_t kOther = 65534;
    if (lchown((dir / theirs).c_str(), kOther, kOther) == 0) others.push_back(theirs); // another user's (as root)
    else unlink((dir / theirs).c_str());
    auto age = [&](const std::vector<std::string>& names, time_t seconds) {
        const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        for (const std::string& name : names)
            ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    age(others, 61 * kMinute);

    std::vector<std::string> kept = {"in.wav", "out.wav", "state.plist"};
    kept.insert(kept.end(), others.begin(), others.end());
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> withLeftovers = kept;
    withLeftovers.insert(withLeftovers.end(), leftovers.begin(), leftovers.end());
    std::sort(withLeftovers.begin(), withLeftovers.end());

    // Within the hour: perhaps a run that is still going.
    age(leftovers, 59 * kMinute);
    Outcome o = testutil::run(run.arguments);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(sortedNames(dir), withLeftovers);
    // Past the hour and unlocked: left behind.
    age(leftovers, 61 * kMinute);
    o = testutil::run(run.arguments);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(sortedNames(dir), kept);
    close(lock);
}

// SIGKILL between the two renames leaves what the README says, so that either pair can be had back
// by hand: this run's audio beside the old state, the old audio under its second name
// (".out.wav.corvane-XXXXXX"), and this run's state, complete, under its temporary file's name.
TEST(Stops, AKillBetweenTheRenamesLeavesTheOldAudioAsideAndTheNewStateWhole) {
    TwoOutputs run;
    ASSERT_EQ(run.runStoppedAt({"rename", 1, SIGKILL}).signal, SIGKILL);
    std::string audioAside, stateAside;
    for (const std::string& name : run.dir.names()) {
        if (name.rfind(".out.wav.corvane-", 0) == 0) audioAside = name;
        if (name.rfind(".state.plist.corvane-", 0) == 0) stateAside = name;
    }
    ASSERT_EQ(sortedNames(run.dir),
              (std::vector<std::string>{audioAside, stateAside, "in.wav", "out.wav", "state.plist"}));
    EXPECT_EQ(testutil::readBytes(run.dir / audioAside), kOldAudio);
    EXPECT_FALSE(run.stateIsNew());
    const std::string audio = testutil::readBytes(run.dir / "out.wav");
    const std::string state = testutil::readBytes(run.dir / stateAside);
    // The same render run to its end writes the same bytes.
    const Outcome whole = testutil::run(run.arguments);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(testutil::readBytes(run.dir / "out.wav") == audio) << "the audio left is this run's";
    EXPECT_TRUE(testutil::readBytes(run.dir / "state.plist") == state) << "the state left aside is this run's, whole";
}

} // namespace
} // namespace host
