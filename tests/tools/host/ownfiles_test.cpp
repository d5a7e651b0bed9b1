// Outputs that are the run's own open files: corvane-host writes only to files it names itself,
// never into its standard input, output or error, nor another descriptor it holds, however the
// output names it (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a link, the file's own name).

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;

constexpr const char* kOldReport = "what an earlier run reported";
constexpr const char* kHeld = "a file the run was started holding";

// A render whose standard output and error go to files beside the files it reads and writes, and
// that holds one more file open; every refusal leaves all of them as they were.
class OwnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(files.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir / "std").c_str(), 0755), 0);
        ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 1000), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        testutil::writeBytes(dir / "files/out.wav", testutil::kOldAudio);
        testutil::writeBytes(held, kHeld);
        testutil::writeBytes(report, kOldReport);
        ASSERT_EQ(symlink("/dev/stdout", (dir / "files/to-stdout").c_str()), 0);
    }

    // Runs `arguments` and expects one line, `says` or `orSays`, with nothing else changed.
    void expectRefused(const std::vector<std::string>& arguments, const std::string& says,
                       const std::string& orSays = "") {
        const std::vector<std::string> before = testutil::filesUnder(files);
        testutil::writeBytes(errors, "");
        const Outcome r = testutil::run(arguments, {.standardOutput = report.c_str(),
                                                     .standardError = errors.c_str(),
                                                     .heldOpen = held.c_str(),
                                                     .workingFolder = files.c_str()});
        EXPECT_EQ(r.status, 1) << says;
        const std::string said = testutil::readBytes(errors);
        if (said != "corvane-host: " + orSays + "\n") {
            EXPECT_EQ(said, "corvane-host: " + says + "\n");
        }
        EXPECT_EQ(testutil::readBytes(report), kOldReport) << says;
        EXPECT_EQ(testutil::filesUnder(files), before) << says;
        EXPECT_EQ(testutil::readBytes(held), kHeld) << says;
    }

    std::vector<std::string> render(const std::string& stateOut) {
        return {"render", "--in", in, "--out", "out.wav", "--state-out", stateOut};
    }

    Folder dir;
    const std::string files = dir / "files", in = dir / "files/in.wav", held = dir / "files/held.txt";
    const std::string report = dir / "std/report.txt", errors = dir / "std/errors.txt";
};

std::string isOwn(const std::string& option, const std::string& path, const std::string& what) {
    return option + " " + path + " is the run's " + what + ": write the output to another file";
}

// Standard output is moved while the plug-in runs: /dev/stdout then leads to standard error's file.
TEST_F(OwnFiles, TheRunsStandardFilesAndHeldDescriptorsAreRefusedByAnyName) {
    const std::string heldNumber = std::to_string(testutil::kHeldDescriptor);
    struct Row {
        std::string stateOut;
        std::string what;
    };
    const Row rows[] = {
        {"/dev/stdout", "standard output"},
        {"/proc/self/fd/1", "standard output"},
        {"/proc/thread-self/fd/1", "standard output"},
        {"to-stdout", "standard output"}, // a link of the user's to /dev/stdout
        {report, "standard output"},
        {"/dev/stderr", "standard error"},
        {"/dev/fd/2", "standard error"},
        {errors, "standard error"},
        {"/dev/stdin", "standard input"},
        {"held.txt", "descriptor " + heldNumber},
        {"/dev/fd/" + heldNumber, "descriptor " + heldNumber},
    };
    for (const Row& row : rows) expectRefused(render(row.stateOut), isOwn("--state-out", row.stateOut, row.what));
}

// A descriptor not open yet is refused all the same: the next ones are the report's copy of
// standard output and the outputs' temporary files, whose names a later run removes.
TEST_F(OwnFiles, EveryDescriptorOfTheRunIsRefusedOpenOrNot) {
    for (int fd = 3; fd <= 20; ++fd) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        // The first free one holds the standard output the run was started with.
        expectRefused(render(path), isOwn("--state-out", path, "descriptor " + std::to_string(fd)),
                      isOwn("--state-out", path, "standard output"));
    }
}

// `-` is no standard output: a file of that name would surprise whoever meant one. A terminal or
// a pipe is no regular file; /dev/stdout says what it is whatever it leads to.
TEST_F(OwnFiles, AnOutputNamedDashIsRefusedAsNoFile) {
    const std::string dash = " - names no file: outputs go to files, not to standard output (a file named - is ./-)";
    expectRefused(render("-"), "--state-out" + dash);
    expectRefused({"render", "--in", in, "--out", "-"}, "--out" + dash);
    expectRefused({"snapshot", "--out", "-"}, "--out" + dash);

    const Outcome piped = testutil::run(render("/dev/stdout"), {.workingFolder = files.c_str()});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "corvane-host: " + isOwn("--state-out", "/dev/stdout", "standard output") + "\n");
    const Outcome terminal = testutil::run(render("/dev/stderr"), {.terminal = true, .workingFolder = files.c_str()});
    EXPECT_EQ(terminal.status, 1);
    EXPECT_NE(terminal.err.find(isOwn("--state-out", "/dev/stderr", "standard error")), std::string::npos)
        << terminal.err;
}

} // namespace
} // namespace host
