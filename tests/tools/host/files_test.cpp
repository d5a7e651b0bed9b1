// The files corvane-host writes: never the input, never replaced by a partial write, checked
// before any work, and no temporary file left behind.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <thread>

#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::run;

constexpr int kPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// What a user does not want to lose.
const std::string kPrecious = "an earlier render the user keeps";

using testutil::sortedNamesIn;

std::vector<std::string> sortedNames(const Folder& dir) { return sortedNamesIn(dir / "."); }

using testutil::filesUnder;

// Every file a command reads is an input: --in, --state-in, a snapshot's --script, the plug-in
// library (the one --plugin names, through a link or another name too; the one the loader finds
// for a name without a folder; the one installed beside the program), the program and the
// libraries loaded with the plug-in (copies here, so that a failure breaks none the tests run). No
// output may replace one, and nothing in the folder changes.
TEST(OutputFiles, AnOutputThatNamesAnInputIsRefusedAndTheInputKept) {
    Folder dir;
    const std::string in = dir / "in.wav", plugin = dir / "Plug.so", script = dir / "s.uiscript";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(2, 2000), kPcm16));
    ASSERT_EQ(symlink(in.c_str(), (dir / "link.wav").c_str()), 0);
    ASSERT_EQ(link(in.c_str(), (dir / "hard.wav").c_str()), 0);
    testutil::writeBytes(dir / "state.plist", "<plist/>");
    testutil::writeBytes(plugin, testutil::readBytes(TEST_PLUGIN_PATH));
    ASSERT_EQ(symlink("Plug.so", (dir / "PlugLink.so").c_str()), 0);
    ASSERT_EQ(link(plugin.c_str(), (dir / "PlugHard.so").c_str()), 0);
    testutil::writeBytes(script, "snapshot " + (dir / "PlugHard.so") + "\n");
    const std::string installed = testutil::installCopy(dir / "installed"), folder = dir / ".";
    // The installed plug-in finds its stand-in library here first.
    const std::string libraries = dir / "installed/lib", library = libraries + "/libstandin_system.so";
    const std::string plugins = TEST_PLUGIN_PATH;
    testutil::writeBytes(library, testutil::readBytes(plugins.substr(0, plugins.rfind('/')) + "/libstandin_system.so"));
    ASSERT_EQ(symlink(library.c_str(), (dir / "LibLink.so").c_str()), 0);
    char program[PATH_MAX];
    ASSERT_NE(realpath(installed.c_str(), program), nullptr);
    const testutil::RunOptions copies{.testPlugin = false, .program = installed.c_str(), .libraryPath = libraries.c_str()};
    const std::string withProgram = " is the same file as the program corvane-host (" + std::string(program) + ")";
    const std::string withLibrary = " is the same file as a library the run loaded (" + library + ")";
    const std::string withPlugin = " is the same file as --plugin " + plugin + ": write the output to another file";
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
        testutil::RunOptions options = {};
    };
    const testutil::RunOptions ownPlugin{.testPlugin = false};
    const Case cases[] = {
        {{"render", "--in", in, "--out", in}, "--out " + in + " is the same file as --in"},
        {{"render", "--in", in, "--out", dir / "./in.wav"}, "is the same file as --in"},
        {{"render", "--in", in, "--out", dir / "link.wav"}, "is the same file as --in"},
        {{"render", "--in", dir / "link.wav", "--out", dir / "hard.wav"}, "is the same file as --in"},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-out", in}, "--state-out"},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-in", dir / "state.plist", "--state-out",
          dir / "state.plist"},
         "is the same file as --state-in"},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-out", dir / "new.wav"},
         "is the same file as --out"},
        {{"render", "--plugin", plugin, "--in", in, "--out", dir / "new.wav", "--state-out", plugin},
         "--state-out " + plugin + withPlugin, ownPlugin},
        {{"render", "--plugin", plugin, "--in", in, "--out", plugin}, "--out " + plugin + withPlugin, ownPlugin},
        {{"render", "--plugin", dir / "PlugLink.so", "--in", in, "--out", dir / "new.wav", "--state-out",
          dir / "PlugHard.so"},
         "--state-out " + (dir / "PlugHard.so") + " is the same file as --plugin " + (dir / "PlugLink.so"),
         ownPlugin},
        {{"demo", "--plugin", plugin, "--out", dir / "new.wav", "--state-out", dir / "PlugLink.so"},
         "--state-out " + (dir / "PlugLink.so") + withPlugin, ownPlugin},
        {{"snapshot", "--plugin", plugin, "--out", plugin}, "--out " + plugin + withPlugin, ownPlugin},
        {{"snapshot", "--plugin", plugin, "--out", dir / "p.png", "--gesture-log", dir / "PlugHard.so"},
         "--gesture-log " + (dir / "PlugHard.so") + withPlugin, ownPlugin},
        {{"snapshot", "--plugin", plugin, "--out", dir / "p.png", "--script", script},
         script + ":1: snapshot " + (dir / "PlugHard.so") + withPlugin, ownPlugin},
        {{"snapshot", "--plugin", plugin, "--out", script, "--script", script},
         "--out " + script + " is the same file as --script " + script, ownPlugin},
        // Found where the loader looks, not in the working folder.
        {{"render", "--plugin", "Plug.so", "--in", in, "--out", dir / "new.wav", "--state-out", plugin},
         "--state-out " + plugin + " is the same file as --plugin " + folder + "/Plug.so",
         {.testPlugin = false, .libraryPath = folder.c_str()}},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-out", dir / "installed/lib/Corvane.so"},
         "--state-out " + (dir / "installed/lib/Corvane.so") + " is the same file as the plug-in " +
             (dir / "installed/bin/../lib/Corvane.so") + ": write the output to another file",
         {.testPlugin = false, .program = installed.c_str()}},
        {{"snapshot", "--out", installed}, "--out " + installed + withProgram, copies},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-out", "/proc/self/exe"},
         "--state-out /proc/self/exe" + withProgram, copies},
        {{"render", "--in", in, "--out", dir / "new.wav", "--state-out", library}, "--state-out " + library + withLibrary,
         copies},
        {{"demo", "--out", dir / "new.wav", "--state-out", dir / "LibLink.so"},
         "--state-out " + (dir / "LibLink.so") + withLibrary, copies},
    };
    const std::vector<std::string> before = filesUnder(folder);
    for (const Case& c : cases) {
        Outcome r = run(c.arguments, c.options);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(filesUnder(folder), before) << c.says;
    }
}

