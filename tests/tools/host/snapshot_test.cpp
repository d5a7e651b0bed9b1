// Snapshots as corvane-host writes them: the picture and the gesture log are one commit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;

long long sizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Both are written whole before either replaces its file: a disk that fills while the later one
// is written (a file-size limit between their sizes) leaves both as they were.
TEST(Snapshot, APictureAndItsGestureLogAreReplacedBothOrNeither) {
    Folder dir;
    // Marks make the log larger than the picture.
    std::string script;
    for (int i = 0; i < 4000; ++i) script += "mark " + std::string(60, 'm') + "\n";
    testutil::writeBytes(dir / "marks.uiscript", script);
    const std::vector<std::string> arguments{"snapshot",    "--plugin", TEST_EDITOR_PLUGIN_PATH, "--out",
                                             dir / "p.png", "--script", dir / "marks.uiscript",  "--gesture-log",
                                             dir / "g.txt"};
    const Outcome whole = testutil::run(arguments, {.testPlugin = false});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const long long picture = sizeOf(dir / "p.png"), log = sizeOf(dir / "g.txt");
    ASSERT_GT(log, picture + 4096);

    testutil::writeBytes(dir / "p.png", "an earlier picture");
    testutil::writeBytes(dir / "g.txt", "an earlier log");
    const Outcome full = testutil::run(arguments, {.testPlugin = false, .fileSizeLimit = (picture + log) / 2});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err.rfind("corvane-host: cannot write " + (dir / "g.txt"), 0), 0u) << full.err;
    EXPECT_TRUE(testutil::readBytes(dir / "p.png") == "an earlier picture") << "the picture was replaced";
    EXPECT_EQ(testutil::readBytes(dir / "g.txt"), "an earlier log");
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"g.txt", "marks.uiscript", "p.png"})) << "no temporary file";
}

// A script's pictures are outputs too: none may be the gesture log or the picture at the end,
// written after them, by any name; the run is refused before the editor opens, whether the script
// would have failed at a later line or not.
TEST(Snapshot, AScriptsPictureMayNotBeTheGestureLogOrTheLastPicture) {
    Folder dir;
    testutil::writeBytes(dir / "log.txt", "an earlier log");
    testutil::writeBytes(dir / "end.png", "an earlier picture");
    ASSERT_EQ(symlink("end.png", (dir / "link.png").c_str()), 0);
    const std::string script = dir / "s.uiscript";
    struct Row {
        std::string lines;
        std::string says;
    };
    const Row rows[] = {
        {"snapshot log.txt\nmove 9999 1\n", "1: snapshot log.txt is the same file as --gesture-log log.txt"},
        {"tick\nsnapshot log.txt\n", "2: snapshot log.txt is the same file as --gesture-log log.txt"},
        {"fresh-snapshot ./end.png\n", "1: fresh-snapshot ./end.png is the same file as --out end.png"},
        {"snapshot mid.png\nsnapshot link.png\n", "2: snapshot link.png is the same file as --out end.png"},
    };
    for (const Row& row : rows) {
        testutil::writeBytes(script, row.lines);
        const std::vector<std::string> before = testutil::filesUnder(dir / ".");
        const Outcome r = testutil::run({"snapshot", "--plugin", TEST_EDITOR_PLUGIN_PATH, "--out", "end.png",
                                         "--gesture-log", "log.txt", "--script", script},
                                        {.testPlugin = false, .workingFolder = (dir / ".").c_str()});
        EXPECT_EQ(r.status, 1) << row.lines;
        EXPECT_EQ(r.err, "corvane-host: " + script + ":" + row.says + "\n");
        EXPECT_EQ(testutil::filesUnder(dir / "."), before) << row.lines;
    }
    EXPECT_EQ(testutil::readBytes(dir / "log.txt"), "an earlier log");
    EXPECT_EQ(testutil::readBytes(dir / "end.png"), "an earlier picture");
}

// A script may save one picture again: the later line's takes its place, as the script says.
TEST(Snapshot, AScriptMaySaveItsOwnPictureAgain) {
    Folder dir;
    testutil::writeBytes(dir / "s.uiscript", "snapshot mid.png\ntick\nfresh-snapshot ./mid.png\n");
    const Outcome r = testutil::run({"snapshot", "--plugin", TEST_EDITOR_PLUGIN_PATH, "--out", "end.png", "--script",
                                     "s.uiscript"},
                                    {.testPlugin = false, .workingFolder = (dir / ".").c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::sortedNamesIn(dir / "."), (std::vector<std::string>{"end.png", "mid.png", "s.uiscript"}));
    EXPECT_EQ(testutil::readBytes(dir / "mid.png").substr(1, 3), "PNG");
}

} // namespace
} // namespace host
