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

} // namespace
} // namespace host