// ---- Paths to one folder that read differently -------------------------------------------------

// Folders in `dir`, one in the other, until the whole path passes the system's limit: the deepest,
// open, and the name of each in `name`. A path relative to it still names its files.
int openFolderPastThePathLimit(const Folder& dir, std::string& name) {
    name = std::string(200, 'd');
    int folder = open((dir / ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t length = (dir / "").size(); length <= PATH_MAX; length += name.size() + 1) {
        EXPECT_EQ(mkdirat(folder, name.c_str(), 0755), 0);
        const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = inner;
    }
    return folder;
}

// The names in the open folder `folder`, sorted.
std::vector<std::string> namesAt(int folder) {
    std::vector<std::string> names;
    if (DIR* d = fdopendir(dup(folder))) {
        rewinddir(d); // the copy shares its place with `folder`, where a listing before left it
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Shows `folder` at `mountPoint` too, by a bind mount in a mount namespace of this process's own:
// nothing outside sees it, and it goes with the process. A user who is not root gets a user
// namespace of their own for it, as the same user. False when the system allows neither.
bool bindInOwnNamespace(const std::string& folder, const std::string& mountPoint) {
    const std::string user = std::to_string(geteuid()), group = std::to_string(getegid());
    auto put = [](const char* file, const std::string& text) {
        const int fd = open(file, O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd >= 0) close(fd);
        return written;
    };
    if (unshare(CLONE_NEWNS) != 0 &&
        (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
         !put("/proc/self/uid_map", user + " " + user + " 1") || !put("/proc/self/gid_map", group + " " + group + " 1")))
        return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// A run whose folder could not be mounted ends with this status.
constexpr int kCannotMount = 77;

// Two outputs naming one file that is not there yet, through two paths to its folder that read
// differently: the folder is known by its device and inode, not by how its path reads (the
// system's resolution of a path past its limit fails, and a bind mount resolves to itself).
TEST(OutputFiles, OneNewFileNamedThroughTwoPathsToItsFolderIsRefused) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 1000), kPcm16));
    for (const char* sub : {"A", "M"}) ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
    ASSERT_EQ(symlink("A", (dir / "L").c_str()), 0);
    std::string deepName;
    const int deep = openFolderPastThePathLimit(dir, deepName);
    const int a = open((dir / "A").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string bound = dir / "A", mountPoint = dir / "M";
    struct Row {
        const char* why;
        std::string out, stateOut;
        int folder; // where the file would be
        std::function<void()> prepare;
    };
    const Row rows[] = {
        {"a link to the folder", dir / "A/new.wav", dir / "L/new.wav", a, [] {}},
        {"a folder past the path limit, named from inside and from its parent", "new.wav",
         "../" + deepName + "/new.wav", deep, [deep] {
             if (fchdir(deep) != 0) _exit(125);
         }},
        // Last: where the system lets the test mount nothing, it is skipped.
        {"a bind mount of the folder", dir / "A/new.wav", dir / "M/new.wav", a, [&] {
             if (!bindInOwnNamespace(bound, mountPoint)) _exit(kCannotMount);
         }},
    };
    for (const Row& r : rows) {
        const Outcome o = testutil::runForked(
            {"render", "--in", dir / "in.wav", "--out", r.out, "--state-out", r.stateOut, "--tail", "0", "--quiet"},
            r.prepare);
        if (o.status == kCannotMount) {
            close(deep);
            close(a);
            GTEST_SKIP() << r.why << ": this system lets the test mount no folder, even in a namespace of its own";
        }
        EXPECT_EQ(o.status, 1) << r.why;
        EXPECT_EQ(o.err, "corvane-host: --state-out " + r.stateOut + " is the same file as --out " + r.out + "\n")
            << r.why;
        EXPECT_EQ(namesAt(r.folder), std::vector<std::string>{}) << r.why << ": nothing written";
    }
    close(deep);
    close(a);
}

// Outputs named from inside a folder whose whole path passes the system's limit go to that folder,
// not to the root folder (where they went while the folder was found by resolving its whole path,
// which fails there and was taken as empty).
TEST(OutputFiles, OutputsInAFolderPastThePathLimitAreWrittenThere) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 1000), kPcm16));
    std::string deepName;
    const int deep = openFolderPastThePathLimit(dir, deepName);
    // Named after the test's folder (its name is drawn at random), so that no file in the root
    // folder has their names.
    std::string unique = dir / "";
    unique.pop_back();
    unique.erase(0, unique.rfind('/') + 1);
    const std::string audio = unique + ".wav", state = unique + ".plist";
    const Outcome o = testutil::runForked(
        {"render", "--in", dir / "in.wav", "--out", audio, "--state-out", state, "--tail", "0", "--quiet"},
        [deep] {
            if (fchdir(deep) != 0) _exit(125);
        });
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> expected{audio, state};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesAt(deep), expected);
    for (const std::string& strayed : {audio, state})
        EXPECT_NE(unlink(("/" + strayed).c_str()), 0) << strayed << " was written in the root folder";
    close(deep);
}

