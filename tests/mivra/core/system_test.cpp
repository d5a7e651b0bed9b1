// Small system services: random UUIDs, reading files, phases, opening links.
#include "mivra/core/file.h"
#include "mivra/core/math.h"
#include "mivra/core/nogc.h"
#include "mivra/core/random.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace mivra {
namespace {

// A fresh folder under the test's temporary directory, removed afterwards.
class TempDir {
public:
    // mkdtemp swaps the six X's for a unique suffix and creates the folder, writing the name into
    // pattern's buffer.
    TempDir() {
        std::string pattern = testing::TempDir() + "corvaneXXXXXX";
        path_ = mkdtemp(pattern.data());
    }
    // Removes the folder and all the test wrote in it through the shell; the quotes keep a path
    // with spaces whole.
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string file(const char* name) const { return path_ + "/" + name; }
    std::string write(const char* name, const std::string& contents) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned.
        std::ofstream(file(name), std::ios::binary) << contents;
        return file(name);
    }

private:
    std::string path_;
};

TEST(RandomUUID, TextHasTheVersionAndVariantDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        char buffer[22 + 37];
        generateNullTerminatedRandomUUID(buffer, "MivraCocoaViewFactory_");
        std::string name(buffer);
        ASSERT_EQ(name.size(), 22u + 36u);
        std::string text = name.substr(22);
        EXPECT_EQ(name.substr(0, 22), "MivraCocoaViewFactory_");
        EXPECT_EQ(text[8], '-');
        EXPECT_EQ(text[13], '-');
        EXPECT_EQ(text[18], '-');
        EXPECT_EQ(text[23], '-');
        EXPECT_EQ(text[14], '4') << "15th character: version";
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << "20th character: variant";
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomUUID, BytesAreFourWordsInLittleEndianOrder) {
    // The expected text prints the sixteen bytes in stored order, two hex digits each, grouped
    // 4-2-2-2-6 with hyphens.
    UUID uuid{{0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0x4C, 0x9A, 0xBF, 0, 0, 0, 0, 0, 0, 0x01}};
    char text[kUUIDTextLength];
    uuidText(uuid, text);
    EXPECT_EQ(std::string(text, kUUIDTextLength), "78563412-f0de-4c9a-bf00-000000000001");
}

TEST(RandomUUIDDeathTest, ASmallBufferIsAFatalStop) {
    char buffer[40];
    // "abcd" plus 36 characters and a terminator needs 41 bytes, one more than the 40 given, so
    // generation must stop.
    EXPECT_DEATH(generateNullTerminatedRandomUUID(buffer, "abcd"), "UUID buffer too small");
}

TEST(ReadFile, ReadsWholeFilesAndRefusesWhatItCannotRead) {
    TempDir dir;
    std::string binary("a\0b\xff", 4);
    Vec<uint8_t> bytes = readFile(dir.write("data.bin", binary).c_str());
    ASSERT_EQ(bytes.length(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), binary);
    // readFile leaves a zero byte past the length, so the bytes can be used as a C string.
    EXPECT_EQ(bytes.data()[4], 0) << "a zero byte after the data";

    Vec<uint8_t> empty = readFile(dir.write("empty.txt", "").c_str());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_NE(empty.data(), nullptr) << "an empty file still owns its terminator";
    EXPECT_EQ(empty.data()[0], 0);

    // A file that cannot be opened gives an empty Vec with no buffer, unlike an empty file, so
    // callers tell them apart by data().
    Vec<uint8_t> missing = readFile(dir.file("missing").c_str());
    EXPECT_EQ(missing.length(), 0u);
    EXPECT_EQ(missing.data(), nullptr);

    // An empty name makes the path end in a slash, naming the folder itself.
    Vec<uint8_t> folder = readFile(dir.file("").c_str());
    EXPECT_EQ(folder.data(), nullptr) << "a folder cannot be read whole";
}

TEST(NormalizePhase, GivesTheRemainderByTwoPi) {
    struct Case { float phase; float expected; };
    // Worked values: 7 - 6.2831855 = 0.7168145, and -100 + 16 x 6.2831855 = 0.5309677.
    for (Case c : {Case{7.0f, 0.7168145f}, Case{-3.5f, 2.7831855f}, Case{0.0f, 0.0f}, Case{3.0f, 3.0f},
                   Case{6.2831855f, 0.0f}, Case{-100.0f, 0.5309677f} /* 2 pi as the float 6.2831855, not the true 2 pi */}) {
        float got = normalizePhase(c.phase);
        EXPECT_NEAR(got, c.expected, 2e-6f) << c.phase;
        EXPECT_LE(std::fabs(got), 3.1415927f);
    }
}

// Records what browseNoGC would have started.
std::string launchedProgram;
std::string launchedUrl;
// Installed as the launcher so browseNoGC records its program and link instead of starting
// anything.
bool recordLaunch(const char* program, const char* url) {
    launchedProgram = program;
    launchedUrl = url;
    return true;
}

TEST(BrowseNoGC, OpensWithBROWSERElseXdgOpen) {
    BrowserLauncher previous = setBrowserLauncher(recordLaunch);
    struct Case { const char* browser; const char* expected; };
    for (Case c : {Case{"firefox", "firefox"}, Case{nullptr, "xdg-open"}, Case{"", "xdg-open"}}) {
        if (c.browser)
            setenv("BROWSER", c.browser, 1);
        else
            unsetenv("BROWSER");
        launchedProgram.clear();
        // The explicit length of 32 covers the whole text, including its space and semicolon,
        // which must reach the launcher unchanged as one argument.
        browseNoGC(std::string_view("https://example.org/a b;rm -rf x", 32));
        EXPECT_EQ(launchedProgram, c.expected) << (c.browser ? c.browser : "(unset)");
        EXPECT_EQ(launchedUrl, "https://example.org/a b;rm -rf x") << "one argument, never a shell line";
    }
    setBrowserLauncher(previous);
}

// No child is left unreaped: waitpid finds none.
bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(LaunchDetached, StartsTheProgramWithTheLinkAndLeavesNoZombie) {
    TempDir dir;
    std::string out = dir.file("opened.txt");
    // The script writes its first argument to a .tmp file and renames it, so the reader below
    // never sees a partial line.
    std::string script = dir.write("fake-browser", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".tmp' && mv '" + out +
                                                       ".tmp' '" + out + "'\n");
    chmod(script.c_str(), 0755);
    ASSERT_TRUE(launchDetached(script.c_str(), "https://example.org/?q=1&r=2"));
    // Right after launchDetached returns, no child may be left for this process to reap, even
    // while the script runs.
    EXPECT_TRUE(noChildLeft());
    std::string opened;
    for (int i = 0; i < 6000 && opened.empty(); ++i) { // the browser runs on its own; a loaded machine may take a while
        std::ifstream in(out);
        std::getline(in, opened);
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opened, "https://example.org/?q=1&r=2");
}

TEST(LaunchDetached, AProgramThatCannotStartIsReportedAndReaped) {
    // A program path that cannot be run makes launchDetached return false, and its failed child
    // must still be reaped.
    EXPECT_FALSE(launchDetached("/nonexistent/corvane-browser", "https://example.org"));
    EXPECT_TRUE(noChildLeft());
}

} // namespace
} // namespace mivra
