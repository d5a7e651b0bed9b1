// The toolkit gallery as a DAW shows it: corvane-host opens the gallery plug-in's editor, plays
// the interaction scripts beside this file (each checks the parameters it changes with
// expect-param) and records the gesture notifications it receives. The record must equal the
// script's expected log (NAME.gestures) line for line, and the pictures it saves the reviewed ones
// in golden/, pixel for pixel. With CORVANE_UPDATE_GOLDENS=1 a missing or different log or picture
// is copied there instead (look at it before committing it); a failure leaves the picture it got
// in the working folder.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ravix/image.h"

namespace {

std::vector<uint8_t> readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture's RGBA rows without padding, and its size; empty when unreadable.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
Pixels decode(const std::string& file) {
    const std::vector<uint8_t> bytes = readBytes(file);
    ravix::Image image;
    constexpr int kRGBA8 = 0x80000 | 0x20000 | 0x100000 | 0x2000000 | 0x400 | 0x800;
    Pixels p;
    if (bytes.empty() || !image.loadFromMemory(bytes.data(), bytes.size(), kRGBA8)) return p;
    p.width = image.width;
    p.height = image.height;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(image.data) + ptrdiff_t(y) * ptrdiff_t(image.pitch);
        p.rgba.insert(p.rgba.end(), row, row + 4 * image.width);
    }
    return p;
}

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "corvane-gallery-" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    // Plays `script` at `scale` in the temporary folder (where its snapshots land).
    void play(const char* script, const char* scale) {
        const std::string command = "cd " + dir_ + " && " + CORVANE_HOST + " snapshot --plugin " + GALLERY_PLUGIN +
                                    " --scale " + scale + " --out last.png --script " + GALLERY_DIR + "/" + script +
                                    ".uiscript --gesture-log gestures.txt >/dev/null 2>err.txt";
        const int status = std::system(command.c_str());
        const std::vector<uint8_t> err = readBytes(dir_ + "err.txt");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << script << ": " << std::string(err.begin(), err.end());
        const std::string expectedLog = std::string(GALLERY_DIR) + "/" + script + ".gestures";
        const std::vector<uint8_t> got = readBytes(dir_ + "gestures.txt"), expected = readBytes(expectedLog);
        if (got == expected) return;
        const char* update = std::getenv("CORVANE_UPDATE_GOLDENS");
        if (update && std::strcmp(update, "1") == 0) {
            std::ofstream(expectedLog, std::ios::binary).write(reinterpret_cast<const char*>(got.data()), got.size());
            ADD_FAILURE() << "wrote the expected log " << expectedLog << ": read it";
            return;
        }
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string(expected.begin(), expected.end())) << script;
    }

    void expectGolden(const std::string& name) {
        const std::string got = dir_ + name, golden = std::string(GALLERY_DIR) + "/golden/" + name;
        const Pixels a = decode(got), b = decode(golden);
        ASSERT_GT(a.width, 0) << "no picture " << got;
        if (a.width == b.width && a.height == b.height && a.rgba == b.rgba) return;
        const char* update = std::getenv("CORVANE_UPDATE_GOLDENS");
        if (update && std::strcmp(update, "1") == 0) {
            std::ofstream(golden, std::ios::binary) << std::ifstream(got, std::ios::binary).rdbuf();
            ADD_FAILURE() << "wrote the reference " << golden << ": look at it";
            return;
        }
        std::ofstream(name + ".actual.png", std::ios::binary) << std::ifstream(got, std::ios::binary).rdbuf();
        ADD_FAILURE() << name << " differs from its reference; wrote " << name << ".actual.png";
    }

    std::string dir_;
};

TEST_F(Gallery, ATourAtScaleOneGesturesChangesAndLooksAsReviewed) {
    play("tour", "1");
    for (const char* name : {"tour-slider.png", "tour-dropdown.png", "tour-off.png", "tour-end.png"})
        expectGolden(name);
}

TEST_F(Gallery, AtScaleTwoTheWidgetsGrowWithTheEditor) {
    play("still2x", "2");
    expectGolden("still-2x.png");
}

} // namespace