// A disk that fills up while the output is written (a file-size limit stands in for it): the
// failure is said in the host's words with the system's reason, whatever libsndfile or its
// encoder would say, and the old output stays as it was.
TEST(OutputFiles, AFullDiskLeavesTheOldOutputAsItWas) {
    Folder dir;
    const std::string in = dir / "in.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(2, 48000), kPcm16)); // 192 kB of input
    struct Row {
        const char* out;
        long limit;
    };
    // A .wav takes 8 bytes a frame for the second of input and two of tail: 1152000 and a header.
    const Row rows[] = {
        {"out.wav", 0}, {"out.wav", 4096}, {"out.wav", 150000}, {"out.wav", 1100000}, {"out.flac", 0}, {"out.flac", 4096},
    };
    for (const Row& r : rows) {
        const std::string out = dir / r.out, why = std::string(r.out) + " within " + std::to_string(r.limit) + " bytes";
        testutil::writeBytes(out, kPrecious);
        Outcome o = run({"render", "--in", in, "--out", out, "--state-out", dir / "state.plist"},
                        {.fileSizeLimit = r.limit});
        EXPECT_EQ(o.status, 1) << why;
        EXPECT_EQ(o.err, "corvane-host: cannot write " + out + ": the disk refused the data (File too large)\n") << why;
        EXPECT_EQ(testutil::readBytes(out), kPrecious) << why;
        EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"in.wav", r.out})) << why;
        unlink(out.c_str());
    }
    Outcome o = run({"render", "--in", in, "--out", dir / "out.wav"}, {.fileSizeLimit = 1200000});
    EXPECT_EQ(o.status, 0) << o.err << "\nwith room enough";
}

TEST(OutputFiles, EveryOutputIsCheckedBeforeRendering) {
    Folder dir;
    const std::string in = dir / "in.wav", out = dir / "out.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 1000), kPcm16));
    testutil::writeBytes(out, kPrecious);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink((dir / "nothing").c_str(), (dir / "dangling.plist").c_str()), 0);
    struct Case {
        std::string stateOut;
        const char* says;
    };
    const Case cases[] = {
        {dir / "nowhere/state.plist", "there is no folder"},
        {dir / "folder", "it is a folder"},
        {dir / "dangling.plist", "it is a link to nothing"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const Case& c : cases) {
        Outcome r = run({"render", "--in", in, "--out", out, "--state-out", c.stateOut});
        EXPECT_EQ(r.status, 1) << c.stateOut;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "refused before rendering";
        EXPECT_EQ(testutil::readBytes(out), kPrecious) << c.stateOut;
    }
    EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"dangling.plist", "folder", "in.wav", "out.wav"}));
}

TEST(OutputFiles, AnExistingOutputIsReplacedWholeAndKeepsItsPermissions) {
    Folder dir;
    const std::string in = dir / "in.wav", out = dir / "out.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 1000), kPcm16));
    testutil::writeBytes(out, kPrecious);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    Outcome r = run({"render", "--in", in, "--out", out, "--tail", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    testutil::Sound sound;
    ASSERT_TRUE(testutil::readSound(out, sound));
    EXPECT_EQ(sound.frames(), 1000u);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST(OutputFiles, AnOutputLinkIsWrittenThroughAndKept) {
    Folder dir;
    const std::string in = dir / "in.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 1000), kPcm16));
    ASSERT_EQ(mkdir((dir / "renders").c_str(), 0755), 0);
    testutil::writeBytes(dir / "renders/take.wav", kPrecious);
    ASSERT_EQ(symlink("renders/take.wav", (dir / "latest.wav").c_str()), 0);
    Outcome r = run({"render", "--in", in, "--out", dir / "latest.wav", "--tail", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat((dir / "latest.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    testutil::Sound sound;
    ASSERT_TRUE(testutil::readSound(dir / "renders/take.wav", sound));
    EXPECT_EQ(sound.frames(), 1000u);
    EXPECT_EQ(dir.names().size(), 3u);
}

// Names up to the file system's 255 bytes, in folders deeper than libsndfile's 1 KB of path:
// the temporary names stay within the limit, and files are read through their descriptors.
TEST(OutputFiles, LongNamesInDeepFoldersAreWritten) {
    Folder dir;
    std::string deep = dir / "";
    for (char letter = 'a'; letter < 'g'; ++letter) {
        deep += std::string(200, letter) + "/";
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_GT(deep.size(), 1200u);
    ASSERT_TRUE(testutil::writeSound(deep + "in.wav", testutil::makeSound(2, 1000), kPcm16));
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\xC3\xA9"; // é: a cut may not split it
    const std::string state(255, 's');
    for (const std::string& name : {std::string(236, 'n') + ".wav", std::string(251, 'n') + ".wav", accented + ".wav"}) {
        Outcome r = run({"render", "--in", deep + "in.wav", "--out", deep + name, "--state-out", deep + state,
                         "--tail", "0"});
        ASSERT_EQ(r.status, 0) << name.size() << " bytes: " << r.err;
        testutil::Sound sound;
        ASSERT_TRUE(testutil::readSound(deep + name, sound));
        EXPECT_EQ(sound.frames(), 1000u);
        EXPECT_NE(testutil::readBytes(deep + state).find("<plist"), std::string::npos);
        const std::vector<std::string> names = sortedNamesIn(deep);
        std::vector<std::string> expected{"in.wav", name, state};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "no temporary file left";
        unlink((deep + name).c_str());
    }
}

// An output is replaced by a new file: one this user may not write, or another user's (which
// would become this user's), is refused with the reason before any work.
TEST(OutputFiles, AnOutputTheUserCouldNotWriteInPlaceIsRefused) {
    Folder dir;
    const std::string in = dir / "in.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 1000), kPcm16));
    struct Row {
        std::string option, path;
        std::string says;
    };
    std::vector<Row> rows;
    for (const char* name : {"kept.wav", "kept.plist"}) {
        testutil::writeBytes(dir / name, kPrecious);
        ASSERT_EQ(chmod((dir / name).c_str(), 0444), 0);
    }
    rows.push_back({"--out", dir / "kept.wav", "cannot write " + (dir / "kept.wav") + ": it is read-only"});
    rows.push_back({"--state-out", dir / "kept.plist", "cannot write " + (dir / "kept.plist") + ": it is read-only"});
    // A folder anyone may write, without the sticky bit that keeps users from replacing others' files.
    ASSERT_EQ(mkdir((dir / "shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir / "shared").c_str(), 0777), 0);
    const std::string theirs = dir / "shared/theirs.wav";
    testutil::writeBytes(theirs, kPrecious);
    ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
    constexpr uid_t kOther = 65534;
    if (chown(theirs.c_str(), kOther, kOther) == 0)
        rows.push_back({"--out", theirs, "it belongs to another user (uid 65534), and replacing it would make it yours"});
    if (geteuid() != 0) { // root may write any folder
        ASSERT_EQ(mkdir((dir / "closed").c_str(), 0555), 0);
        rows.push_back({"--out", dir / "closed/new.wav", "its folder " + (dir / "closed") + " may not be written"});
    }
    for (const Row& r : rows) {
        struct stat before {};
        stat(r.path.c_str(), &before);
        std::vector<std::string> arguments{"render", "--in", in, "--out", dir / "new.wav"};
        if (r.option == "--out") arguments[4] = r.path;
        else arguments.insert(arguments.end(), {r.option, r.path});
        Outcome o = run(arguments);
        EXPECT_EQ(o.status, 1) << r.path;
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << "refused before rendering";
        struct stat after {};
        stat(r.path.c_str(), &after);
        EXPECT_EQ(after.st_uid, before.st_uid) << r.path;
        EXPECT_EQ(after.st_mode, before.st_mode) << r.path;
        EXPECT_EQ(after.st_ino, before.st_ino) << r.path << ": the same file";
    }
    EXPECT_EQ(testutil::readBytes(theirs), kPrecious);
    EXPECT_EQ(sortedNamesIn(dir / "shared"), std::vector<std::string>{"theirs.wav"});
    std::vector<std::string> names = sortedNames(dir);
    names.erase(std::remove(names.begin(), names.end(), "closed"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"in.wav", "kept.plist", "kept.wav", "shared"}));
    chmod((dir / "closed").c_str(), 0755);
    chmod((dir / "shared").c_str(), 0755);
}

// A render stopped by the user leaves the old output and no temporary file.
TEST(OutputFiles, AStoppedRenderLeavesNoTemporaryFile) {
    Folder dir;
    const std::string in = dir / "in.wav", out = dir / "out.wav";
    // Frame by frame, a minute of input takes far longer than the test needs to stop it.
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 60 * 8000, 8000), kPcm16));
    for (int signal : {SIGINT, SIGTERM}) {
        testutil::writeBytes(out, kPrecious);
        pid_t child = testutil::start({"render", "--in", in, "--out", out, "--block", "1"});
        auto temporary = [&] {
            for (const std::string& name : dir.names())
                if (name.find(".corvane-") != std::string::npos) return true;
            return false;
        };
        for (int i = 0; i < 60000 && !temporary(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(temporary()) << "the render writes beside its output";
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(testutil::readBytes(out), kPrecious);
        EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"in.wav", "out.wav"}));
    }
}

} // namespace
} // namespace host
